// "Data/Billboard.ebl": the billboard trees. Each tree is a camera-facing quad 2 size wide,
// reaching 1.5 size below its anchor and 0.5 size above it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scenefiles {

struct Tree {
  static constexpr int kTypes = 10;  // types 0..9 are drawn, each from its own texture

  float x = 0, y = 0, z = 0;  // anchor, world units
  float size = 0;
  int32_t type = 0;
};

constexpr int kMaxTrees = 1000;

std::vector<uint8_t> WriteBillboards(const std::vector<Tree>& trees);
// At most 1000 trees, types 0..9, positive sizes, nothing after the records.
bool ReadBillboards(const std::vector<uint8_t>& bytes, std::vector<Tree>* trees, std::string* error);

}  // namespace scenefiles
