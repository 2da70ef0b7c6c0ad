// Window classes and windows (user32). A top-level window is an SDL window made for OpenGL;
// children are layer objects inside their parent.
#include <windows.h>

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "Debug.h"
#include "SdlVideo.h"
#include "WindowBridge.h"
#include "WindowObjects.h"

namespace platform::win32 {
namespace {

// Maps Win32 handles to Window objects and routes messages to their procedures. CreateWindowExA
// finds a class and hands it to CreateWindowObject, which fills a Window, enters it in g_windows
// and then sends the creation messages; DestroyWindow undoes this in reverse. Handles that belong
// to other programs' X windows get an entry the first time LookUpOrAdopt meets them. A procedure
// can destroy its own window while it handles a message, so code that goes on after SendMessageA
// must look the handle up again. Outer rectangles, client sizes and SDL positions are converted
// into one another through FrameFor.
constexpr uintptr_t kFirstHandle = 0x40000000u;
constexpr uintptr_t kLastHandle = 0x7FFFFFF0u;
constexpr int kVirtualWidth = 152;
constexpr int kVirtualHeight = 112;
constexpr int kCaptionHeight = 19;

struct WindowClass {
  std::string name;
  UINT style;
  WNDPROC proc;
  HINSTANCE instance;
  HBRUSH background;
};

// FindClass returns pointers into this vector, so registering or unregistering a class invalidates
// them. Windows copy what they need from their class and hold no pointer to it.
std::vector<WindowClass> g_classes;
// The table owns the windows. A Window stays at the same address while others are added or
// removed, and erasing its entry frees it.
std::map<uintptr_t, std::unique_ptr<Window>> g_windows;  // ordered by handle = creation order
// Grows by 0x10 per window and is never wound back, so the handle of a destroyed window does not
// come to mean a new one.
uintptr_t g_nextHandle = kFirstHandle;
struct DesktopTag {
  int unused;
} g_desktop;

// X window ids use at most 29 bits and so lie below kFirstHandle; a value in this range can only
// be one of the layer's own handles.
bool IsLayerHandle(uintptr_t value) { return value >= kFirstHandle && value <= kLastHandle; }

// Names match without regard to case. Null, an atom and an unknown name all give nullptr. The
// result is good until g_classes next changes.
WindowClass* FindClass(LPCSTR name) {
  if (name == nullptr) return nullptr;
  if (IS_INTRESOURCE(name)) {
    FIXME("win32", "class atoms");
    return nullptr;
  }
  for (WindowClass& c : g_classes)
    if (strcasecmp(c.name.c_str(), name) == 0) return &c;
  return nullptr;
}

// Must run after a change to rect, or the cached client size is stale. With WS_CAPTION the frame
// is 3 left, right and bottom and 22 on top, so an outer size of 200 x 100 leaves a client area of
// 194 x 75. A window smaller than its frame gets 0, not a negative size.
void ClientFromOuter(Window& w) {
  RECT frame = FrameFor(w.style, w.exStyle);
  w.clientWidth = std::max<LONG>(0, w.rect.right - w.rect.left - frame.left - frame.right);
  w.clientHeight = std::max<LONG>(0, w.rect.bottom - w.rect.top - frame.top - frame.bottom);
}

// A popup that covers a display exactly becomes that display's full-screen window.
bool CoversADisplay(const RECT& r) {
  // DEFAULTTONULL makes a rectangle that lies off every display give no monitor, rather than the
  // nearest one.
  HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONULL);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || !GetMonitorInfoA(monitor, &info)) return false;
  const RECT& m = info.rcMonitor;
  return m.left == r.left && m.top == r.top && m.right == r.right && m.bottom == r.bottom;
}

