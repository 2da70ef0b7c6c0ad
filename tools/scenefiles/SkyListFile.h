// "Data/SkyBox.esb": the sky list, six face pictures per sky, each named by its full archive path.
// Face order: 0 the face at z = +1000, 1 at z = -1000, 2 at x = -1000, 3 at x = +1000, 4 the top,
// 5 the bottom.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Vec3.h"

namespace scenefiles {

using SkyFaces = std::array<std::string, 6>;

constexpr size_t kMaxSkyNameLength = 127;

std::vector<uint8_t> WriteSkyList(const std::vector<SkyFaces>& skies);
bool ReadSkyList(const std::vector<uint8_t>& bytes, std::vector<SkyFaces>* skies, std::string* error);

// The sky box the scene draws round the camera: x and z from -1000 to 1000, y from -750 to 750,
// each face showing its picture from texture coordinate 0.0025 to 0.9975.
struct SkyTexel {
  int face = 0;      // in the list's order
  float u = 0, v = 0;  // texture coordinates on that face's picture
};
// Where a direction (any length but zero) leaves the box.
SkyTexel SkyTexelAt(Vec3 direction);
// The unit direction a texture coordinate of a face shows from the box's centre.
Vec3 SkyDirectionAt(int face, float u, float v);

}  // namespace scenefiles
