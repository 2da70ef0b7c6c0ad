// Procedural pictures and sounds that stand in for the loading screen, dialog pictures, icon
// and sounds until those are authored. All deterministic.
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

// Sounds, 16-bit mono samples at `sampleRate`.
std::vector<int16_t> BellSound(uint32_t sampleRate);      // a struck bell, about 1.5 s
std::vector<int16_t> MusicLoop(uint32_t sampleRate);      // a soft chord, loops cleanly
std::vector<int16_t> WaterNoise(uint32_t sampleRate);     // filtered noise, loops
std::vector<int16_t> BirdChirps(uint32_t sampleRate);     // a few short chirps

}  // namespace mediagen
