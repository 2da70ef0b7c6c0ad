// What a user does to a dialog, for the GTK presenter and for tests of headless dialogs.
//
// Each call acts as the user's action would on Windows: the control's state changes first,
// then the dialog procedure gets the notification. A disabled or hidden control, or one of a
// disabled dialog, ignores the action and the call returns false.
#pragma once

#include <windows.h>

#include <cstddef>

namespace platform::dialogs {

// A click on a push button, check box or radio button: auto check boxes toggle, auto radio
// buttons check themselves and clear the others of their group; then WM_COMMAND BN_CLICKED.
bool ClickControl(HWND control);

// The user picks item `index` of a drop-down list: the selection changes, then WM_COMMAND
// CBN_SELENDOK and CBN_SELCHANGE with the combo box's handle in lParam. False for an index
// outside the list.
bool SelectComboItem(HWND combo, int index);

// A trackbar action with its scroll code (TB_LINEUP ... TB_ENDTRACK); `position` is where the
// thumb was dragged for TB_THUMBTRACK and TB_THUMBPOSITION. The position moves (clamped to the
// range), then WM_HSCROLL goes to the dialog.
bool ScrollTrackbar(HWND trackbar, int code, int position);

// Runs a modal dialog from template text instead of a resource; DialogBoxParamA's results.
INT_PTR DialogBoxFromText(const char* text, size_t length, HINSTANCE instance, HWND owner,
                          DLGPROC procedure, LPARAM initParam);

// Whether a GTK window shows `dialog` (false headless).
bool IsDialogPresented(HWND dialog);

// The control of a running dialog that has the keyboard focus; null when none has, or for a
// window that is no running dialog.
HWND DialogFocus(HWND dialog);

}  // namespace platform::dialogs
