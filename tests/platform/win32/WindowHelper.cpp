// A second process for the window tests:
//   win32_window_helper window CLASS TITLE   a top-level window until standard input closes
//   win32_window_helper exit-after           ms until the synthetic key (FENMARROW_EXIT_AFTER_MS)
//   win32_window_helper exit-by STYLE        how FENMARROW_EXIT_AFTER_MS ends a window of STYLE
//                                            (popup, caption, child): "key", "close" or "destroy"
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

const char* g_ending = nullptr;  // the first message that ended the window's run

LRESULT CALLBACK EndingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_ending == nullptr) {
    if (message == WM_KEYDOWN) g_ending = "key";
    if (message == WM_CLOSE) g_ending = "close";
    if (message == WM_DESTROY) g_ending = "destroy";
  }
  return message == WM_CLOSE ? 0 : DefWindowProcA(window, message, wParam, lParam);
}

// A window of the style named, and what ended its run.
int ExitBy(const char* style) {
  WNDCLASSA c{};
  c.lpfnWndProc = EndingProc;
  c.lpszClassName = "ExitBy";
  RegisterClassA(&c);
  HWND host = reinterpret_cast<HWND>(4321);  // a foreign handle: headless, a made-up host
  HWND window = nullptr;
  if (std::strcmp(style, "popup") == 0)
    window = CreateWindowExA(0, "ExitBy", "", WS_POPUP | WS_VISIBLE, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
  else if (std::strcmp(style, "caption") == 0)
    window = CreateWindowExA(0, "ExitBy", "", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr,
                             nullptr, nullptr);
  else if (std::strcmp(style, "child") == 0)
    window = CreateWindowExA(0, "ExitBy", "", WS_CHILD | WS_VISIBLE, 0, 0, 32, 32, host, nullptr, nullptr, nullptr);
  if (window == nullptr) return 2;
  alarm(20);  // a wait that never ends fails the test instead of holding it up
  // Waiting for the window's own messages, as the preview's start-up wait does: once the window
  // is gone, the wait fails instead of going on for ever.
  MSG msg;
  while (g_ending == nullptr && GetMessageA(&msg, window, 0, 0) > 0) DispatchMessageA(&msg);
  if (g_ending == nullptr) return 3;
  std::printf("%s\n", g_ending);
  return 0;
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
  if (argc == 3 && std::strcmp(argv[1], "exit-by") == 0) return ExitBy(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "timestep") == 0) {
    DWORD start = timeGetTime();
    for (int i = 0; i < 3; ++i) platform::NotePresentedFrame();
    Sleep(20);
    std::printf("%u\n", static_cast<unsigned>(timeGetTime() - start));
    return 0;
  }
  return 1;
}
