// Displays, monitors and metrics (user32) from SDL's displays; headless, from
// FENMARROW_DISPLAYS (default one 1024x768+0+0).
#include <windows.h>

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Debug.h"
#include "LayerTesting.h"
#include "SdlVideo.h"
#include "WindowObjects.h"

namespace {

// One video mode: size in pixels, color depth in bits per pixel and refresh rate in hertz. The
// brace initializers below rely on this field order.
struct DisplayMode {
  int width, height, bits, refresh;
};

// Right and bottom are exclusive, and both rectangles are in desktop coordinates once
// PutPrimaryAtOrigin has run. modes has at least one entry, because the current mode goes in when
// there is no other list.
struct Display {
  RECT bounds;
  RECT work;
  std::string monitorName;
  DisplayMode current;
  std::vector<DisplayMode> modes;
};

constexpr size_t kMaxDisplays = 16;
// Monitor handles are numbers, not pointers: this base plus the display index plus one.
// MonitorHandle and MonitorIndex must agree on that.
constexpr uintptr_t kMonitorBase = 0x4D000000u;
const char kAdapterDescription[] = "Fenmarrow Display Adapter";

std::vector<Display> g_displays;
bool g_displaysRead = false;
POINT g_origin{0, 0};  // where the desktop's (0, 0) lies in SDL's coordinates

// Reads a decimal number and leaves p on the first character after it. On failure value is
// untouched, though p may have moved.
bool ParseNumber(const char*& p, int* value, bool allowSign) {
  bool negative = false;
  if (allowSign && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
    if (*p == '-') {  // "+-1920"
      negative = true;
      ++p;
    }
  }
  if (*p < '0' || *p > '9') return false;
  long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    // Checking after each digit keeps v far from overflow however long the digits run, and keeps
    // later sums such as x + width within int.
    if (v > 1000000) return false;
    ++p;
  }
  *value = static_cast<int>(negative ? -v : v);
  return true;
}

// A virtual display reserves no space, so work equals bounds, and it has one 32-bit 60 Hz mode.
// For 1280x1024+1024+0 the bounds run from (1024, 0) to (2304, 1024).
Display FromGeometry(const platform::DisplayGeometry& g, size_t index) {
  Display d;
  d.bounds = {g.x, g.y, g.x + g.width, g.y + g.height};
  d.work = d.bounds;
  d.monitorName = "Virtual Monitor " + std::to_string(index + 1);
  d.current = {g.width, g.height, 32, 60};
  d.modes = {d.current};
  return d;
}

// An unset variable gives the default silently; a malformed or empty one prints a message first.
// The first entry of a valid list becomes the primary display. Afterwards g_displays has at least
// one element.
void ReadHeadless() {
  const char* text = std::getenv("FENMARROW_DISPLAYS");
  std::vector<platform::DisplayGeometry> list;
  std::string error;
  if (text != nullptr && !platform::ParseDisplayList(text, &list, &error)) {
    std::fprintf(stderr, "fenmarrow: FENMARROW_DISPLAYS=%s: %s; using one 1024x768 display\n", text, error.c_str());
    list.clear();
  }
  if (list.empty()) list.push_back({1024, 768, 0, 0});
  for (size_t i = 0; i < list.size(); ++i) g_displays.push_back(FromGeometry(list[i], i));
}

int BitsOf(Uint32 format) {
  // SDL counts only the bits in use, so a four-byte pixel without alpha reports 24 and becomes 32
  // here. A format with no bit count also becomes 32, while 16 stays 16.
  int bits = SDL_BITSPERPIXEL(format);
  return bits == 24 ? 32 : (bits == 0 ? 32 : bits);
}

void ReadSdl() {
  int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count && g_displays.size() < kMaxDisplays; ++i) {
    SDL_Rect b{}, u{};
    SDL_DisplayMode mode{};
    // A display that cannot be measured is left out, so the ones after it get a lower index here
    // than in SDL.
    if (SDL_GetDisplayBounds(i, &b) != 0 || SDL_GetCurrentDisplayMode(i, &mode) != 0) continue;
    if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
    Display d;
    d.bounds = {b.x, b.y, b.x + b.w, b.y + b.h};
    d.work = {u.x, u.y, u.x + u.w, u.y + u.h};
    const char* name = SDL_GetDisplayName(i);
    d.monitorName = name != nullptr ? name : "Monitor " + std::to_string(i + 1);
    d.current = {mode.w, mode.h, BitsOf(mode.format), mode.refresh_rate};
    for (int m = 0, n = SDL_GetNumDisplayModes(i); m < n; ++m) {
      SDL_DisplayMode other{};
      if (SDL_GetDisplayMode(i, m, &other) == 0)
        d.modes.push_back({other.w, other.h, BitsOf(other.format), other.refresh_rate});
    }
    if (d.modes.empty()) d.modes.push_back(d.current);
    g_displays.push_back(std::move(d));
  }
}

