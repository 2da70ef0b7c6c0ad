// The village's model textures under "texture/": 256 x 256 JPEGs that tile, lit by the scene
// (so painted at the brightness they should show in the sun).
//
//   plaster.jpg  warm lime-washed walls          stone.jpg   coursed grey-brown masonry
//   tiles.jpg    red clay roof tiles, rows along u   slate.jpg   dark slates, rows along u
//   timber.jpg   weathered planks, grain along v  window.jpg  one window: frame, bars, panes
//   door.jpg     one plank door in its frame      boulder.jpg lichened rock for the boulders
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"

namespace mediagen {

// Every texture of the village's models with its file name.
std::vector<std::pair<std::string, Canvas>> DrawBuildingTextures();

}  // namespace mediagen
