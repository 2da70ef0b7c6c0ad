// The dialog manager's own objects: the state of each standard control and of each running
// dialog. Both are windows of the window layer; these records hold what the layer's window
// record does not (check marks, trackbar range and position, list items, ...). Text, enabling
// (WS_DISABLED) and visibility stay in the window record.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "DialogTemplate.h"

namespace platform::dialogs {

enum class ControlKind { PushButton, CheckBox, RadioButton, GroupBox, Text, Picture, Trackbar, ComboBox };

struct ComboItem {
  std::string text;
  LPARAM data = 0;
};

struct Control {
  HWND handle = nullptr;
  HWND dialog = nullptr;
  ControlKind kind = ControlKind::Text;
  bool automatic = false;          // auto check box / auto radio button
  bool threeState = false;
  UINT check = BST_UNCHECKED;
  // Trackbar; Windows' defaults.
  int rangeMin = 0;
  int rangeMax = 100;
  int position = 0;
  int pageSize = 20;
  int lineSize = 1;
  // Combo box.
  std::vector<ComboItem> items;
  int selection = -1;
  unsigned itemsVersion = 0;       // changes whenever the list changes, for the presenter
  // Picture.
  int bitmapResource = -1;
  HANDLE image = nullptr;
};

class Presenter;

struct Dialog {
  HWND handle = nullptr;
  HWND owner = nullptr;
  DLGPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  bool ended = false;
  INT_PTR result = 0;
  DialogTemplate layout;
  std::vector<HWND> controls;      // in template order
  HWND focus = nullptr;            // the control with the keyboard focus, or null
  std::unique_ptr<Presenter> presenter;
};

// The class name of dialog windows.
constexpr const char* kDialogClass = "#32770";

// Registers the control classes once.
void RegisterDialogClasses();

// Records; null for windows that are no control / no running dialog.
Control* FindControl(HWND window);
Dialog* FindDialog(HWND window);
std::vector<Dialog*> RunningDialogs();

// The control that Tab (forward) or Shift+Tab moves the focus to from `from` (null: from the
// start or the end), in template order and wrapping round: a visible, enabled control that is
// a tab stop or the checked button of a group of automatic radio buttons. Null when none is.
HWND NextTabStop(const Dialog& dialog, HWND from, bool forward);

// Dialog units to pixels for a template's font.
RECT DialogUnitsToPixels(const DialogTemplate& layout, int x, int y, int width, int height);

}  // namespace platform::dialogs
