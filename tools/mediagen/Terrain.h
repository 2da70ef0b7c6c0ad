// The terrain, "Data/Land.eld": the valley's heights sampled onto the grid, with each point's
// texture layer chosen by height, slope and place.
#pragma once

#include <string>
#include <vector>

#include "LandFile.h"
#include "Village.h"

namespace mediagen {

// The named layers in file order (layer 1 first); each is a picture under "Texture/Terra/".
enum TerrainLayer { kBlack = 0, kSand, kMeadow, kForestFloor, kRock, kMud, kHeath, kEarth, kLayerCount };
const std::vector<std::string>& TerrainLayerNames();

// The grid: design heights, the village's building pads flattened, layers painted.
scenefiles::Land BuildLand(const Village& village);

}  // namespace mediagen