// Expects title, rect, styles, client size and visible to be set already. On failure w.sdl is null
// and the caller drops the Window.
bool CreateSdlWindow(Window& w) {
  // SDL reads this hint when it initialises, so it has to be set before InitSdlVideo.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (!platform::InitSdlVideo()) {
    ERR("win32", "no video: %s", SDL_GetError());
    return false;
  }
  // The GL library stays loaded for the life of the process, not just of its last window:
  // the device comes and goes with its windows, and drivers do not like being unloaded.
  static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
  if (!glLoaded) WARN("win32", "no GL library: %s", SDL_GetError());
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (!w.visible) flags |= SDL_WINDOW_HIDDEN;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; a plain test for non-zero would take a
  // window with just a thin border for one with a caption.
  if ((w.style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  if (w.exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if ((w.style & WS_POPUP) && !platform::IsHeadless() && CoversADisplay(w.rect))
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  RECT frame = FrameFor(w.style, w.exStyle);
  POINT origin = DesktopOrigin();
  // SDL places the client area while rect is the outer frame, so the frame's left and top are
  // added. An outer corner at 100,100 with a 3 and 22 frame and a desktop origin of 0,0 gives
  // 103,122. GetWindowRect does the reverse.
  int clientX = w.rect.left + frame.left + origin.x, clientY = w.rect.top + frame.top + origin.y;
  // A client area may be empty, but SDL is asked for at least 1 x 1.
  w.sdl = SDL_CreateWindow(w.title.c_str(), clientX, clientY, std::max(1, w.clientWidth), std::max(1, w.clientHeight),
                           flags);
  if (w.sdl == nullptr) {
    ERR("win32", "SDL_CreateWindow: %s", SDL_GetError());
    return false;
  }
  w.sdlId = SDL_GetWindowID(w.sdl);
  // The pointer where it is now: the move SDL reports for a new window is not the user's.
  int gx = 0, gy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  // Kept relative to the client area: a pointer at 500,300 over a client corner at 103,122 is
  // stored as 397,178.
  w.lastMouse = {gx - clientX, gy - clientY};
  return true;
}

// Frees what lies outside the table; the caller still has to erase the entry. An adopted window's
// X window belongs to another program, so isVirtual keeps it from being destroyed here.
void ReleaseWindowResources(Window& w) {
  if (w.sdl != nullptr) SDL_DestroyWindow(w.sdl);
  w.sdl = nullptr;
  if (w.xWindow != 0 && !w.isVirtual) x11::DestroyChild(w.xWindow);
  UnpublishWindow(w);
}

// The one place from which window procedures are called. The procedure is read afresh for each
// message, so one set through SetWindowLongPtrA takes effect with the next message. A window
// without a procedure gets DefWindowProcA, and a handle without a window answers 0.
LRESULT CallProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = LookUp(handle);
  if (w == nullptr) return 0;
  WNDPROC proc = w->proc != nullptr ? w->proc : DefWindowProcA;
  return proc(handle, message, wParam, lParam);
}

}  // namespace

// Finds entries already in the table and adopts nothing. The pointer is valid until the window is
// destroyed or forgotten, which any message sent to it may bring about.
Window* LookUp(HWND handle) {
  auto found = g_windows.find(reinterpret_cast<uintptr_t>(handle));
  return found == g_windows.end() ? nullptr : found->second.get();
}

// Like LookUp, but an unknown value that could be an X window id gets an entry marked isVirtual.
// The size is asked for at adoption; later calls return the stored entry as it is.
Window* LookUpOrAdopt(HWND handle) {
  if (Window* w = LookUp(handle)) return w;
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  // A layer handle that LookUp did not find is a window already destroyed and must not come back
  // as a foreign one. X ids fit in 32 bits, so larger values are refused too.
  if (value == 0 || IsLayerHandle(value) || value > 0xFFFFFFFFu) return nullptr;
  int width = kVirtualWidth, height = kVirtualHeight;
  const bool onDisplay = x11::Available();
  // On a display the number must name an X window: one that names none is no window, as a
  // host's window that has gone is none. Headless there is nothing to name, so it stands for a
  // made-up area.
  if (onDisplay && !x11::WindowSize(value, &width, &height)) {
    TRACE("win32", "%#lx names no window", static_cast<unsigned long>(value));
    return nullptr;
  }
  auto w = std::make_unique<Window>();
  w->handle = handle;
  w->isVirtual = true;
  w->visible = true;
  w->style = WS_VISIBLE;
  if (onDisplay) {
    w->xWindow = value;
    TRACE("win32", "%#lx is an X window of %d x %d", static_cast<unsigned long>(value), width, height);
  } else {
    TRACE("win32", "%#lx stands for a virtual window", static_cast<unsigned long>(value));
  }
  w->rect = {0, 0, width, height};
  w->clientWidth = width;
  w->clientHeight = height;
  Window* raw = w.get();
  g_windows[value] = std::move(w);
  return raw;
}

