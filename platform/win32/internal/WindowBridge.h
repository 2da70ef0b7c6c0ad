// What the window layer tells the rest of the layer about its windows.
#pragma once

#include <windows.h>

struct SDL_Window;

namespace platform {

// The SDL window behind a top-level window, or null for child windows, virtual (headless
// preview) windows and handles that are not windows.
SDL_Window* SdlWindowFromHwnd(HWND window);

// A window of the layer's own (a dialog or one of its controls) that has no SDL window: it
// lives in the handle table, takes messages through proc (no class needs registering), and a
// top-level one is seen by FindWindowA, in other processes too. rect is the outer rectangle
// (screen coordinates, or the parent's client area for WS_CHILD); id is what GWLP_ID and
// GetDlgCtrlID report. It receives WM_NCCREATE and WM_CREATE with param, and goes with
// DestroyWindow (or with its parent or owner). Null on failure.
HWND CreateLayerWindow(LPCSTR className, LPCSTR windowName, DWORD style, DWORD exStyle, const RECT& rect,
                       HWND parent, LONG_PTR id, WNDPROC proc, HINSTANCE instance, LPVOID param);

}  // namespace platform
