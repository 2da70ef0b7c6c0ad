// Dialog templates from arbitrary bytes: the parser never reads outside its input, and a
// template it accepts makes a headless dialog whose controls all answer a round of messages.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DialogActions.h"
#include "DialogTemplate.h"

namespace {

INT_PTR CALLBACK Probe(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  for (int id = -1; id < 16; ++id) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) continue;
    SendMessageA(control, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
    SendMessageA(control, TBM_SETRANGE, TRUE, MAKELPARAM(5, 1));
    platform::dialogs::ClickControl(control);
    platform::dialogs::SelectComboItem(control, 0);
    platform::dialogs::ScrollTrackbar(control, TB_PAGEDOWN, 0);
  }
  EndDialog(dialog, 1);
  return TRUE;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("DISPLAY");  // headless: no GTK window per input
  unsetenv("WAYLAND_DISPLAY");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the input's bytes, with nothing readable after them.
  char* copy = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
  if (copy == nullptr) return 0;
  if (size > 0) std::memcpy(copy, data, size);
  platform::dialogs::DialogTemplate layout;
  std::string error;
  if (platform::dialogs::ParseDialogTemplate(copy, size, &layout, &error))
    platform::dialogs::DialogBoxFromText(copy, size, nullptr, nullptr, Probe, 0);
  std::free(copy);
  return 0;
}
