// The UI string table (resource "CustomData" 487): the texts of the configuration dialog, the
// About box and the antialiasing list.
//
// The table is UTF-8 text of lines. A key line is '#', the key, '#' ("#graphics#"); the line
// right after it is the key's text. Every other line is kept but never matched. Keys match
// without regard to ASCII letter case.
//
// LoadUiStrings runs once, first thing at start-up (after static initialisation: the globals
// are standard strings); afterwards the globals are only read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kUiStringLineCapacity = 200;  // lines kept; later lines are ignored
inline constexpr int kAboutLineCount = 7;          // lines of the About box

// The lines of the table in order, key lines with their key lower-cased.
extern std::u16string g_uiStringLines[kUiStringLineCapacity];
extern int g_uiStringLineCount;
// The text of "screensaver_configuration": the configuration dialog's caption, also looked for
// by the single-instance test.
extern std::string g_configDialogTitle;
// The text of "about_window_text" split at each '%'. Missing lines are empty; text after the
// seventh line is dropped.
extern std::string g_aboutLines[kAboutLineCount];

// Reads the table from the program's resources and fills the globals. A missing resource
// leaves the table empty.
void LoadUiStrings();

// The same from a buffer of UTF-8 text (the resource's data, or a test's).
void LoadUiStringsFrom(const uint8_t* data, uint32_t size);

// The text of key `key` (any ASCII letter case) as an 8-bit string; empty when the table has
// no such key. The last line of the table is never taken as a key line.
std::string GetUiString(std::u16string_view key);
