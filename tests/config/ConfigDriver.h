// Drives the saver's own dialogs headless: steps run from thread timers, which the dialog's
// modal loop dispatches, so each step acts on a running dialog as a user's action would.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "DialogActions.h"

namespace config_tests {

inline std::map<UINT_PTR, std::function<void()>>& PendingSteps() {
  static std::map<UINT_PTR, std::function<void()>> steps;
  return steps;
}

inline void CALLBACK RunStep(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  auto found = PendingSteps().find(id);
  if (found == PendingSteps().end()) return;
  std::function<void()> step = std::move(found->second);
  PendingSteps().erase(found);
  step();
}

// Runs `step` once, from the next modal loop that takes messages after `ms` milliseconds.
inline void After(UINT ms, std::function<void()> step) {
  const UINT_PTR id = SetTimer(nullptr, 0, ms, &RunStep);
  PendingSteps()[id] = std::move(step);
}

// Forgets the steps that have not run, with their timers.
inline void CancelPendingSteps() {
  for (const auto& [id, step] : PendingSteps()) KillTimer(nullptr, id);
  PendingSteps().clear();
}

inline HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

inline bool Click(HWND dialog, int id) { return platform::dialogs::ClickControl(Item(dialog, id)); }

inline bool Scroll(HWND dialog, int id, int code, int position = 0) {
  return platform::dialogs::ScrollTrackbar(Item(dialog, id), code, position);
}

inline bool Select(HWND dialog, int id, int index) { return platform::dialogs::SelectComboItem(Item(dialog, id), index); }

inline std::string TextOf(HWND dialog, int id) {
  char text[512] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

inline UINT Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id); }
inline bool Enabled(HWND dialog, int id) { return IsWindowEnabled(Item(dialog, id)) != 0; }
inline LRESULT Position(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0); }

}  // namespace config_tests
