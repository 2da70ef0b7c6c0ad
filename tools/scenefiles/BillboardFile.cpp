/*
 * Writes and reads the tree list as a count followed by five 4-byte fields per tree. Reading stops
 * at the first failure, and the list is meaningful only when the result is true, since earlier
 * trees and the failing one stay in it.
 */
#include "BillboardFile.h"

#include "ByteIo.h"

namespace scenefiles {

std::vector<uint8_t> WriteBillboards(const std::vector<Tree>& trees) {
  ByteWriter out;
  out.I32(int32_t(trees.size()));
  for (const Tree& tree : trees) {
    out.F32(tree.x);
    out.F32(tree.y);
    out.F32(tree.z);
    out.F32(tree.size);
    out.I32(tree.type);
  }
  return out.Take();
}

bool ReadBillboards(const std::vector<uint8_t>& bytes, std::vector<Tree>* trees, std::string* error) {
  ByteReader in(bytes);
  trees->clear();
  const int32_t count = in.I32();
  // The count is tested before the loop, so a negative or huge one never drives it.
  if (in.Ok() && (count < 0 || count > kMaxTrees)) in.Fail("tree count " + std::to_string(count));
  for (int32_t i = 0; in.Ok() && i < count; ++i) {
    Tree tree;
    tree.x = in.F32();
    tree.y = in.F32();
    tree.z = in.F32();
    tree.size = in.F32();
    tree.type = in.I32();
    if (in.Ok() && (tree.type < 0 || tree.type >= Tree::kTypes)) in.Fail("tree type " + std::to_string(tree.type));
    // Written as a negation so that NaN, which fails every comparison, is rejected too.
    if (in.Ok() && !(tree.size > 0)) in.Fail("tree size not positive");
    trees->push_back(tree);
  }
  in.ExpectEnd();
  if (!in.Ok()) *error = "Billboard.ebl: " + in.Error();
  return in.Ok();
}

}  // namespace scenefiles
