// The default-settings text (resource "CustomData" 499, "def_settings.txt" in its messages).
//
// 8-bit text (code page 1251) of lines "key = value ;comment". Blanks, control characters and
// every byte 0x80..0xFF are dropped, ';' starts a comment. Keys match without regard to ASCII
// letter case; values are handed out in lower case.
//
// The application object's constructor calls LoadDefaultSettings, then ApplyDefaultSettings,
// during static initialisation. Every global here is constant-initialised (fixed buffers, no
// constructors), so it is ready before any static constructor of the program runs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "SettingsTable.h"

inline constexpr int kDefaultSettingsPairCapacity = 100;  // pairs kept; later lines are ignored
inline constexpr int kDefaultSettingTextCapacity = 256;   // bytes of a key or value, NUL included

struct DefaultSettingPair {
  char key[kDefaultSettingTextCapacity];    // as written, NUL-terminated
  char value[kDefaultSettingTextCapacity];  // as written, NUL-terminated
};

extern DefaultSettingPair g_defaultSettingsPairs[kDefaultSettingsPairCapacity];
extern int g_defaultSettingsCount;
// Built-in values until ApplyDefaultSettings runs, then the values of the text. Restore
// Defaults copies it into the settings.
extern SaverSettings g_defaultSettings;
// The default of the scene's own setting UseBumpWater (built-in 1).
extern BYTE g_defaultUseBumpWater;
// The address that the dialog's "Visit..." button opens; a built-in address until
// LoadDefaultSettings takes the text's "main_web_site_url", in the case it is written in (a
// web address may be case-sensitive after its host name).
extern char g_webSiteUrl[kDefaultSettingTextCapacity];

// Parses the program's resource into the pairs and takes the web-site address from it. A
// missing resource gives no pairs.
void LoadDefaultSettings();

// Overwrites g_defaultSettings and g_defaultUseBumpWater with the values of the text, key by key
// as the settings table gives them (in its `defaultsOrder`). A key the text lacks is reported
// and keeps its built-in value.
void ApplyDefaultSettings();

// The value of `key` (any ASCII letter case) in lower case. A missing key shows a message box
// (caption: the key in lower case) and gives an empty value.
std::string GetDefaultSetting(std::string_view key);

// GetDefaultSetting read as a number: "true" 1, "false" 0, otherwise the decimal number at the
// start (optional sign, digits; 0 when there is none; saturated to the int range).
int GetDefaultSettingValue(std::string_view key);

// Appends the pairs of `size` bytes of text at `text`. A line without '=' shows the format
// message and becomes a pair with the whole line as key and value; a line whose key or value
// does not fit its buffer shows the format message and is dropped; lines beyond the last pair
// are ignored.
void ParseDefaultSettings(const char* text, uint32_t size);

// One line: the bytes up to the next CR or `end`; a CR and one LF right after it are skipped.
std::string ReadTextLine(const char** cursor, const char* end);

// Keeps only bytes above 32 as signed 8-bit values, then cuts the line at its first ';'.
void StripSpacesAndComment(std::string& line);

// Where the two messages go; MessageBoxA unless a test puts its own recorder in (null restores).
using DefaultSettingsMessageBox = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void SetDefaultSettingsMessageBoxForTesting(DefaultSettingsMessageBox messageBox);