// Drops an adopted entry without sending messages or touching the X window. The layer's own
// windows are left alone, since they have to go through DestroyWindow.
void ForgetForeignWindow(HWND handle) {
  auto found = g_windows.find(reinterpret_cast<uintptr_t>(handle));
  if (found != g_windows.end() && found->second->isVirtual) g_windows.erase(found);
}

Window* LookUpBySdlId(uint32_t sdlId) {
  for (auto& [value, w] : g_windows)
    if (w->sdl != nullptr && w->sdlId == sdlId) return w.get();
  return nullptr;
}

// A snapshot of handles rather than pointers, so that a caller may destroy windows while it walks
// the list. Such a caller must look up each handle again, as an earlier step may have removed it.
std::vector<HWND> AllWindows() {
  std::vector<HWND> handles;
  for (auto& [value, w] : g_windows) handles.push_back(w->handle);
  return handles;
}

// Climbs the parent links from window, so a window does not count as its own descendant. Owner
// links are not followed: an owned popup is not a descendant of its owner.
bool IsDescendant(HWND ancestor, HWND window) {
  for (Window* w = LookUp(window); w != nullptr; w = LookUp(w->parent))
    if (w->parent == ancestor) return true;
  return false;
}

// Works out the border widths that every conversion between outer and client area uses; the
// extended style plays no part. WS_THICKFRAME wins over the thinner borders: together with
// WS_CAPTION it gives 4 on each side and 4 + 19 = 23 on top.
RECT FrameFor(DWORD style, DWORD) {
  RECT frame{0, 0, 0, 0};
  LONG side = 0;
  if (style & WS_THICKFRAME) side = 4;
  else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME)) side = 3;
  else if (style & WS_BORDER) side = 1;
  frame = {side, side, side, side};
  if ((style & WS_CAPTION) == WS_CAPTION) frame.top += kCaptionHeight;
  return frame;
}

}  // namespace platform::win32

using platform::win32::LookUp;
using platform::win32::LookUpOrAdopt;
using platform::win32::Window;

// Gives nullptr for children and for adopted windows, neither of which have an SDL window of their
// own.
SDL_Window* platform::SdlWindowFromHwnd(HWND window) {
  Window* w = LookUp(window);
  return w != nullptr ? w->sdl : nullptr;
}

// Copies the name and fields, so the caller's structure need not outlive the call. A name that
// differs from a registered one only in case counts as a duplicate.
ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  using platform::win32::g_classes;
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr || IS_INTRESOURCE(windowClass->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (platform::win32::FindClass(windowClass->lpszClassName) != nullptr) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  g_classes.push_back({windowClass->lpszClassName, windowClass->style, windowClass->lpfnWndProc,
                       windowClass->hInstance, windowClass->hbrBackground});
  // Not zero, as zero means failure; the first class gives 0xC001. FindClass refuses atoms, so
  // windows have to be created by class name.
  return static_cast<ATOM>(0xC000u + g_classes.size());
}

// Existing windows of the class go on working, because they hold their own copies of its
// procedure, style and background.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  using platform::win32::g_classes;
  auto* c = platform::win32::FindClass(className);
  if (c == nullptr) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  // The pointer from FindClass minus the start of the vector is the element's index.
  g_classes.erase(g_classes.begin() + (c - g_classes.data()));
  return TRUE;
}

