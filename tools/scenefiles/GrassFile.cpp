/*
 * Converts blade counts between the row-major grid in memory and the column-by-column file, whose
 * byte count must match the grid size the caller passes in.
 */
#include "GrassFile.h"

#include "ByteIo.h"

namespace scenefiles {

std::vector<uint8_t> WriteGrass(const GrassCounts& grass) {
  ByteWriter out;
  for (int c = 0; c < grass.width; ++c)
    for (int r = 0; r < grass.height; ++r) out.I32(grass.At(c, r));
  return out.Take();
}

bool ReadGrass(const std::vector<uint8_t>& bytes, int32_t width, int32_t height, GrassCounts* grass,
               std::string* error) {
  ByteReader in(bytes);
  grass->width = width;
  grass->height = height;
  grass->counts.assign(size_t(width) * size_t(height), 0);
  if (bytes.size() != grass->counts.size() * 4) in.Fail("size does not match the terrain's grid");
  for (int c = 0; in.Ok() && c < width; ++c)
    for (int r = 0; in.Ok() && r < height; ++r) {
      // At() does the transposing: in a grid 3 wide and 2 high, the second value read is point (0,
      // 1) and lands at index 3.
      grass->At(c, r) = in.I32();
      if (grass->At(c, r) < 0) in.Fail("a negative count");
    }
  in.ExpectEnd();
  if (!in.Ok()) *error = "grass.egr: " + in.Error();
  return in.Ok();
}

}  // namespace scenefiles
