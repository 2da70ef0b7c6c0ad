// The scene map, "Data/Map.emp": the village's buildings, fences, jetty and rocks standing on the
// ground, and the birds: four flocks riding their loops (instances 54, 63, 72 and 77, one of each
// flock, carry the ambient sounds) and two birds the camera watches on their rides.
#pragma once

#include <vector>

#include "LandFile.h"
#include "MapFile.h"
#include "TrackFile.h"
#include "Village.h"

namespace mediagen {

// The model files of the map, in slot order: "Models\" + mesh, with its animation or "none".
enum MapModelSlot { kChurchModel, kCottageModel, kLongHouseModel, kBarnModel, kShedModel, kJettyModel,
                    kFenceModel, kRockLargeModel, kRockSmallModel, kBirdModel, kMapModelCount };
const std::vector<scenefiles::MapModel>& MapModels();

// Instance numbers of the birds whose positions the four ambient sounds follow.
constexpr int kSoundBirds[4] = {54, 63, 72, 77};
// A gull's height with its wings level: its box is 1.9 across, 1.1 long and 0.19 high, so a size
// of 3 spreads its wings 30 units.
constexpr float kBirdSize = 3;

scenefiles::SceneMapData LayOutMap(const scenefiles::Land& land, const Village& village,
                                   const std::vector<scenefiles::Track>& tracks);

}  // namespace mediagen