namespace platform::win32 {
namespace {

// Creates a window of class c. With sdlWindow, the window gets an SDL window of its own
// (top-level windows of CreateWindowExA); without, it lives only in the handle table.
HWND CreateWindowObject(const WindowClass& c, DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                        int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                        LPVOID param, bool sdlWindow) {
  // Adopting here lets a window be placed inside another program's X window, given its id as
  // parent.
  Window* parentWindow = parent != nullptr ? LookUpOrAdopt(parent) : nullptr;
  if (parent != nullptr && parentWindow == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if ((style & WS_CHILD) && parentWindow == nullptr) {
    WARN("win32", "a child window needs a parent");
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (g_nextHandle > kLastHandle) {
    ERR("win32", "out of window handles");
    return nullptr;
  }
  auto owned = std::make_unique<Window>();
  Window& w = *owned;
  w.handle = reinterpret_cast<HWND>(g_nextHandle);
  // Taken before the steps that can fail, so a failed creation uses up a handle value.
  g_nextHandle += 0x10;
  w.className = c.name;
  w.title = windowName != nullptr ? windowName : "";
  w.proc = c.proc;
  w.classStyle = c.style;
  w.background = c.background;
  w.style = style;
  w.exStyle = exStyle;
  w.instance = instance;
  w.id = reinterpret_cast<LONG_PTR>(menu);
  // A child is positioned inside its parent's client area, while an owned window stays top-level.
  // DestroyWindow takes both kinds along.
  if (style & WS_CHILD) w.parent = parent;
  else w.owner = parent;
  // A default x makes the given y count for nothing, and a default width does the same to the
  // height: the window lands at 100,100 or measures 640 x 480.
  if (x == CW_USEDEFAULT) x = y = 100;
  if (width == CW_USEDEFAULT) width = 640, height = 480;
  w.rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
  ClientFromOuter(w);
  w.visible = (style & WS_VISIBLE) != 0;

  if (sdlWindow) {
    if (!CreateSdlWindow(w)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      // The window is not in the table yet, so leaving here frees it, and its procedure has seen
      // no message.
      return nullptr;
    }
  } else if ((style & WS_CHILD) && parentWindow->xWindow != 0 && x11::Available()) {
    // A child of a window with an X window gets an X window too, inside the parent's. Other
    // children are entries in the table alone.
    w.xWindow = x11::CreateChild(parentWindow->xWindow, x, y, std::max(1, w.clientWidth), std::max(1, w.clientHeight));
  }
  HWND handle = w.handle;
  // Must come before the first message, because SendMessageA finds the procedure through the
  // table. Moving the pointer does not move the Window.
  g_windows[reinterpret_cast<uintptr_t>(handle)] = std::move(owned);
  // Makes top-level windows findable by FindWindowA in other processes. Children are left out,
  // just as FindWindowA skips them here.
  if (!(style & WS_CHILD)) PublishWindow(*LookUp(handle));
  TRACE("win32", "%p class %s title \"%s\" style %#x", static_cast<void*>(handle), c.name.c_str(),
        windowName != nullptr ? windowName : "", style);

  // The members run in the order of CREATESTRUCTA, with height before width and y before x.
  // Defaults have been replaced by now, so the procedure sees the real position.
  CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                       windowName, className, exStyle};
  // WM_CREATE is sent only if WM_NCCREATE gave non-zero. Zero from the first or -1 from the second
  // refuses the window, which is then destroyed with the usual messages.
  if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
      SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  // Looked up again because the procedure may have destroyed the window while handling the
  // creation messages.
  if (Window* created = LookUp(handle); created != nullptr && created->visible) {
    created->needsPaint = created->needsErase = true;
  }
  return handle;
}

}  // namespace
}  // namespace platform::win32

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  using namespace platform::win32;
  const WindowClass* c = FindClass(className);
  if (c == nullptr) {
    WARN("win32", "class %s is not registered", IS_INTRESOURCE(className) ? "(atom)" : className);
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // Anything but a child gets an SDL window.
  return CreateWindowObject(*c, exStyle, className, windowName, style, x, y, width, height, parent, menu, instance,
                            param, !(style & WS_CHILD));
}

// Needs no registered class: a temporary one carries the name and procedure, and
// CreateWindowObject copies from it before it goes out of scope. No SDL window is made, even
// without WS_CHILD in the style. rect is the outer rectangle.
HWND platform::CreateLayerWindow(LPCSTR className, LPCSTR windowName, DWORD style, DWORD exStyle, const RECT& rect,
                                 HWND parent, LONG_PTR id, WNDPROC proc, HINSTANCE instance, LPVOID param) {
  using namespace platform::win32;
  if (className == nullptr || proc == nullptr) return nullptr;
  WindowClass c{className, 0, proc, instance, nullptr};
  return CreateWindowObject(c, exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(id), instance, param, false);
}

// The order is WM_DESTROY to the window, then the complete destruction of its children and owned
// windows, then WM_NCDESTROY. Its procedure can therefore still reach its children during
// WM_DESTROY. Adopted windows are refused, as they are not the layer's to destroy.
BOOL DestroyWindow(HWND handle) {
  using namespace platform::win32;
  Window* w = LookUp(handle);
  if (w == nullptr || w->isVirtual) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A procedure that calls DestroyWindow again from WM_DESTROY, or a child that destroys its
  // parent, ends here instead of recursing without end.
  if (w->destroying) return TRUE;
  w->destroying = true;
  if (w->sdl != nullptr) SDL_HideWindow(w->sdl);
  SendMessageA(handle, WM_DESTROY, 0, 0);
  // Children and owned windows go with it.
  for (HWND other : AllWindows()) {
    // Destroying one window can take others in the list with it, so a handle may have no window
    // left by its turn.
    Window* o = LookUp(other);
    if (o != nullptr && (o->parent == handle || o->owner == handle)) DestroyWindow(other);
  }
  SendMessageA(handle, WM_NCDESTROY, 0, 0);
  w = LookUp(handle);
  if (w == nullptr) return TRUE;
  ForgetWindowInQueue(handle);  // its posted messages, paint and timers
  ReleaseWindowResources(*w);
  // Last, since it frees the Window that the calls above still use.
  g_windows.erase(reinterpret_cast<uintptr_t>(handle));
  return TRUE;
}

// Can add an entry: an X window id not seen before is adopted. Without a display, any non-zero
// 32-bit value outside the layer's range counts as a window.
BOOL IsWindow(HWND window) { return LookUpOrAdopt(window) != nullptr; }

// Reports the window's own flag; a visible child of a hidden parent still gives TRUE.
BOOL IsWindowVisible(HWND window) {
  Window* w = LookUp(window);
  return w != nullptr && w->visible;
}

HWND GetParent(HWND window) {
  Window* w = LookUp(window);
  if (w == nullptr) return nullptr;
  return w->parent != nullptr ? w->parent : w->owner;
}

// The address of a static object serves as a handle that is distinct and not null. FindWindowA
// also returns it for a window of another process.
HWND GetDesktopWindow() { return reinterpret_cast<HWND>(&platform::win32::g_desktop); }

// Returns whether the window was visible before, not whether the call worked. Every command but
// SW_HIDE counts as showing, minimising included.
BOOL ShowWindow(HWND window, int command) {
  Window* w = LookUp(window);
  if (w == nullptr) return FALSE;
  BOOL wasVisible = w->visible;
  bool show = command != SW_HIDE;
  if (show != static_cast<bool>(wasVisible)) {
    SendMessageA(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // The WM_SHOWWINDOW handler may have destroyed the window.
    w = LookUp(window);
    if (w == nullptr) return wasVisible;
  }
  w->visible = show;
  // The style bit is kept in step with visible, so that GWL_STYLE reports the current state.
  if (show) w->style |= WS_VISIBLE;
  else w->style &= ~WS_VISIBLE;
  if (w->sdl != nullptr) {
    if (show) SDL_ShowWindow(w->sdl);
    else SDL_HideWindow(w->sdl);
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) SDL_MinimizeWindow(w->sdl);
    if (command == SW_MAXIMIZE) SDL_MaximizeWindow(w->sdl);
    if (command == SW_RESTORE) SDL_RestoreWindow(w->sdl);
  }
  if (show && !wasVisible) w->needsPaint = w->needsErase = true;
  return wasVisible;
}

// Paints at once by calling the procedure directly, and does nothing when no paint is due or the
// window is hidden.
BOOL UpdateWindow(HWND window) {
  Window* w = LookUp(window);
  if (w == nullptr) return FALSE;
  if (w->needsPaint && w->visible) SendMessageA(window, WM_PAINT, 0, 0);
  return TRUE;
}

// Updates the stored rectangle first, then carries the result over to SDL. Of the stacking order,
// only the change to or from topmost is honoured; other values of insertAfter have no effect.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  using namespace platform::win32;
  Window* w = LookUp(window);
  if (w == nullptr || w->isVirtual) return FALSE;
  if (!(flags & SWP_NOMOVE)) {
    LONG cw = w->rect.right - w->rect.left, ch = w->rect.bottom - w->rect.top;
    w->rect = {x, y, x + cw, y + ch};
  }
  if (!(flags & SWP_NOSIZE)) {
    // Measured from the left and top that the move above has just set. A rectangle 10,10,110,60
    // moved to 50,50 becomes 50,50,150,100, and sized to 200 x 80 it ends as 50,50,250,130.
    w->rect.right = w->rect.left + std::max(0, width);
    w->rect.bottom = w->rect.top + std::max(0, height);
  }
  ClientFromOuter(*w);
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
  }
  if (w->sdl != nullptr) {
    RECT frame = FrameFor(w->style, w->exStyle);
    POINT origin = DesktopOrigin();
    if (!(flags & SWP_NOMOVE))
      SDL_SetWindowPosition(w->sdl, w->rect.left + frame.left + origin.x, w->rect.top + frame.top + origin.y);
    if (!(flags & SWP_NOSIZE)) SDL_SetWindowSize(w->sdl, std::max(1, w->clientWidth), std::max(1, w->clientHeight));
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST))
      SDL_SetWindowAlwaysOnTop(w->sdl, insertAfter == HWND_TOPMOST ? SDL_TRUE : SDL_FALSE);
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  if (!(flags & SWP_NOSIZE) && !(flags & SWP_NOREDRAW)) w->needsPaint = w->needsErase = w->visible;
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  // SWP_NOZORDER keeps the null insertAfter from being read as a stacking request.
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | (repaint ? 0u : SWP_NOREDRAW));
}

