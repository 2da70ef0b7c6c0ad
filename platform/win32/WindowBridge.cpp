// Placeholder until the window layer keeps real windows.
#include "WindowBridge.h"

namespace platform {

SDL_Window* SdlWindowFromHwnd(HWND) { return nullptr; }

}  // namespace platform
