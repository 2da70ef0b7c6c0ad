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
constexpr float kBirdSize = 9;  // height of a bird with its wings level, world units

scenefiles::SceneMapData LayOutMap(const scenefiles::Land& land, const Village& village,
                                   const std::vector<scenefiles::Track>& tracks);

}  // namespace mediagen
