// "Data/SkyBox.esb": the sky list, six face pictures per sky, each named by its full archive path.
// Face order: 0 the face at z = +1000, 1 at z = -1000, 2 at x = -1000, 3 at x = +1000, 4 the top,
// 5 the bottom.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace scenefiles {

using SkyFaces = std::array<std::string, 6>;

constexpr size_t kMaxSkyNameLength = 127;

std::vector<uint8_t> WriteSkyList(const std::vector<SkyFaces>& skies);
bool ReadSkyList(const std::vector<uint8_t>& bytes, std::vector<SkyFaces>* skies, std::string* error);

}  // namespace scenefiles
