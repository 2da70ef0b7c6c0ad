// The preview child inside the host's X window: an X window of our own, made a child of the
// host's, that shows what GDI painted. Uses its own connection; X errors (a host window that
// went away) are noted, never fatal.
#include <windows.h>

#include "Debug.h"
#include "SdlVideo.h"
#include "WindowObjects.h"

#if FENMARROW_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

namespace platform::win32::x11 {
namespace {

// Shows painted pixels in a child window on a private X connection and turns that connection's
// events into window state. The functions that draw or manage windows get the connection from
// Connection(), which opens it on first use. X reports errors late, so a call that must know the
// outcome clears g_failed, sends its request, waits with XSync and then reads the flag. Pump marks
// exposed windows for painting and destroys the layer's window when its X window has gone. A build
// without X11 gets stubs that report failure or do nothing.
Display* g_display = nullptr;
// Set before the attempt, so a failed or headless start is remembered and not repeated.
bool g_tried = false;
bool g_failed = false;

// Runs while Xlib reads the server's replies, for instance inside XSync. Returning keeps the
// program alive, where Xlib's default handler would end it.
int NoteError(Display*, XErrorEvent* event) {
  g_failed = true;
  TRACE("win32", "X error %d (request %d)", event->error_code, event->request_code);
  return 0;
}

Display* Connection() {
  if (!g_tried) {
    g_tried = true;
    if (!platform::IsHeadless() && std::getenv("DISPLAY") != nullptr) {
      g_display = XOpenDisplay(nullptr);
      // The handler is set for the whole process, so it also receives errors from other Xlib
      // connections.
      if (g_display != nullptr) XSetErrorHandler(NoteError);
    }
  }
  return g_display;
}

Window* ByXWindow(unsigned long id) {
  for (HWND handle : AllWindows()) {
    Window* w = LookUp(handle);
    if (w != nullptr && !w->isVirtual && w->xWindow == id) return w;
  }
  return nullptr;
}

}  // namespace

bool Available() { return Connection() != nullptr; }

// Writes width and height only on success.
bool WindowSize(unsigned long window, int* width, int* height) {
  Display* d = Connection();
  if (d == nullptr) return false;
  g_failed = false;
  XWindowAttributes attributes{};
  Status ok = XGetWindowAttributes(d, window, &attributes);
  // Waits until the server has handled the request; False keeps events that are already queued for
  // Pump.
  XSync(d, False);
  if (!ok || g_failed) return false;
  *width = attributes.width;
  *height = attributes.height;
  return true;
}

unsigned long CreateChild(unsigned long parent, int x, int y, int width, int height) {
  Display* d = Connection();
  if (d == nullptr) return 0;
  g_failed = false;
  ::Window child = XCreateSimpleWindow(d, parent, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                       0, BlackPixel(d, DefaultScreen(d)));
  // Exposure brings Expose, and StructureNotify brings DestroyNotify, the two events that Pump
  // handles.
  XSelectInput(d, child, ExposureMask | StructureNotifyMask);
  XMapWindow(d, child);
  XSync(d, False);
  // A parent that no longer exists shows up as an X error by now, and 0 tells the caller that
  // there is no child.
  return g_failed ? 0 : child;
}

void DestroyChild(unsigned long window) {
  Display* d = Connection();
  if (d == nullptr || window == 0) return;
  XDestroyWindow(d, window);
  XSync(d, False);
}

// Expects width * height pixels of 32 bits without padding between rows.
void Show(unsigned long window, const uint32_t* pixels, int width, int height) {
  Display* d = Connection();
  if (d == nullptr || window == 0 || width <= 0 || height <= 0) return;
  int screen = DefaultScreen(d);
  Visual* visual = DefaultVisual(d, screen);
  int depth = DefaultDepth(d, screen);
  // The copy below uses 32 bits for each pixel, so other depths are not drawn.
  if (depth != 24 && depth != 32) {
    FIXME("win32", "X visual of depth %d", depth);
    return;
  }
  // XDestroyImage frees the data, so the image gets a copy.
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  auto* copy = static_cast<char*>(std::malloc(bytes));
  if (copy == nullptr) return;
  std::memcpy(copy, pixels, bytes);
  XImage* image = XCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, 0, copy, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 32, width * 4);
  if (image == nullptr) {
    // No image took over the copy, so it is freed here; after success XDestroyImage frees it.
    std::free(copy);
    return;
  }
  GC gc = XCreateGC(d, window, 0, nullptr);
  XPutImage(d, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFreeGC(d, gc);
  XDestroyImage(image);
  // Sends the requests without waiting, so an error reaches NoteError only during a later call.
  XFlush(d);
}

void Pump() {
  // Reads the variable directly, so pumping does not open a connection that nobody has used.
  Display* d = g_display;
  if (d == nullptr) return;
  // XNextEvent would block on an empty queue, hence the check before each event.
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == Expose) {
      // TakePaint later turns the flag into WM_PAINT.
      if (Window* w = ByXWindow(event.xexpose.window)) w->needsPaint = true;
    } else if (event.type == DestroyNotify) {
      if (Window* w = ByXWindow(event.xdestroywindow.window)) {
        // Cleared before DestroyWindow, so the teardown finds no X window id to destroy a second
        // time.
        w->xWindow = 0;  // already gone with its host
        // Read before DestroyWindow, after which w must not be used.
        const HWND host = w->parent;
        DestroyWindow(w->handle);
        ForgetForeignWindow(host);
      }
    }
  }
}

}  // namespace platform::win32::x11

#else

namespace platform::win32::x11 {
bool Available() { return false; }
bool WindowSize(unsigned long, int*, int*) { return false; }
// Zero is also the failure value of the X11 build, so callers need only one check.
unsigned long CreateChild(unsigned long, int, int, int, int) { return 0; }
void DestroyChild(unsigned long) {}
void Show(unsigned long, const uint32_t*, int, int) {}
void Pump() {}
}  // namespace platform::win32::x11

#endif
