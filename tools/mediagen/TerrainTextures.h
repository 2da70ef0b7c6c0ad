// The terrain's layer pictures under "Texture/Terra/": seamless 512 x 512 ground textures, each
// repeating every three grid cells (150 units), and the black layer "Black.bmp".
#pragma once

#include "Canvas.h"
#include "Terrain.h"

namespace mediagen {

constexpr int kTerrainTextureSize = 512;

// The picture of a named layer (kSand .. kEarth), tiling without a seam.
Canvas DrawTerrainLayer(TerrainLayer layer);
// Layer 0: black, drawn under the blended layers.
Canvas DrawBlackLayer();

}  // namespace mediagen
