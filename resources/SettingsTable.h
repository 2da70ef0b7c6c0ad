// The one description of the user's settings: the 13 fields of SaverSettings and the scene's
// own UseBumpWater, each with its built-in default, its key in the default-settings text, how
// the registry keeps it and the control of the configuration dialog (2003) that edits it.
//
// The built-in defaults, the default-settings text's application, the registry read and write
// and the dialog's controls all walk this table, so each setting is spelled out once. The rows
// stand in the order the settings are written to the registry when the dialog's OK is pressed
// (the framework's 13, then the scene's own); ApplyDefaultSettings looks the keys up in the
// order of `defaultsOrder`.
#pragma once

#include <windows.h>

#include <cstddef>
#include <iterator>
#include <string_view>

#include "SaverSettings.h"

// How the registry keeps a setting: one REG_DWORD, named as the setting.
enum class RegistryEncoding {
  kFlag,     // 2 for true, 1 for false; any other stored value is not usable
  kNumber,   // unchanged; a stored 0 is not usable
  kLowByte,  // the low byte of the stored value; a stored 0 is not usable
};

// How the number of the default-settings text becomes the setting's value.
enum class DefaultsForm {
  kInt,       // unchanged
  kFlagByte,  // 1 when the number is not 0, else 0
  kLowByte,   // the low 8 bits
};

// The control of the configuration dialog that shows and edits a setting.
enum class SettingControl {
  kCheckBox,          // an automatic check box, checked when the setting is 1
  kRadioPair,         // controlId checked for 1, secondControlId checked for 0
  kTrackbar,          // a trackbar of rangeMin..rangeMax with pageSize
  kModeList,          // the display-mode list: Width, Height and BitCount together
  kAntialiasingList,  // the multisample list: FSAA
};

// Where a setting lives.
enum class SettingOwner {
  kSaver,  // a field of SaverSettings, the framework's
  kScene,  // a member of the scene's application object (the table gives no field)
};

struct SettingDescription {
  const char* name;  // the field of SaverSettings and the registry value
  SettingOwner owner;
  RegistryEncoding encoding;
  int builtInDefault;
  const char* defaultsKey;  // the key of the default-settings text
  DefaultsForm defaultsForm;
  int defaultsOrder;  // 0 is looked up first
  SettingControl control;
  int controlId;
  int secondControlId;         // the radio pair's button for 0; else 0
  int rangeMin, rangeMax;      // the control's range; rangeMin == rangeMax: no range
  int pageSize;                // a trackbar's page
  // The field in a SaverSettings record; both null for the scene's own setting.
  int (*get)(const SaverSettings&);
  void (*set)(SaverSettings&, int);
};

// Reading and writing one field of SaverSettings; a write converts to the field's own type
// (a BYTE field keeps the low 8 bits).
#define FENMARROW_SETTING_FIELD(field)                              \
  [](const SaverSettings& s) { return static_cast<int>(s.field); }, \
      [](SaverSettings& s, int value) { s.field = static_cast<decltype(s.field)>(value); }

