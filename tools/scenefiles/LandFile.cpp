/*
 * Packs and parses the terrain grid, computes ground heights from it and counts the triangles of
 * each texture layer. The reader keeps its first error and yields zeros from then on, so a failure
 * anywhere surfaces in the final Ok(). The height functions and the counter index neighbouring
 * points and layers unchecked, so a Land built in memory has to meet the limits ReadLand enforces:
 * a grid of at least 2 x 2, and layer indices within the list.
 */
#include "LandFile.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ByteIo.h"

namespace scenefiles {

std::vector<uint8_t> WriteLand(const Land& land) {
  ByteWriter out;
  out.I32(int32_t(land.layerNames.size()));
  for (const std::string& name : land.layerNames) out.CString(name);
  out.F32(land.extentX);
  out.F32(land.extentZ);
  out.I32(land.width);
  out.I32(land.height);
  for (const LandPoint& p : land.points) {
    out.I32(p.layer);
    out.F32(p.x);
    out.F32(p.y);
    out.F32(p.z);
  }
  return out.Take();
}

bool ReadLand(const std::vector<uint8_t>& bytes, Land* land, std::string* error) {
  ByteReader in(bytes);
  *land = Land();
  const int32_t named = in.I32();
  // The black layer takes one of the 50 places without being stored, so 49 names are the most a
  // file can hold.
  if (in.Ok() && (named < 0 || named > Land::kMaxLayers - 1)) in.Fail("layer count " + std::to_string(named));
  for (int32_t i = 0; in.Ok() && i < named; ++i) land->layerNames.push_back(in.CString(Land::kMaxNameLength));
  land->extentX = in.F32();
  land->extentZ = in.F32();
  land->width = in.I32();
  land->height = in.I32();
  if (in.Ok() && (land->width < 2 || land->height < 2)) in.Fail("grid smaller than 2 x 2");
  // Written as a negated "greater than" so that a NaN extent fails too; a plain "<= 0" test would
  // let it pass.
  if (in.Ok() && !(land->extentX > 0 && land->extentZ > 0)) in.Fail("extent not positive");
  if (in.Ok() && uint64_t(land->width) * uint64_t(land->height) * 16 != in.Remaining())
    in.Fail("point records do not fill the file");
  if (in.Ok()) land->points.resize(size_t(land->width) * size_t(land->height));
  for (LandPoint& p : land->points) {
    p.layer = in.I32();
    p.x = in.F32();
    p.y = in.F32();
    p.z = in.F32();
    // An index equal to the name count is valid because 0 is the unstored black layer: with 2
    // names, 0, 1 and 2 pass.
    if (in.Ok() && (p.layer < 0 || p.layer > named)) in.Fail("layer index " + std::to_string(p.layer));
  }
  in.ExpectEnd();
  if (!in.Ok()) *error = "Land.eld: " + in.Error();
  return in.Ok();
}

namespace {

struct V3 {
  float x, y, z;
};

// Each row is one point. Float sums depend on their order, so regrouping the terms can change the
// result's last bits.
float Det3(const std::array<V3, 3>& m) {
  // The terms in the order the saver's determinant sums them.
  float d = 0;
  d += m[0].x * m[1].y * m[2].z;
  d += m[0].y * m[1].z * m[2].x;
  d += m[0].z * m[1].x * m[2].y;
  d -= m[0].z * m[1].y * m[2].x;
  d -= m[0].x * m[1].z * m[2].y;
  d -= m[0].y * m[1].x * m[2].z;
  return d;
}

V3 Position(const Land& land, int c, int r) {
  const LandPoint& p = land.At(c, r);
  return {p.x, p.y, p.z};
}

}  // namespace

float QueryHeight(const Land& land, float x, float z) {
  const float cellX = land.CellX(), cellZ = land.CellZ();
  const int c = std::clamp(int((land.extentX / 2 + x) / cellX), 0, land.width - 2);
  const int r = std::clamp(int((land.extentZ / 2 - z) / cellZ), 0, land.height - 2);
  const float xc = -land.extentX / 2 + float(c) * cellX, zc = land.extentZ / 2 - float(r) * cellZ;
  std::array<V3, 3> m;
  // Compares the distance from the cell's corner along +x with that along -z, in world units. At 3
  // along x and 5 along -z, the triangle holding (c, r + 1) is taken.
  if ((xc - x) + zc > z)
    m = {Position(land, c, r), Position(land, c, r + 1), Position(land, c + 1, r + 1)};
  else
    m = {Position(land, c, r), Position(land, c + 1, r), Position(land, c + 1, r + 1)};
  const float d = Det3(m);
  // A determinant near zero means that the plane passes close to the origin or the corners are
  // nearly in line, so the division below would be unusable; the corner's own height stands in.
  if (d > -0.0001 && d < 0.0001) return m[0].y;
  std::array<V3, 3> mx = m, my = m, mz = m;
  // Cramer's rule for the plane a x + b y + e z = 1 through the three corners: each unknown's
  // column is replaced by ones, and the plane is then solved for y.
  for (int i = 0; i < 3; ++i) mx[size_t(i)].x = my[size_t(i)].y = mz[size_t(i)].z = 1;
  const float a = Det3(mx) / d, b = Det3(my) / d, e = Det3(mz) / d;
  return (1 - a * x - e * z) / b;
}

float MeshHeight(const Land& land, float x, float z) {
  // Cell coordinates: fx along the columns, fz along the rows (row 0 at +z).
  const float fx = std::clamp((x + land.extentX / 2) / land.CellX(), 0.0f, float(land.width - 1));
  const float fz = std::clamp((land.extentZ / 2 - z) / land.CellZ(), 0.0f, float(land.height - 1));
  // On the far edge the last cell is used with a share of 1: with 5 columns, fx = 4 gives c = 3
  // and s = 1, so c + 1 stays inside the grid.
  const int c = std::min(int(fx), land.width - 2), r = std::min(int(fz), land.height - 2);
  const float s = fx - float(c), t = fz - float(r);  // 0..1 inside the cell
  const float h00 = land.At(c, r).y, h10 = land.At(c + 1, r).y;
  const float h01 = land.At(c, r + 1).y, h11 = land.At(c + 1, r + 1).y;
  // This parity has to agree with the split in CountLayerTriangles. In an even cell, s = 0.75 and
  // t = 0.25 weigh h00 by 0.25, h10 by 0.5 and h11 by 0.25.
  if ((c + r) % 2 == 0) {
    // Main diagonal from (c, r) to (c + 1, r + 1).
    return s >= t ? h00 + s * (h10 - h00) + t * (h11 - h10) : h00 + t * (h01 - h00) + s * (h11 - h01);
  }
  // Cross diagonal from (c, r + 1) to (c + 1, r).
  return s + t <= 1 ? h00 + s * (h10 - h00) + t * (h01 - h00)
                    : h11 + (1 - s) * (h01 - h11) + (1 - t) * (h10 - h11);
}

std::vector<LayerTriangles> CountLayerTriangles(const Land& land) {
  std::vector<LayerTriangles> counts(land.layerNames.size() + 1);
  // One triangle's corners and its reference corner, as the mesh builder lists them.
  auto add = [&](std::array<int, 3> layers, int reference) {
    const int ref = layers[size_t(reference)];
    if (layers[0] == ref && layers[1] == ref && layers[2] == ref) {
      ++counts[size_t(ref)].opaque;
      return;
    }
    // Counted per differing corner, not per distinct layer: layers {2, 3, 3} with reference 0 add
    // one blended triangle to layer 2, two to layer 3 and one opaque to layer 0.
    ++counts[size_t(ref)].blended;
    ++counts[0].opaque;  // the black base
    for (int i = 0; i < 3; ++i)
      if (layers[size_t(i)] != ref) ++counts[size_t(layers[size_t(i)])].blended;
  };
  for (int r = 0; r + 1 < land.height; ++r)
    for (int c = 0; c + 1 < land.width; ++c) {
      const int l00 = land.At(c, r).layer, l10 = land.At(c + 1, r).layer;
      const int l01 = land.At(c, r + 1).layer, l11 = land.At(c + 1, r + 1).layer;
      // Corner (c, r) is the reference of A, B and C; D does not touch it and refers to (c + 1, r
      // + 1).
      if ((c + r) % 2 == 0) {
        add({l00, l10, l11}, 0);  // A
        add({l01, l00, l11}, 1);  // B
      } else {
        add({l01, l00, l10}, 1);  // C
        add({l01, l10, l11}, 2);  // D
      }
    }
  return counts;
}

}  // namespace scenefiles
