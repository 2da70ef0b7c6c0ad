// A dialog procedure for tests: it records what reaches it, runs the test's steps at
// WM_INITDIALOG, and ends the dialog with the id of IDOK or IDCANCEL commands.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "DialogActions.h"

namespace dialog_tests {

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct Script {
  std::function<void(HWND dialog)> onInit;
  // Any other message; returning true stops the default handling below.
  std::function<bool(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)> onMessage;
  std::vector<Received> received;
  LPARAM initParam = 0;
  bool endOnOkCancel = true;
};

inline Script*& CurrentScript() {
  static Script* script = nullptr;
  return script;
}

inline INT_PTR CALLBACK ScriptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Script* s = CurrentScript();
  if (s == nullptr) return FALSE;
  if (message == WM_INITDIALOG) {
    s->initParam = lParam;
    if (s->onInit) s->onInit(dialog);
    return TRUE;
  }
  if (message == WM_COMMAND || message == WM_HSCROLL || message == WM_CLOSE)
    s->received.push_back({message, wParam, lParam});
  if (s->onMessage && s->onMessage(dialog, message, wParam, lParam)) return TRUE;
  if (message == WM_COMMAND && s->endOnOkCancel && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// Runs a dialog from template text with `script` as its procedure's steps.
inline INT_PTR RunText(const std::string& text, Script& script, LPARAM param = 0, HWND owner = nullptr) {
  Script* previous = CurrentScript();
  CurrentScript() = &script;
  INT_PTR result = platform::dialogs::DialogBoxFromText(text.data(), text.size(), nullptr, owner, ScriptProc, param);
  CurrentScript() = previous;
  return result;
}

inline INT_PTR RunResource(int id, Script& script, LPARAM param = 0) {
  Script* previous = CurrentScript();
  CurrentScript() = &script;
  INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(id), nullptr, ScriptProc, param);
  CurrentScript() = previous;
  return result;
}

}  // namespace dialog_tests
