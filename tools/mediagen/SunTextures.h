// The sun's sprites: "corona.tga" (the glow, tinted gold by the scene), "coronacircle.tga" and
// "coronaringa.tga" (the lens flare's discs and rings). White light in RGB, the shape in alpha;
// all 128 x 128, drawn additively, and fading to nothing before their edges.
#pragma once

#include "Canvas.h"

namespace mediagen {

constexpr int kSunTextureSize = 128;

Canvas DrawCorona();
Canvas DrawFlareCircle();
Canvas DrawFlareRing();

}  // namespace mediagen
