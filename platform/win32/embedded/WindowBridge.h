// What the window layer tells the rest of the layer about its windows.
#pragma once

#include <windows.h>

struct SDL_Window;

namespace platform {

// The SDL window behind a top-level window, or null for child windows, virtual (headless
// preview) windows and handles that are not windows.
SDL_Window* SdlWindowFromHwnd(HWND window);

}  // namespace platform
