// A second process for the window tests:
//   win32_window_helper window CLASS TITLE   a top-level window until standard input closes
//   win32_window_helper exit-after           ms until the synthetic key (FENMARROW_EXIT_AFTER_MS)
//   win32_window_helper timestep             timeGetTime over three presented frames
#include <windows.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "FrameClock.h"

namespace {

HWND MakeWindow(const char* className, const char* title) {
  WNDCLASSA c{};
  c.lpfnWndProc = DefWindowProcA;
  c.lpszClassName = className;
  RegisterClassA(&c);
  return CreateWindowExA(0, className, title, WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  if (argc == 4 && std::strcmp(argv[1], "window") == 0) {
    if (MakeWindow(argv[2], argv[3]) == nullptr) return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    char buffer[16];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "exit-after") == 0) {
    DWORD start = timeGetTime();
    HWND window = MakeWindow("ExitAfter", "exit after");
    MSG msg;
    for (int pass = 0; pass < 5000; ++pass) {
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_KEYDOWN && msg.hwnd == window) {
          std::printf("%u\n", static_cast<unsigned>(timeGetTime() - start));
          return 0;
        }
      }
      Sleep(2);
    }
    return 3;
  }
  if (argc == 2 && std::strcmp(argv[1], "timestep") == 0) {
    DWORD start = timeGetTime();
    for (int i = 0; i < 3; ++i) platform::NotePresentedFrame();
    Sleep(20);
    std::printf("%u\n", static_cast<unsigned>(timeGetTime() - start));
    return 0;
  }
  return 1;
}
