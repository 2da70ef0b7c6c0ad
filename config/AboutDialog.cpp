// SaverApp: the About box, resource dialog 235: seven lines about the saver, a picture and OK.
#include "ConfigDialog.h"
#include "SaverApp.h"
#include "UiStrings.h"

void SaverApp::ShowAboutDialog() {
  DialogBoxParamA(instance, MAKEINTRESOURCEA(kAboutDialogId), mainWindow, &SaverApp::StaticAboutDialogProc, 0);
}

INT_PTR CALLBACK SaverApp::StaticAboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowTextA(dialog, GetUiString(u"about").c_str());
    SetDlgItemTextA(dialog, IDOK, GetUiString(u"ok").c_str());
    for (int line = 0; line < kAboutLineCount; ++line)
      SetDlgItemTextA(dialog, kFirstAboutLine + line, g_aboutLines[line].c_str());
  }
  return g_saverApp->AboutDialogProc(dialog, message, wParam, lParam);
}

INT_PTR SaverApp::AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;  // the default focus: the OK button
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  if (id != IDOK && id != IDCANCEL) return FALSE;
  EndDialog(dialog, id);
  return TRUE;
}
