// A window procedure that paints as the saver's preview does: one bitmap at (0, 0), at its
// own size, through a memory context.
#pragma once

#include <windows.h>

namespace win32_tests {

inline HBITMAP g_previewBitmap = nullptr;

inline LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, g_previewBitmap);
  BITMAP info{};
  GetObjectA(g_previewBitmap, sizeof info, &info);
  BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  EndPaint(window, &paint);
  return 0;
}

}  // namespace win32_tests
