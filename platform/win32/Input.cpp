// SDL's events become Windows messages: keys, mouse buttons and moves, closing a window, the
// program losing activation and the system going to sleep.
#include <windows.h>

#include <SDL.h>

#include <cstdlib>

#include "Debug.h"
#include "LayerInternal.h"
#include "WindowObjects.h"

namespace platform::win32 {
namespace {

// Only real moves reach the program; a move to where the pointer already was is the one SDL
// makes up for a new or newly entered window.
constexpr uint64_t kFocusGraceMs = 50;  // focus moving between our own windows is no loss

struct ActivationState {
  bool active = false;
  HWND focused = nullptr;
  uint64_t lostAt = 0;
} g_activation;

// FENMARROW_EXIT_AFTER_MS=T: T ms after start (timeGetTime) the run is ended once, as its user
// would end it (EndRunWhenDue).
const DWORD g_exitStart = timeGetTime();
long ExitAfterMs() {
  static const long value = [] {
    const char* text = std::getenv("FENMARROW_EXIT_AFTER_MS");
    if (text == nullptr || *text == '\0') return -1L;
    char* end = nullptr;
    long ms = std::strtol(text, &end, 10);
    if (*end != '\0' || ms < 0) {
      WARN("win32", "FENMARROW_EXIT_AFTER_MS=%s is not a number of milliseconds", text);
      return -1L;
    }
    return ms;
  }();
  return value;
}
bool g_runEnded = false;

WPARAM VirtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<WPARAM>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WPARAM>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<WPARAM>(VK_F1 + (key - SDLK_F1));
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<WPARAM>(VK_NUMPAD1 + (key - SDLK_KP_1));
  static const struct {
    SDL_Keycode sdl;
    int vk;
  } kKeys[] = {
      {SDLK_BACKSPACE, VK_BACK},    {SDLK_TAB, VK_TAB},          {SDLK_RETURN, VK_RETURN},
      {SDLK_KP_ENTER, VK_RETURN},   {SDLK_ESCAPE, VK_ESCAPE},    {SDLK_SPACE, VK_SPACE},
      {SDLK_PAGEUP, VK_PRIOR},      {SDLK_PAGEDOWN, VK_NEXT},    {SDLK_END, VK_END},
      {SDLK_HOME, VK_HOME},         {SDLK_LEFT, VK_LEFT},        {SDLK_UP, VK_UP},
      {SDLK_RIGHT, VK_RIGHT},       {SDLK_DOWN, VK_DOWN},        {SDLK_PRINTSCREEN, VK_SNAPSHOT},
      {SDLK_INSERT, VK_INSERT},     {SDLK_DELETE, VK_DELETE},    {SDLK_PAUSE, VK_PAUSE},
      {SDLK_CAPSLOCK, VK_CAPITAL},  {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL},
      {SDLK_LSHIFT, VK_SHIFT},      {SDLK_RSHIFT, VK_SHIFT},     {SDLK_LCTRL, VK_CONTROL},
      {SDLK_RCTRL, VK_CONTROL},     {SDLK_LALT, VK_MENU},        {SDLK_RALT, VK_MENU},
      {SDLK_LGUI, VK_LWIN},         {SDLK_RGUI, VK_RWIN},        {SDLK_APPLICATION, VK_APPS},
      {SDLK_KP_0, VK_NUMPAD0},      {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},
      {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE},
      {SDLK_SEMICOLON, VK_OEM_1},   {SDLK_EQUALS, VK_OEM_PLUS},  {SDLK_COMMA, VK_OEM_COMMA},
      {SDLK_MINUS, VK_OEM_MINUS},   {SDLK_PERIOD, VK_OEM_PERIOD}, {SDLK_SLASH, VK_OEM_2},
      {SDLK_BACKQUOTE, VK_OEM_3},   {SDLK_LEFTBRACKET, VK_OEM_4}, {SDLK_BACKSLASH, VK_OEM_5},
      {SDLK_RIGHTBRACKET, VK_OEM_6}, {SDLK_QUOTE, VK_OEM_7},
  };
  for (const auto& k : kKeys)
    if (k.sdl == key) return static_cast<WPARAM>(k.vk);
  return 0;
}

// The window an event of SDL window `id` goes to; events without a window go to the first.
HWND TargetOf(uint32_t sdlId) {
  if (Window* w = LookUpBySdlId(sdlId)) return w->handle;
  return nullptr;
}

WPARAM MouseKeys(uint32_t buttons) {
  WPARAM keys = 0;
  if (buttons & SDL_BUTTON_LMASK) keys |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) keys |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) keys |= MK_MBUTTON;
  SDL_Keymod mods = SDL_GetModState();
  if (mods & KMOD_SHIFT) keys |= MK_SHIFT;
  if (mods & KMOD_CTRL) keys |= MK_CONTROL;
  return keys;
}

void ToEveryTopLevelWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  for (HWND handle : AllWindows()) {
    Window* w = LookUp(handle);
    if (w != nullptr && w->sdl != nullptr) PostInput(handle, message, wParam, lParam);
  }
}

// Keys of other layouts (letters with accents, media keys) still arrive: by their position on
// the keyboard when it is a letter or digit, else as Windows' "no mapping" code 0xFF.
WPARAM VirtualKeyOf(const SDL_Keysym& keysym) {
  if (WPARAM vk = VirtualKey(keysym.sym); vk != 0) return vk;
  SDL_Scancode code = keysym.scancode;
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return static_cast<WPARAM>('A' + (code - SDL_SCANCODE_A));
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return static_cast<WPARAM>('1' + (code - SDL_SCANCODE_1));
  if (code == SDL_SCANCODE_0) return '0';
  return 0xFF;
}

