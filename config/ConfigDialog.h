// The configuration dialog (resource dialog 2003) and the About box (235): their controls and
// the text helpers they share. The dialog operations themselves are members of SaverApp.
//
// The dialog's texts come from the UI string table, so the dialog follows the language of that
// table; its controls show `SaverApp::settings` as the settings table describes them.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

inline constexpr int kConfigDialogId = 2003;
inline constexpr int kAboutDialogId = 235;

// Controls of the configuration dialog that are no setting's own (those are in the settings
// table).
inline constexpr int kVolumeLabel = 1023;   // "master_volume:", enabled with the volume trackbar
inline constexpr int kGammaLabel = 1106;    // "gamma_control:" with the gamma in percent
inline constexpr int kVisitButton = 1061;   // opens the web site
inline constexpr int kAboutButton = 1062;   // the About box
inline constexpr int kRestoreButton = 1063; // Restore Defaults

// The About box's seven lines, 1119 to 1125.
inline constexpr int kFirstAboutLine = 1119;

// The caption and every control's text from the UI string table; the gamma label reads 100%
// until the controls show the setting.
void SetConfigDialogTexts(HWND dialog);

// The UI string of `key`, a blank, `value` in decimal and "%" ("Gamma Control: 150%").
std::string FormatPercentLabel(std::u16string_view key, int value);
