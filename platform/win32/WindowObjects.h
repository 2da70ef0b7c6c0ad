// The window layer's own objects: classes, windows and the per-thread message queue.
//
// Windows live in one table keyed by handle. Handles are small numbers from 0x40000000 up,
// so they fit the 32-bit LONG of GetWindowLongA and never equal an X window id (X ids have
// 29 bits). A number the layer does not know (the host's window given after /p) becomes a
// virtual window: on X11 it stands for that X window (a number that names no X window is no
// window), headless for a made-up 152 x 112 area.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace platform::win32 {

struct Window {
  HWND handle = nullptr;
  std::string className;
  std::string title;
  WNDPROC proc = nullptr;
  UINT classStyle = 0;
  HBRUSH background = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // WS_CHILD windows only
  HWND owner = nullptr;   // top-level windows only
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  RECT rect{};            // outer rectangle: screen coordinates, or the parent's client area
  int clientWidth = 0;
  int clientHeight = 0;
  bool visible = false;
  bool needsPaint = false;
  bool needsErase = false;
  bool destroying = false;
  bool isVirtual = false;          // made up for a foreign handle; never destroyed by the system
  SDL_Window* sdl = nullptr;       // top-level windows
  uint32_t sdlId = 0;
  unsigned long xWindow = 0;       // the foreign X window (virtual) or our X child of it
  std::vector<uint32_t> pixels;    // what GDI painted, 0x00RRGGBB, clientWidth x clientHeight
  int publishFd = -1;              // the lock file that makes FindWindowA see the window
  std::string publishPath;
  POINT lastMouse{-1, -1};         // client position of the last mouse message
};

// The window behind a handle, or null. Never adopts foreign handles.
Window* LookUp(HWND handle);
// As LookUp, but a handle outside the layer's range becomes a virtual window.
Window* LookUpOrAdopt(HWND handle);
// Drops the record of a foreign window that has gone (its number may name another window later);
// nothing for the layer's own windows.
void ForgetForeignWindow(HWND handle);
Window* LookUpBySdlId(uint32_t sdlId);
// Every window, in creation order (handles, since windows may go away while walking).
std::vector<HWND> AllWindows();
bool IsDescendant(HWND ancestor, HWND window);
// Where the desktop's (0, 0), the primary display's corner, lies in SDL's coordinates.
POINT DesktopOrigin();
// Frame sizes added around the client area for a style (left, top, right, bottom).
RECT FrameFor(DWORD style, DWORD exStyle);

// Queue side.
void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ForgetWindowInQueue(HWND window);
// Reads pending SDL and X events into the queue and ends the run of FENMARROW_EXIT_AFTER_MS.
void PumpEvents();
void TranslateSdlEvent(const SDL_Event& event);
// After a batch of events: tells the windows that the program lost activation.
void FinishEventBatch();
// The window a synthetic key press goes to: the focused window, else the first one.
HWND KeyTarget();

// FindWindowA's view of other processes.
void PublishWindow(Window& window);
void UnpublishWindow(Window& window);
bool FindPublishedWindow(LPCSTR className, LPCSTR title);

// Preview windows inside a foreign X window; all false/no-ops without X11.
namespace x11 {
bool Available();
bool WindowSize(unsigned long window, int* width, int* height);
unsigned long CreateChild(unsigned long parent, int x, int y, int width, int height);
void DestroyChild(unsigned long window);
void Show(unsigned long window, const uint32_t* pixels, int width, int height);
// Expose asks for a repaint; a destroyed child (its host went away) destroys its window, and
// the host's record is forgotten.
void Pump();
}  // namespace x11

}  // namespace platform::win32
