// The village's models, "Models\<name>.emd": the church with its belfry, three kinds of house, a
// shed, the jetty, a length of fence and two boulders. All static (no bones), built from simple
// solids with the textures of BuildingTextures.h.
//
// Model frame: world units, y up with y = 0 on the ground (the jetty's on the lake bed), the long
// side along x; each model stands centred on its footprint (Village.h) except the church, whose
// origin is its tower's centre. The map places a model by the centre of its box.
#pragma once

#include <string>

#include "EmdWriter.h"
#include "Village.h"

namespace mediagen {

struct VillageModel {
  modelwriter::EmdFile file;
  modelwriter::Vec3 boxMin, boxMax;  // the bind-pose box, model units
};

VillageModel BuildVillageModel(Building kind);
// "church.emd", "cottage.emd", ... as the map names them.
std::string VillageModelName(Building kind);
// Where the bell hangs in the church model: the middle of its belfry.
modelwriter::Vec3 ChurchBelfry();

// The box of a built mesh.
void ModelBox(const modelwriter::EmdFile& file, modelwriter::Vec3* boxMin, modelwriter::Vec3* boxMax);

}  // namespace mediagen
