// Hooks of the Win32 layer for its tests (and for tools that inspect it headless).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DisplayGeometry {
  int width;
  int height;
  int x;
  int y;
};

// Parses FENMARROW_DISPLAYS: "WxH+X+Y" entries separated by commas (offsets may be negative,
// "+-1920" or "-1920"). False, with the reason in *error, for anything else, an empty list,
// sizes outside 1..16384 or more than 16 displays.
bool ParseDisplayList(const char* text, std::vector<DisplayGeometry>* displays, std::string* error);

// Forgets the displays read so far, so the next call reads FENMARROW_DISPLAYS (or SDL) again.
void ResetDisplaysForTesting();

// What GDI has painted into a window without an SDL window of its own (a preview child):
// 0x00RRGGBB, width x height, top row first. False for other windows.
bool ReadWindowPixels(HWND window, int* width, int* height, std::vector<uint32_t>* pixels);

}  // namespace platform