// The first display is the primary one, and on Windows the primary display's corner is the
// origin of the desktop: every display moves with it.
void PutPrimaryAtOrigin() {
  g_origin = {0, 0};
  if (g_displays.empty()) return;
  // The offsets are copied first because the loop's first pass already moves display 0 to (0, 0).
  // With the primary at (1920, 0) and a second display at (0, 0), the second ends up at (-1920,
  // 0).
  LONG dx = g_displays[0].bounds.left, dy = g_displays[0].bounds.top;
  g_origin = {dx, dy};
  for (Display& d : g_displays) {
    d.bounds = {d.bounds.left - dx, d.bounds.top - dy, d.bounds.right - dx, d.bounds.bottom - dy};
    d.work = {d.work.left - dx, d.work.top - dy, d.work.right - dx, d.work.bottom - dy};
  }
}

// The other functions reach the list through here, and the first call fills it. ReadHeadless is
// also the fallback when SDL video does not start or yields no display, so callers may use index 0
// without a check. The reference is to the shared list, which ResetDisplaysForTesting empties.
const std::vector<Display>& Displays() {
  if (!g_displaysRead) {
    g_displaysRead = true;
    g_displays.clear();
    if (!platform::IsHeadless() && platform::InitSdlVideo()) ReadSdl();
    if (g_displays.empty()) ReadHeadless();
    PutPrimaryAtOrigin();
  }
  return g_displays;
}

std::string DeviceName(size_t index) { return "\\\\.\\DISPLAY" + std::to_string(index + 1); }

// The display of a device name ("\\.\DISPLAYn", any case); null is the primary one.
int DisplayIndexOf(LPCSTR device) {
  const auto& displays = Displays();
  if (device == nullptr) return 0;
  for (size_t i = 0; i < displays.size(); ++i)
    if (strcasecmp(device, DeviceName(i).c_str()) == 0) return static_cast<int>(i);
  // Callers must test for -1 before they index the list.
  return -1;
}

HMONITOR MonitorHandle(size_t index) { return reinterpret_cast<HMONITOR>(kMonitorBase + index + 1); }

// Recovers the index by range alone and never dereferences the handle. With two displays,
// 0x4D000001 and 0x4D000002 give 0 and 1; other values, null included, give -1.
int MonitorIndex(HMONITOR monitor) {
  uintptr_t value = reinterpret_cast<uintptr_t>(monitor);
  if (value <= kMonitorBase || value > kMonitorBase + Displays().size()) return -1;
  return static_cast<int>(value - kMonitorBase - 1);
}

// The shared area in square pixels, 0 when the rectangles only touch. Both spans are tested
// because two negative ones would multiply to a positive area.
long long Overlap(const RECT& a, const RECT& b) {
  long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
  long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// The squared gap between two rectangles; an axis on which they overlap adds 0. The point (2000,
// 100) against a 1024x768 display at the origin gives dx 976 and dy 0, so 952576. Squares order
// the same way as distances, so no root is needed.
long long DistanceSquared(const RECT& a, const RECT& b) {
  long long dx = std::max<long long>({0, b.left - a.right, a.left - b.right});
  long long dy = std::max<long long>({0, b.top - a.bottom, a.top - b.bottom});
  return dx * dx + dy * dy;
}

void CopyText(char* destination, size_t capacity, const std::string& text) {
  std::snprintf(destination, capacity, "%s", text.c_str());
}

}  // namespace

POINT platform::win32::DesktopOrigin() {
  // Called for its side effect: g_origin is computed when the list is read.
  Displays();
  return g_origin;
}

