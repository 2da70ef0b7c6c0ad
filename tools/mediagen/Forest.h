// The billboard trees, "Data/Billboard.ebl": forest on the eastern slopes and the western hills,
// willows and birches along the shores, single oaks and lindens round the village. No tree stands
// in the water, on bare rock, against a building or in the way of a camera track.
#pragma once

#include <vector>

#include "BillboardFile.h"
#include "LandFile.h"
#include "TrackFile.h"
#include "Village.h"

namespace mediagen {

std::vector<scenefiles::Tree> PlantTrees(const scenefiles::Land& land, const Village& village,
                                         const std::vector<scenefiles::Track>& tracks);

// The anchor height of a tree of `size` whose trunk stands on `ground`: the anchor lies 1.5
// sizes above the quad's bottom edge, and the foot of the trunk a little above that edge.
float TreeAnchorHeight(float ground, float size);

}  // namespace mediagen
