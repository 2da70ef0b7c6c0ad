// The grass: blade counts per grid point, "Data/grass.egr", and the tuft picture "grass5.tga".
//
// The saver scatters each point's tufts up to 0.75 cells (37.5 units) around it at random, so a
// point gets tufts only when that whole disc is meadow: clear of the water, the buildings and the
// camera's low flights. A tuft stands about 34 units tall.
#pragma once

#include <vector>

#include "Canvas.h"
#include "GrassFile.h"
#include "LandFile.h"
#include "TrackFile.h"
#include "Village.h"

namespace mediagen {

scenefiles::GrassCounts CountGrass(const scenefiles::Land& land, const Village& village,
                                   const std::vector<scenefiles::Track>& tracks);

// 128 x 128 with alpha: blades rising from a dense foot (the bottom rows, v = 1) to thin tips.
Canvas DrawGrassTuft();

}  // namespace mediagen