// Accepts entries such as 1024x768+0+0,1280x1024-1280+0. The result is all or nothing: one bad
// entry empties the list and returns false. error may be null, displays may not.
bool platform::ParseDisplayList(const char* text, std::vector<DisplayGeometry>* displays, std::string* error) {
  displays->clear();
  auto fail = [&](const std::string& why) {
    displays->clear();
    if (error != nullptr) *error = why;
    return false;
  };
  if (text == nullptr || *text == '\0') return fail("empty list");
  const char* p = text;
  for (;;) {
    DisplayGeometry g{};
    const char* start = p;
    if (!ParseNumber(p, &g.width, false) || *p++ != 'x' || !ParseNumber(p, &g.height, false) ||
        (*p != '+' && *p != '-') || !ParseNumber(p, &g.x, true) || (*p != '+' && *p != '-') ||
        !ParseNumber(p, &g.y, true))
      return fail("entry " + std::to_string(displays->size() + 1) + " (\"" + std::string(start) +
                  "\") is not WxH+X+Y");
    if (g.width < 1 || g.width > 16384 || g.height < 1 || g.height > 16384)
      return fail("a display size outside 1..16384");
    // Tested before adding, so the sixteenth entry is accepted and a seventeenth fails the whole
    // list.
    if (displays->size() == kMaxDisplays) return fail("more than 16 displays");
    displays->push_back(g);
    if (*p == '\0') return true;
    // After a comma the loop demands another full entry, so a trailing comma is an error.
    if (*p++ != ',') return fail("entries are separated by commas");
  }
}

// The next call of Displays reads SDL or the environment again and recomputes g_origin.
void platform::ResetDisplaysForTesting() {
  g_displaysRead = false;
  g_displays.clear();
}

// Works on two levels: a null device lists the adapters by index, and an adapter's name lists its
// monitor. Callers raise the index until they get FALSE.
BOOL EnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA out, DWORD) {
  if (out == nullptr || out->cb < sizeof(DISPLAY_DEVICEA)) return FALSE;
  const auto& displays = Displays();
  // The caller's size field has to survive the memset, so it is saved and put back.
  DWORD cb = out->cb;
  std::memset(out, 0, sizeof(DISPLAY_DEVICEA));
  out->cb = cb;
  if (device == nullptr) {
    if (index >= displays.size()) return FALSE;
    CopyText(out->DeviceName, sizeof out->DeviceName, DeviceName(index));
    CopyText(out->DeviceString, sizeof out->DeviceString, kAdapterDescription);
    out->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (index == 0 ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0u);
    return TRUE;
  }
  // The monitors of an adapter: one each.
  int display = DisplayIndexOf(device);
  if (display < 0 || index != 0) return FALSE;
  CopyText(out->DeviceName, sizeof out->DeviceName, DeviceName(static_cast<size_t>(display)) + "\\Monitor0");
  CopyText(out->DeviceString, sizeof out->DeviceString, displays[static_cast<size_t>(display)].monitorName);
  out->StateFlags = 0x1u | 0x2u;  // active and attached
  return TRUE;
}

BOOL EnumDisplaySettingsA(LPCSTR device, DWORD modeIndex, LPDEVMODEA mode) {
  if (mode == nullptr) return FALSE;
  int index = DisplayIndexOf(device);
  if (index < 0) return FALSE;
  const Display& d = Displays()[static_cast<size_t>(index)];
  DisplayMode m{};
  // No separate stored setting is kept, so both special indexes answer with the current mode.
  if (modeIndex == ENUM_CURRENT_SETTINGS || modeIndex == ENUM_REGISTRY_SETTINGS) m = d.current;
  else if (modeIndex < d.modes.size()) m = d.modes[modeIndex];
  else return FALSE;
  std::memset(mode, 0, sizeof(DEVMODEA));
  mode->dmSize = sizeof(DEVMODEA);
  std::snprintf(reinterpret_cast<char*>(mode->dmDeviceName), sizeof mode->dmDeviceName, "%s", kAdapterDescription);
  mode->dmFields = DM_POSITION | DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  // The position belongs to the display, so it is the same whichever mode was asked for.
  mode->dmPosition = {d.bounds.left, d.bounds.top};
  mode->dmBitsPerPel = static_cast<DWORD>(m.bits);
  mode->dmPelsWidth = static_cast<DWORD>(m.width);
  mode->dmPelsHeight = static_cast<DWORD>(m.height);
  mode->dmDisplayFrequency = static_cast<DWORD>(m.refresh);
  return TRUE;
}

