// Dialog templates: the text form the build embeds as DIALOG resources.
//
//     // comment
//     DIALOGEX 0, 0, 350, 228
//     STYLE DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU
//     CAPTION "Settings"
//     FONT 8, "Microsoft Sans Serif"
//     BEGIN
//       CONTROL "text", 1012, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 14, 32, 179, 10
//       CONTROL 434, -1, "Static", SS_BITMAP | SS_SUNKEN, 207, 5, 128, 89
//     END
//
// Positions and sizes are dialog units. A control's text is a quoted string, or a number
// naming a bitmap resource for pictures. Styles are `|`-joined names of the Windows style
// constants or numbers; every control is WS_CHILD | WS_VISIBLE unless it says NOT WS_VISIBLE.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform::dialogs {

struct ControlTemplate {
  std::string className;  // as written: "Button", "Static", "ComboBox", "msctls_trackbar32"
  int id = -1;
  std::string text;
  int resourceId = -1;    // a picture's bitmap resource when the text was a number
  DWORD style = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

struct DialogTemplate {
  DWORD style = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string caption;
  int fontPoints = 8;
  std::string fontName = "MS Shell Dlg";
  std::vector<ControlTemplate> controls;
};

// Limits on what a template may hold.
constexpr size_t kMaxTemplateBytes = 64 * 1024;
constexpr size_t kMaxControls = 255;
constexpr size_t kMaxTextLength = 255;
constexpr int kMaxDialogUnits = 4096;

// Parses a template; false with a reason (line number and what was wrong) for anything that
// is not a well-formed template within the limits above.
bool ParseDialogTemplate(const char* text, size_t length, DialogTemplate* result, std::string* error);

}  // namespace platform::dialogs
