// Procedural pictures that stand in for the loading screen, dialog pictures and icon until
// those are authored. All deterministic.
#pragma once

#include <cstdint>
#include <vector>

#include "Canvas.h"

namespace mediagen {

// A valley at dusk: sky gradient, sun with glow, layered hills and water. Any size.
Canvas DrawLandscape(int width, int height);
// The loading screen's corner box: a translucent rounded panel with a bar (256 x 128).
Canvas DrawLoadingPanel();
// One white pixel with alpha 0.
Canvas DrawInvisiblePixel();
// The program's icon: a sun over a hill on a transparent ground (32 x 32).
Canvas DrawIcon();

}  // namespace mediagen
