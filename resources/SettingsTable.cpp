// The conversions of the settings table: registry numbers, default-settings numbers and the
// dialog's control ranges.
#include "SettingsTable.h"

#include <algorithm>

namespace {

// Neither code is 0, so a stored 0 is unusable under each encoding, flags included.
constexpr DWORD kRegistryTrue = 2;
constexpr DWORD kRegistryFalse = 1;

}  // namespace

bool SettingFromRegistry(const SettingDescription& row, DWORD stored, int* value) {
  switch (row.encoding) {
    case RegistryEncoding::kFlag:
      if (stored != kRegistryTrue && stored != kRegistryFalse) return false;
      *value = stored == kRegistryTrue ? 1 : 0;
      return true;
    case RegistryEncoding::kNumber:
      if (stored == 0) return false;
      *value = static_cast<int>(stored);
      return true;
    case RegistryEncoding::kLowByte:
      // The zero test sees all 32 bits and the mask comes after it: 0x164 is accepted and becomes
      // 0x64, which is 100.
      if (stored == 0) return false;
      *value = static_cast<int>(stored & 0xFF);
      return true;
  }
  return false;
}

DWORD RegistryFromSetting(const SettingDescription& row, int value) {
  switch (row.encoding) {
    case RegistryEncoding::kFlag: return value != 0 ? kRegistryTrue : kRegistryFalse;
    case RegistryEncoding::kNumber: return static_cast<DWORD>(value);
    case RegistryEncoding::kLowByte: return static_cast<DWORD>(value) & 0xFF;
  }
  return 0;
}

int SettingFromDefaults(const SettingDescription& row, int number) {
  switch (row.defaultsForm) {
    case DefaultsForm::kInt: return number;
    case DefaultsForm::kFlagByte: return number != 0 ? 1 : 0;
    // The value wraps instead of saturating: 300 becomes 44.
    case DefaultsForm::kLowByte: return number & 0xFF;
  }
  return number;
}

int ClampToControlRange(const SettingDescription& row, int value) {
  // Rows without a range hold 0, 0, and clamping to that would turn a Width of 800 into 0. The
  // test also keeps std::clamp from a low bound above the high one, which is undefined.
  if (row.rangeMin >= row.rangeMax) return value;
  return std::clamp(value, row.rangeMin, row.rangeMax);
}
