// The builders behind VillageModels.h, one file per kind: Buildings.cpp (church and houses),
// Woodwork.cpp (jetty and fence), Rocks.cpp (boulders).
#pragma once

#include <initializer_list>
#include <vector>

#include "EmdWriter.h"
#include "VillageModels.h"

namespace mediagen {

modelwriter::EmdFile BuildBuilding(Building kind);  // church, cottage, long house, barn, shed
modelwriter::EmdFile BuildJetty();
modelwriter::EmdFile BuildFence();
modelwriter::EmdFile BuildRock(bool large);

// One plain material per texture, in order: the faces' material indices.
std::vector<modelwriter::Material> Materials(std::initializer_list<const char*> textures);

}  // namespace mediagen
