// The settings in the registry: one REG_DWORD per setting, named as the setting, under
// HKEY_CURRENT_USER\<kSettingsKey>, encoded as the settings table says. The framework's
// SaverApp::ReadSettings and WriteSettings and the scene's own setting go through these.
#pragma once

#include <windows.h>

#include "SettingsTable.h"

// Registry key of the settings under HKEY_CURRENT_USER.
inline constexpr char kSettingsKey[] = "Software\\KESTRAVON Studio\\Fenmarrow 3D Screensaver";

// Opens the settings key for `access` (KEY_READ or KEY_WRITE), creating it when it is missing.
// RegCreateKeyExA's result; *key is null on failure.
LONG OpenSettingsKey(REGSAM access, HKEY* key);

// Reads `row`'s value: true, and its value in *value, when the registry holds a usable one.
// The query offers 4 bytes of any type: shorter data is a little-endian number, longer data
// or a failed query counts as 0.
bool QuerySetting(HKEY key, const SettingDescription& row, int* value);

// Writes `value` as `row`'s REG_DWORD; RegSetValueExA's result.
LONG StoreSetting(HKEY key, const SettingDescription& row, int value);
