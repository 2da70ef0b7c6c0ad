// The sphere map "spheremap2.bmp": 256 x 256, the valley's surroundings as a mirror ball sees them
// (sky above, the far shore and the water below), kept dim because the scene adds it over a
// model's own colour.
#pragma once

#include "Canvas.h"

namespace mediagen {

constexpr int kSphereMapSize = 256;

Canvas DrawSphereMap();

}  // namespace mediagen