// clang-format off
inline constexpr SettingDescription kSettings[] = {
  // name                 owner                 registry                    built-in  defaults key        defaults form            order  control                              id    2nd   range     page  field
  {"ShowFPS",            SettingOwner::kSaver, RegistryEncoding::kFlag,     0,   "ShowFPS",         DefaultsForm::kInt,      11, SettingControl::kCheckBox,         1044, 0,    0, 0,     0,  FENMARROW_SETTING_FIELD(ShowFPS)},
  {"DigClock_24H",       SettingOwner::kSaver, RegistryEncoding::kFlag,     0,   "DigClock_24H",    DefaultsForm::kFlagByte,  1, SettingControl::kRadioPair,        1110, 1111, 0, 0,     0,  FENMARROW_SETTING_FIELD(DigClock_24H)},
  {"ShowTime",           SettingOwner::kSaver, RegistryEncoding::kFlag,     1,   "ShowTime",        DefaultsForm::kInt,      12, SettingControl::kCheckBox,         1043, 0,    0, 0,     0,  FENMARROW_SETTING_FIELD(ShowTime)},
  {"ExitOnMouseMove",    SettingOwner::kSaver, RegistryEncoding::kFlag,     1,   "ExitOnMouseMove", DefaultsForm::kInt,       2, SettingControl::kCheckBox,         1045, 0,    0, 0,     0,  FENMARROW_SETTING_FIELD(ExitOnMouseMove)},
  {"SFX",                SettingOwner::kSaver, RegistryEncoding::kFlag,     1,   "SFX",             DefaultsForm::kInt,       9, SettingControl::kCheckBox,         1022, 0,    0, 0,     0,  FENMARROW_SETTING_FIELD(SFX)},
  {"Music",              SettingOwner::kSaver, RegistryEncoding::kFlag,     1,   "Music",           DefaultsForm::kInt,       8, SettingControl::kCheckBox,         1021, 0,    0, 0,     0,  FENMARROW_SETTING_FIELD(Music)},
  {"UseDesktopSettings", SettingOwner::kSaver, RegistryEncoding::kFlag,     1,   "UseDktpSet",      DefaultsForm::kInt,      13, SettingControl::kCheckBox,         1012, 0,    0, 0,     0,  FENMARROW_SETTING_FIELD(UseDesktopSettings)},
  {"GmCntrl",            SettingOwner::kSaver, RegistryEncoding::kLowByte,  100, "GammControl",     DefaultsForm::kLowByte,   4, SettingControl::kTrackbar,         1046, 0,    10, 200,  1,  FENMARROW_SETTING_FIELD(GmCntrl)},
  {"Height",             SettingOwner::kSaver, RegistryEncoding::kNumber,   600, "MH",              DefaultsForm::kInt,       6, SettingControl::kModeList,         1011, 0,    0, 0,     0,  FENMARROW_SETTING_FIELD(Height)},
  {"Width",              SettingOwner::kSaver, RegistryEncoding::kNumber,   800, "MW",              DefaultsForm::kInt,       7, SettingControl::kModeList,         1011, 0,    0, 0,     0,  FENMARROW_SETTING_FIELD(Width)},
  {"BitCount",           SettingOwner::kSaver, RegistryEncoding::kNumber,   32,  "MBitCount",       DefaultsForm::kInt,       5, SettingControl::kModeList,         1011, 0,    0, 0,     0,  FENMARROW_SETTING_FIELD(BitCount)},
  {"FSAA",               SettingOwner::kSaver, RegistryEncoding::kNumber,   0,   "FSAA",            DefaultsForm::kInt,       3, SettingControl::kAntialiasingList, 1047, 0,    0, 0,     0,  FENMARROW_SETTING_FIELD(FSAA)},
  {"MusicVolume",        SettingOwner::kSaver, RegistryEncoding::kNumber,   100, "MusicVolume",     DefaultsForm::kInt,      10, SettingControl::kTrackbar,         1020, 0,    1, 100,   10, FENMARROW_SETTING_FIELD(MusicVolume)},
  {"UseBumpWater",       SettingOwner::kScene, RegistryEncoding::kFlag,     1,   "UseBumpWater",    DefaultsForm::kFlagByte,  0, SettingControl::kCheckBox,         1112, 0,    0, 0,     0,  nullptr, nullptr},
};
// clang-format on

#undef FENMARROW_SETTING_FIELD

inline constexpr int kSettingCount = static_cast<int>(std::size(kSettings));

// The row of `name` (exact spelling), or null.
constexpr const SettingDescription* FindSetting(std::string_view name) {
  for (const SettingDescription& row : kSettings)
    if (name == row.name) return &row;
  return nullptr;
}

// Every place of the look-up order is taken by exactly one row.
constexpr bool DefaultsOrderIsComplete() {
  for (int order = 0; order < kSettingCount; ++order) {
    int rows = 0;
    for (const SettingDescription& row : kSettings) rows += row.defaultsOrder == order ? 1 : 0;
    if (rows != 1) return false;
  }
  return true;
}
static_assert(DefaultsOrderIsComplete());

// The scene's own setting: the bump-mapped water.
inline constexpr const SettingDescription& kUseBumpWaterSetting = *FindSetting("UseBumpWater");

// Whether the row is a field of SaverSettings (every row but the scene's own).
constexpr bool IsSaverSetting(const SettingDescription& row) { return row.owner == SettingOwner::kSaver; }

constexpr SaverSettings BuiltInSaverSettings() {
  SaverSettings settings{};
  for (const SettingDescription& row : kSettings)
    if (IsSaverSetting(row)) row.set(settings, row.builtInDefault);
  return settings;
}

// The values the program starts from before the default-settings text is read.
inline constexpr SaverSettings kBuiltInSaverSettings = BuiltInSaverSettings();

// The setting's value from a stored registry number; false when the number is not usable
// (the setting then keeps its value).
bool SettingFromRegistry(const SettingDescription& row, DWORD stored, int* value);

// The registry number that stores `value`.
DWORD RegistryFromSetting(const SettingDescription& row, int value);

// The setting's value from the number of its default-settings key.
int SettingFromDefaults(const SettingDescription& row, int number);

// `value` brought into the row's control range; unchanged for rows without a range.
int ClampToControlRange(const SettingDescription& row, int value);
