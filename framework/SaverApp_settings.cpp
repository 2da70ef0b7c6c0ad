// SaverApp: the settings in the registry, row by row of the settings table.
#include "SaverApp.h"
#include "SettingsRegistry.h"

namespace {

// The first failure of a sequence of registry calls, or ERROR_SUCCESS.
void KeepFirstFailure(LONG* first, LONG result) {
  if (*first == ERROR_SUCCESS) *first = result;
}

}  // namespace

LONG OpenSettingsKey(REGSAM access, HKEY* key) {
  *key = nullptr;
  return RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, access, nullptr, key, nullptr);
}

bool QuerySetting(HKEY key, const SettingDescription& row, int* value) {
  BYTE data[4] = {};
  DWORD size = sizeof(data);
  DWORD type = 0;
  if (RegQueryValueExA(key, row.name, nullptr, &type, data, &size) != ERROR_SUCCESS) return false;
  const DWORD stored = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 |
                       static_cast<DWORD>(data[2]) << 16 | static_cast<DWORD>(data[3]) << 24;
  return SettingFromRegistry(row, stored, value);
}

LONG StoreSetting(HKEY key, const SettingDescription& row, int value) {
  const DWORD stored = RegistryFromSetting(row, value);
  const BYTE data[4] = {static_cast<BYTE>(stored), static_cast<BYTE>(stored >> 8), static_cast<BYTE>(stored >> 16),
                        static_cast<BYTE>(stored >> 24)};
  return RegSetValueExA(key, row.name, 0, REG_DWORD, data, sizeof(data));
}

void SaverApp::ReadSettings(SaverSettings* target) {
  HKEY key = nullptr;
  if (OpenSettingsKey(KEY_READ, &key) != ERROR_SUCCESS) return;
  for (const SettingDescription& row : kSettings) {
    int value = 0;
    if (IsSaverSetting(row) && QuerySetting(key, row, &value)) row.set(*target, value);
  }
  RegCloseKey(key);
}

LONG SaverApp::WriteSettings(const SaverSettings* source) {
  HKEY key = nullptr;
  const LONG opened = OpenSettingsKey(KEY_WRITE, &key);
  if (opened != ERROR_SUCCESS) return opened;
  // Every value is written even after one fails, so as much as can be kept is kept.
  LONG result = ERROR_SUCCESS;
  for (const SettingDescription& row : kSettings)
    if (IsSaverSetting(row)) KeepFirstFailure(&result, StoreSetting(key, row, row.get(*source)));
  KeepFirstFailure(&result, RegFlushKey(key));
  RegCloseKey(key);
  return result;
}
