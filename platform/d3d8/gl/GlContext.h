// The SDL window and OpenGL 3.3 core context a device draws with.
//
// The device draws into framebuffer objects; the window only receives the finished frame at
// Present. When the window layer has an SDL window for the device window, the context is made
// on it; otherwise (headless, or a window that is not an SDL GL window) the context has a hidden
// window of its own and nothing is shown.
#pragma once

#include <windows.h>

struct SDL_Window;

namespace d3d8gl {

class GlContext {
 public:
  GlContext() = default;
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // width, height: the back buffer's size, used for a window of our own. False with the reason
  // on the debug channel when no context can be made.
  bool Create(HWND deviceWindow, int width, int height);
  void MakeCurrent();
  // The window's drawable size in pixels.
  void DrawableSize(int* width, int* height) const;
  // Shows the default framebuffer; waits for vertical blank when vsync was asked for.
  void Swap();
  void SetVsync(bool on);
  // Whether presented frames reach a window of the window layer: false for the hidden window of
  // our own (headless, or a device window that is not an SDL GL window), where nothing shows.
  bool Shown() const { return !ownWindow_; }
  // The refresh rate in Hz of the display the window is on; 0 when the display gives none.
  int RefreshRate() const;

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool ownWindow_ = false;
};

}  // namespace d3d8gl