// The inverse of ClientFromOuter: turns a wanted client area into the outer rectangle to create.
// With WS_CAPTION, 0,0,640,480 becomes -3,-22,643,483, which is 646 x 505 outside.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  RECT frame = platform::win32::FrameFor(style, exStyle);
  if (menu) FIXME("win32", "menus are not drawn; no room is made for one");
  rect->left -= frame.left;
  rect->top -= frame.top;
  rect->right += frame.right;
  rect->bottom += frame.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL GetClientRect(HWND window, LPRECT rect) {
  Window* w = LookUpOrAdopt(window);
  if (w == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The user or the desktop may have resized the window, so SDL's size replaces the stored one
  // before it is returned.
  if (w->sdl != nullptr) SDL_GetWindowSize(w->sdl, &w->clientWidth, &w->clientHeight);
  *rect = {0, 0, w->clientWidth, w->clientHeight};
  return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  Window* w = LookUpOrAdopt(window);
  if (w == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->sdl != nullptr) {
    // Where the desktop put it, which may not be where it was asked to go.
    int x = 0, y = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    SDL_GetWindowSize(w->sdl, &w->clientWidth, &w->clientHeight);
    RECT frame = platform::win32::FrameFor(w->style, w->exStyle);
    POINT origin = platform::win32::DesktopOrigin();
    // Steps back from the client corner SDL reports to the outer corner: 103,122 with a 3 and 22
    // frame and a desktop origin of 0,0 gives 100,100.
    LONG left = x - origin.x - frame.left, top = y - origin.y - frame.top;
    w->rect = {left, top, left + frame.left + w->clientWidth + frame.right,
               top + frame.top + w->clientHeight + frame.bottom};
  }
  // A copy, so that the stored rectangle of a child stays relative to its parent.
  RECT r = w->rect;
  // A child's rectangle is kept relative to its parent's client area.
  for (Window* p = LookUp(w->parent); p != nullptr; p = LookUp(p->parent)) {
    RECT frame = platform::win32::FrameFor(p->style, p->exStyle);
    LONG dx = p->rect.left + frame.left, dy = p->rect.top + frame.top;
    // Adds the corner of the parent's client area at each level. A child at 10,10,60,30 in a
    // captioned parent at 100,100 shifts by 103 and 122 and gives 113,132,163,152.
    r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  }
  *rect = r;
  return TRUE;
}

// Zero is also a legitimate stored value, for instance user data that was never set, so the result
// alone does not prove a failure.
LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  Window* w = LookUp(window);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent != nullptr ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    // Goes through the signed LONG, so a style with the top bit set, such as WS_POPUP, comes back
    // as a negative number.
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

// Returns the value it replaces, which lets a new procedure pass messages on to the old one. The
// instance and parent can be read but not set. A new style is just stored: the client size and the
// SDL window do not follow until a later call uses it.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  Window* w = LookUp(window);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = GetWindowLongPtrA(window, index);
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_ID: w->id = value; break;
    case GWL_STYLE: w->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    case GWLP_USERDATA: w->userData = value; break;
    default: FIXME("win32", "index %d", index); return 0;
  }
  return old;
}

