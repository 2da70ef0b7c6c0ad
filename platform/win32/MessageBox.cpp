// MessageBoxA. Without a display (and until the window layer presents real boxes) the box
// is written to standard error, and the call returns as if its first button was pressed.
#include <windows.h>

#include <cstdio>

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "Error", text != nullptr ? text : "");
  switch (type & 0xFu) {
    case MB_YESNO: return IDYES;
    default: return IDOK;
  }
}