void TranslateKey(const SDL_KeyboardEvent& key) {
  HWND target = TargetOf(key.windowID);
  WPARAM vk = VirtualKeyOf(key.keysym);
  if (target == nullptr) return;
  bool down = key.type == SDL_KEYDOWN;
  bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  // Windows' key data: repeat count, scan code, context (Alt) and previous/transition bits.
  LPARAM data = 1 | (static_cast<LPARAM>(key.keysym.scancode & 0xFF) << 16);
  if (alt) data |= LPARAM{1} << 29;
  if (key.repeat || !down) data |= LPARAM{1} << 30;
  if (!down) data |= LPARAM{1} << 31;
  bool system = alt || vk == VK_F10 || vk == VK_MENU;
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  PostInput(target, message, vk, static_cast<LPARAM>(static_cast<DWORD>(data)));
}

void TranslateMotion(const SDL_MouseMotionEvent& motion) {
  Window* w = LookUpBySdlId(motion.windowID);
  if (w == nullptr) return;
  POINT at{motion.x, motion.y};
  bool moved = (motion.xrel != 0 || motion.yrel != 0) && (at.x != w->lastMouse.x || at.y != w->lastMouse.y);
  w->lastMouse = at;
  if (!moved) return;
  PostInput(w->handle, WM_MOUSEMOVE, MouseKeys(motion.state), MAKELPARAM(at.x, at.y));
}

void TranslateButton(const SDL_MouseButtonEvent& button) {
  HWND target = TargetOf(button.windowID);
  if (target == nullptr) return;
  bool down = button.type == SDL_MOUSEBUTTONDOWN;
  UINT message = 0;
  switch (button.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: return;
  }
  PostInput(target, message, MouseKeys(SDL_GetMouseState(nullptr, nullptr)), MAKELPARAM(button.x, button.y));
}

void TranslateWindowEvent(const SDL_WindowEvent& event) {
  Window* w = LookUpBySdlId(event.windowID);
  if (w == nullptr) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: PostInput(w->handle, WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_EXPOSED: w->needsPaint = true; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      w->clientWidth = event.data1;
      w->clientHeight = event.data2;
      w->needsPaint = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      g_activation.focused = w->handle;
      if (!g_activation.active) {
        g_activation.active = true;
        ToEveryTopLevelWindow(WM_ACTIVATEAPP, TRUE, 0);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (g_activation.focused == w->handle) {
        g_activation.focused = nullptr;
        g_activation.lostAt = MonotonicMs();
      }
      break;
    default: break;
  }
}

// What a user does to end the run: a key press for a full-screen window; the close box of a
// window with a caption (the saver's test window, which ignores keys); and for a child window
// (the preview, which ignores input) its host going away, which destroys it.
void EndRunWhenDue() {
  long after = ExitAfterMs();
  if (after < 0 || g_runEnded) return;
  if (static_cast<DWORD>(timeGetTime() - g_exitStart) < static_cast<DWORD>(after)) return;
  HWND target = KeyTarget();
  const Window* w = LookUp(target);
  if (w == nullptr) return;
  g_runEnded = true;
  if (w->style & WS_CHILD) {
    TRACE("win32", "FENMARROW_EXIT_AFTER_MS: the host of child %p goes", static_cast<void*>(target));
    DestroyWindow(target);
  } else if ((w->style & WS_CAPTION) == WS_CAPTION) {
    TRACE("win32", "FENMARROW_EXIT_AFTER_MS: %p is closed", static_cast<void*>(target));
    PostInput(target, WM_CLOSE, 0, 0);
  } else {
    TRACE("win32", "FENMARROW_EXIT_AFTER_MS: a key press for %p", static_cast<void*>(target));
    PostInput(target, WM_KEYDOWN, VK_SPACE, 0x00390001);
  }
}

}  // namespace

void TranslateSdlEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(event.key); break;
    case SDL_MOUSEMOTION: TranslateMotion(event.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(event.button); break;
    case SDL_WINDOWEVENT: TranslateWindowEvent(event.window); break;
    case SDL_APP_WILLENTERBACKGROUND: ToEveryTopLevelWindow(WM_POWERBROADCAST, PBT_APMSUSPEND, 0); break;
    // SDL turns SIGINT and SIGTERM into this when it started first; the program ends as if
    // its thread had been told to quit.
    case SDL_QUIT: PostQuitMessage(0); break;
    default: break;
  }
}

void FinishEventBatch() {
  if (g_activation.active && g_activation.focused == nullptr &&
      MonotonicMs() - g_activation.lostAt >= kFocusGraceMs) {
    g_activation.active = false;
    ToEveryTopLevelWindow(WM_ACTIVATEAPP, FALSE, 0);
  }
}

HWND KeyTarget() {
  if (g_activation.focused != nullptr && LookUp(g_activation.focused) != nullptr) return g_activation.focused;
  HWND first = nullptr;
  for (HWND handle : AllWindows()) {
    Window* w = LookUp(handle);
    if (w == nullptr || w->isVirtual) continue;
    if (w->sdl != nullptr) return handle;
    if (first == nullptr) first = handle;
  }
  return first;
}

void PumpEvents() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) TranslateSdlEvent(event);
  }
  x11::Pump();
  FinishEventBatch();
  EndRunWhenDue();
}

}  // namespace platform::win32
