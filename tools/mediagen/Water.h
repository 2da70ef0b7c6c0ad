// The water's bump map "wave_bumpDOT3.tga": 256 x 256, seamless, a normal map of wind ripples with
// the normal's x and y in red and green (128 flat) and its z in blue. The scene stretches one
// tile over the whole width of the lake (1200 units) and a third of its length.
#pragma once

#include "Canvas.h"

namespace mediagen {

constexpr int kBumpTextureSize = 256;

Canvas DrawWaterBump();

}  // namespace mediagen