LONG GetWindowLongA(HWND window, int index) {
  if (index == GWL_WNDPROC) {
    WARN("win32", "a procedure does not fit a LONG here; use GetWindowLongPtrA");
    return 0;
  }
  return static_cast<LONG>(GetWindowLongPtrA(window, index));
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
  if (index == GWL_WNDPROC) {
    WARN("win32", "a procedure does not fit a LONG here; use SetWindowLongPtrA");
    return 0;
  }
  return static_cast<LONG>(SetWindowLongPtrA(window, index, value));
}

namespace platform::win32 {
namespace {

// capacity includes the terminating zero: "Hello" into 4 bytes stores "Hel" and returns 3. Without
// room for even the zero, nothing is written.
int CopyTitle(const Window& w, LPSTR text, int capacity) {
  if (text == nullptr || capacity <= 0) return 0;
  size_t n = std::min(w.title.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(text, w.title.data(), n);
  text[n] = '\0';
  return static_cast<int>(n);
}

void StoreTitle(Window& w, LPCSTR text) {
  w.title = text != nullptr ? text : "";
  if (w.sdl != nullptr) SDL_SetWindowTitle(w.sdl, w.title.c_str());
  // The window is published with its title, so a published one is withdrawn and published anew;
  // otherwise FindWindowA in other processes would go on matching the old title.
  if (w.publishFd >= 0) {
    UnpublishWindow(w);
    PublishWindow(w);
  }
}

}  // namespace
}  // namespace platform::win32

// Both go through the window's procedure, as on Windows, so a control sees its text change.
int GetWindowTextA(HWND window, LPSTR text, int capacity) {
  // Leaves an empty string if the window is gone or its procedure does not answer WM_GETTEXT.
  if (text != nullptr && capacity > 0) text[0] = '\0';
  if (LookUp(window) == nullptr) return 0;
  // A negative capacity becomes 0; converted to the unsigned WPARAM as it is, it would look like a
  // huge buffer.
  return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(std::max(capacity, 0)),
                                       reinterpret_cast<LPARAM>(text)));
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (LookUp(window) == nullptr) return FALSE;
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

