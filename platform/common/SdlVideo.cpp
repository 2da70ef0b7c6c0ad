#include "SdlVideo.h"

#include <SDL.h>

#include <cstdlib>

#include "Debug.h"

namespace platform {

bool IsHeadless() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0');
}

bool InitSdlVideo() {
  static const bool ready = [] {
    if (IsHeadless()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // A screensaver must not stop the desktop's own screensaver logic from seeing it as idle.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      ERR("sdl", "SDL video: %s", SDL_GetError());
      return false;
    }
    return true;
  }();
  return ready;
}

}  // namespace platform
