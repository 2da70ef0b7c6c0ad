/*
 * Makes an OpenGL 3.3 core context on the device's SDL window, or on a hidden window when there is
 * none or it refuses a context. Create has to succeed before the other calls, which use window_
 * and context_ unchecked. ownWindow_ records the fallback and decides whether the destructor
 * destroys the window.
 */
#include "GlContext.h"

#include <SDL.h>

#include "Debug.h"
#include "SdlVideo.h"
#include "WindowBridge.h"

namespace d3d8gl {
namespace {

// SDL reads these attributes when it creates a window or context, so they have to be set before
// both.
void AskForCoreContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The device keeps its own depth buffers in framebuffer objects.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

}  // namespace

// The context goes before its window, and a window borrowed from the window layer is left alone.
// This also cleans up after a Create that failed halfway.
GlContext::~GlContext() {
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  if (ownWindow_ && window_ != nullptr) SDL_DestroyWindow(window_);
}

bool GlContext::Create(HWND deviceWindow, int width, int height) {
  if (!platform::InitSdlVideo()) return false;
  // The GL library stays loaded for the process: a device after a device (a reset fallback,
  // the configuration preview) does not load the driver again.
  static const bool loaded = SDL_GL_LoadLibrary(nullptr) == 0;
  if (!loaded) WARN("d3d8", "SDL_GL_LoadLibrary: %s", SDL_GetError());
  AskForCoreContext();
  window_ = platform::IsHeadless() ? nullptr : platform::SdlWindowFromHwnd(deviceWindow);
  if (window_ != nullptr) {
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
      WARN("d3d8", "window is not a GL window (%s); drawing offscreen", SDL_GetError());
      // Clearing the pointer leads into the hidden-window branch below.
      window_ = nullptr;
    }
  }
  if (window_ == nullptr) {
    window_ = SDL_CreateWindow("", 0, 0, width > 0 ? width : 1, height > 0 ? height : 1,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
      ERR("d3d8", "SDL_CreateWindow: %s", SDL_GetError());
      return false;
    }
    ownWindow_ = true;
    context_ = SDL_GL_CreateContext(window_);
  }
  if (context_ == nullptr) {
    ERR("d3d8", "SDL_GL_CreateContext: %s", SDL_GetError());
    return false;
  }
  MakeCurrent();
  return true;
}

void GlContext::MakeCurrent() {
  // Skips the switch when the context is already current, since switching can be costly.
  if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
}

void GlContext::DrawableSize(int* width, int* height) const { SDL_GL_GetDrawableSize(window_, width, height); }

void GlContext::Swap() { SDL_GL_SwapWindow(window_); }

// A failed display query gives 0, like a display that reports no rate.
int GlContext::RefreshRate() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

void GlContext::SetVsync(bool on) {
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) FIXME("d3d8", "swap interval: %s", SDL_GetError());
}

}  // namespace d3d8gl