// Returns whether the window was disabled before the call, not whether the call worked.
BOOL EnableWindow(HWND window, BOOL enable) {
  Window* w = LookUp(window);
  if (w == nullptr) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  // Equal means nothing changed, so no WM_ENABLE is sent: enabling an enabled window compares 0
  // with 0.
  if (wasDisabled == !enable) return wasDisabled;
  SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
  Window* w = LookUp(window);
  return w != nullptr && (w->style & WS_DISABLED) == 0;
}

// A null class or title matches anything. Windows of this process come first, lowest handle and so
// oldest first; children and adopted windows are skipped.
HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  using namespace platform::win32;
  for (HWND handle : AllWindows()) {
    Window* w = LookUp(handle);
    if (w->isVirtual || (w->style & WS_CHILD)) continue;
    if (className != nullptr && strcasecmp(className, w->className.c_str()) != 0) continue;
    if (windowName != nullptr && strcasecmp(windowName, w->title.c_str()) != 0) continue;
    return handle;
  }
  // A window of another process: a handle that stands for it but is no window here.
  if (FindPublishedWindow(className, windowName)) return GetDesktopWindow();
  return nullptr;
}

HWND SetFocus(HWND window) {
  Window* w = LookUp(window);
  // Read before the raise, which may move the focus. A child has no SDL window, so nothing is
  // raised for it.
  HWND previous = GetFocus();
  if (w != nullptr && w->sdl != nullptr) SDL_RaiseWindow(w->sdl);
  return previous;
}

