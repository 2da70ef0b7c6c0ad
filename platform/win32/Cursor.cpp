// The cursor, icons and common controls (user32, comctl32). Only the system arrow exists;
// SetCursor(null) hides the pointer, as the saver does over its windows.
#include <windows.h>

#include <SDL.h>

#include "Debug.h"

namespace {

struct CursorTag {
  int unused;
};
CursorTag g_arrow;
CursorTag g_icon;
HCURSOR g_current = reinterpret_cast<HCURSOR>(&g_arrow);
int g_showCount = 0;  // ShowCursor's display counter: shown while it is 0 or more

void ApplyCursor() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_ShowCursor(g_current != nullptr && g_showCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (instance == nullptr && IS_INTRESOURCE(name)) return reinterpret_cast<HCURSOR>(&g_arrow);
  FIXME("win32", "cursor resources; the arrow stands in");
  return reinterpret_cast<HCURSOR>(&g_arrow);
}

HICON LoadIconA(HINSTANCE, LPCSTR) {
  // Windows here get their icon from the desktop; the handle only has to be valid.
  return reinterpret_cast<HICON>(&g_icon);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = g_current;
  g_current = cursor;
  ApplyCursor();
  return previous;
}

int ShowCursor(BOOL show) {
  g_showCount += show ? 1 : -1;
  ApplyCursor();
  return g_showCount;
}

void InitCommonControls() {}
