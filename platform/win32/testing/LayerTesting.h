// Hooks of the Win32 layer for its tests (and for tools that inspect it headless). Only the
// layer and the tests see this header (platform_win32_testing).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EmbeddedResources.h"

namespace platform {

// Points the layer at a resource table of the test's own; null restores the program's table.
void SetEmbeddedResourceTableForTesting(const EmbeddedResourceTable* table);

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