// Focus is known per SDL window, so the answer is a top-level window and not a child control. It
// is null when headless or when none of the layer's windows has the keyboard.
HWND GetFocus() {
  SDL_Window* focused = platform::IsHeadless() ? nullptr : SDL_GetKeyboardFocus();
  if (focused == nullptr) return nullptr;
  Window* w = platform::win32::LookUpBySdlId(SDL_GetWindowID(focused));
  return w != nullptr ? w->handle : nullptr;
}

BOOL SetForegroundWindow(HWND window) {
  Window* w = LookUp(window);
  if (w == nullptr || w->sdl == nullptr) return FALSE;
  SDL_RaiseWindow(w->sdl);
  return TRUE;
}

HWND GetForegroundWindow() { return GetFocus(); }

// The rectangle is ignored and the whole window marked. A request to erase sticks: a later call
// with erase FALSE does not cancel it before the window is validated.
BOOL InvalidateRect(HWND window, const RECT*, BOOL erase) {
  Window* w = LookUp(window);
  if (w == nullptr) return FALSE;
  w->needsPaint = true;
  w->needsErase = w->needsErase || erase;
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT*) {
  Window* w = LookUp(window);
  if (w == nullptr) return FALSE;
  w->needsPaint = w->needsErase = false;
  return TRUE;
}

// Runs the procedure before returning, on the calling thread and without passing through a queue.
// A handle with no window gives 0.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return platform::win32::CallProc(window, message, wParam, lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = LookUp(window);
  if (w == nullptr) return 0;
  switch (message) {
    case WM_NCCREATE: return TRUE;
    // The window may be freed by this call, so w must not be used after it.
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: {
      // Without a background brush nothing is filled, and 0 tells the sender that the background
      // was not erased.
      if (w->background == nullptr) return 0;
      RECT all{0, 0, w->clientWidth, w->clientHeight};
      FillRect(reinterpret_cast<HDC>(wParam), &all, w->background);
      return 1;
    }
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command internally, so they are masked off: 0xF063
      // still counts as SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0u) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 says that Alt is held. Alt+F4 goes from here to WM_SYSCOMMAND, then WM_CLOSE, then
      // DestroyWindow, and as each message is sent through the window's procedure, a program can
      // stop the close at any step.
      if (wParam == VK_F4 && (lParam & (1 << 29))) SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SETTEXT: platform::win32::StoreTitle(*w, reinterpret_cast<LPCSTR>(lParam)); return TRUE;
    case WM_GETTEXT:
      return platform::win32::CopyTitle(*w, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->title.size());
    default: return 0;
  }
}