// Tries the largest overlap first, then containment for a rectangle without size, and only then
// lets flags decide.
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
  if (rect == nullptr) return nullptr;
  const auto& displays = Displays();
  long long best = 0;
  int bestIndex = -1;
  for (size_t i = 0; i < displays.size(); ++i) {
    long long overlap = Overlap(*rect, displays[i].bounds);
    // Only a strictly larger area replaces the best, so on a tie the lower index wins.
    if (overlap > best) best = overlap, bestIndex = static_cast<int>(i);
  }
  // An empty rectangle lies on the display that contains its corner.
  if (bestIndex < 0 && rect->left == rect->right && rect->top == rect->bottom) {
    // Left and top edges are inside, right and bottom are not: with displays at 0..1024 and
    // 1024..2048, x = 1024 belongs to the second.
    for (size_t i = 0; i < displays.size(); ++i) {
      const RECT& b = displays[i].bounds;
      if (rect->left >= b.left && rect->left < b.right && rect->top >= b.top && rect->top < b.bottom)
        bestIndex = static_cast<int>(i);
    }
  }
  if (bestIndex >= 0) return MonitorHandle(static_cast<size_t>(bestIndex));
  if (flags == MONITOR_DEFAULTTOPRIMARY) return MonitorHandle(0);
  if (flags == MONITOR_DEFAULTTONEAREST) {
    size_t nearest = 0;
    for (size_t i = 1; i < displays.size(); ++i)
      if (DistanceSquared(*rect, displays[i].bounds) < DistanceSquared(*rect, displays[nearest].bounds)) nearest = i;
    return MonitorHandle(nearest);
  }
  return nullptr;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  // A rectangle without size has no overlap with anything, so the containment test in
  // MonitorFromRect decides.
  RECT r{point.x, point.y, point.x, point.y};
  return MonitorFromRect(&r, flags);
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
  RECT r{};
  // Without a window rectangle there is nothing to measure from, so the nearest display is taken
  // to be the primary too.
  if (!GetWindowRect(window, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
  return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
  int index = MonitorIndex(monitor);
  if (index < 0 || info == nullptr || info->cbSize < sizeof(MONITORINFO)) return FALSE;
  const Display& d = Displays()[static_cast<size_t>(index)];
  info->rcMonitor = d.bounds;
  info->rcWork = d.work;
  info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0u;
  // cbSize tells which structure the caller passed. The device name lies past the end of a plain
  // MONITORINFO and must not be written there.
  if (info->cbSize >= sizeof(MONITORINFOEXA)) {
    auto* extended = reinterpret_cast<MONITORINFOEXA*>(info);
    CopyText(extended->szDevice, sizeof extended->szDevice, DeviceName(static_cast<size_t>(index)));
  }
  return TRUE;
}

BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC procedure, LPARAM data) {
  if (procedure == nullptr) return FALSE;
  if (dc != nullptr) FIXME("win32", "monitors of a device context: all are listed");
  const auto& displays = Displays();
  for (size_t i = 0; i < displays.size(); ++i) {
    // The callback gets a pointer to a copy, so it cannot change the stored bounds.
    RECT r = displays[i].bounds;
    // An empty clip rectangle overlaps nothing, so no display is listed for it.
    if (clip != nullptr && Overlap(r, *clip) == 0) continue;
    if (!procedure(MonitorHandle(i), dc, &r, data)) break;
  }
  return TRUE;
}

int GetSystemMetrics(int index) {
  const auto& displays = Displays();
  const RECT& primary = displays[0].bounds;
  // Grows to enclose all displays. A 1024x768 primary with a 1280x1024 display at (-1280, 0) gives
  // left -1280, width 2304 and height 1024.
  RECT all = primary;
  for (const Display& d : displays) {
    all.left = std::min(all.left, d.bounds.left);
    all.top = std::min(all.top, d.bounds.top);
    all.right = std::max(all.right, d.bounds.right);
    all.bottom = std::max(all.bottom, d.bounds.bottom);
  }
  switch (index) {
    case SM_CXSCREEN: return primary.right - primary.left;
    case SM_CYSCREEN: return primary.bottom - primary.top;
    case SM_CXFULLSCREEN: return displays[0].work.right - displays[0].work.left;
    // The work area less the caption height that SM_CYCAPTION reports.
    case SM_CYFULLSCREEN: return displays[0].work.bottom - displays[0].work.top - 19;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME: return 3;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_MOUSEPRESENT: return 1;
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    case SM_CMONITORS: return static_cast<int>(displays.size());
    case SM_SAMEDISPLAYFORMAT: return 1;
    default: FIXME("win32", "metric %d", index); return 0;
  }
}
