/*
 * Turns a building kind into a finished static model and its file name. A switch picks the
 * builder, the builder fills the meshes and takes its material list from the shared helper here,
 * and the box is then measured from the resulting points.
 */
#include "VillageModels.h"

#include <algorithm>

#include "VillageModelParts.h"

namespace mediagen {

// Faces refer to these entries by position, so reordering a builder's list retextures its faces.
std::vector<modelwriter::Material> Materials(std::initializer_list<const char*> textures) {
  std::vector<modelwriter::Material> materials;
  for (const char* t : textures) {
    modelwriter::Material m;
    m.texture0 = t;
    materials.push_back(m);
  }
  return materials;
}

void ModelBox(const modelwriter::EmdFile& file, modelwriter::Vec3* boxMin, modelwriter::Vec3* boxMax) {
  // The first point seeds both corners, so heights 3 and 9 give a box of 3 to 9, not 0 to 9. With
  // no points at all, the outputs stay untouched.
  bool first = true;
  for (const modelwriter::Mesh& mesh : file.meshes)
    for (const modelwriter::Point& p : mesh.points) {
      if (first) *boxMin = *boxMax = p.position, first = false;
      *boxMin = {std::min(boxMin->x, p.position.x), std::min(boxMin->y, p.position.y), std::min(boxMin->z, p.position.z)};
      *boxMax = {std::max(boxMax->x, p.position.x), std::max(boxMax->y, p.position.y), std::max(boxMax->z, p.position.z)};
    }
}

VillageModel BuildVillageModel(Building kind) {
  VillageModel model;
  switch (kind) {
    case Building::kJetty: model.file = BuildJetty(); break;
    case Building::kFence: model.file = BuildFence(); break;
    case Building::kRockLarge: model.file = BuildRock(true); break;
    case Building::kRockSmall: model.file = BuildRock(false); break;
    default: model.file = BuildBuilding(kind); break;
  }
  ModelBox(model.file, &model.boxMin, &model.boxMax);
  return model;
}

std::string VillageModelName(Building kind) {
  switch (kind) {
    case Building::kChurch: return "church.emd";
    case Building::kCottage: return "cottage.emd";
    case Building::kLongHouse: return "longhouse.emd";
    case Building::kBarn: return "barn.emd";
    case Building::kShed: return "shed.emd";
    case Building::kJetty: return "jetty.emd";
    case Building::kFence: return "fence.emd";
    case Building::kRockLarge: return "rock_large.emd";
    case Building::kRockSmall: return "rock_small.emd";
  }
  // Reached only by a kind without a case; BuildVillageModel would send that same kind to
  // BuildBuilding.
  return "";
}

}  // namespace mediagen
