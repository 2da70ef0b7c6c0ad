// "Data/grass.egr": blade counts per terrain grid point. The file has no header; its W and H are
// the terrain's, and it lists the counts column by column (c outer, r inner), unlike the terrain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scenefiles {

struct GrassCounts {
  int32_t width = 0, height = 0;  // the terrain's W and H
  std::vector<int32_t> counts;    // row-major like the terrain: point (c, r) at r * W + c

  int32_t& At(int c, int r) { return counts[size_t(r) * size_t(width) + size_t(c)]; }
  int32_t At(int c, int r) const { return counts[size_t(r) * size_t(width) + size_t(c)]; }
};

std::vector<uint8_t> WriteGrass(const GrassCounts& grass);
// Reads the counts of a W x H terrain; the file must hold exactly 4 W H bytes of counts >= 0.
bool ReadGrass(const std::vector<uint8_t>& bytes, int32_t width, int32_t height, GrassCounts* grass,
               std::string* error);

}  // namespace scenefiles
