// "Data/Land.eld": the terrain grid with one texture layer per point. The writer, a strict
// reader, and the two heights a terrain has: the one the saver's height query answers and the one
// its drawn triangles show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scenefiles {

struct LandPoint {
  int32_t layer = 0;  // 0 the black layer, 1..n the named layers
  float x = 0, y = 0, z = 0;
};

struct Land {
  static constexpr int kMaxLayers = 50;        // layer 0 included
  static constexpr size_t kMaxNameLength = 127;

  std::vector<std::string> layerNames;  // layers 1..n in order; layer 0 ("Black.bmp") is not stored
  float extentX = 0, extentZ = 0;       // world units; the grid is centred on the origin
  int32_t width = 0, height = 0;        // W columns along +x, H rows along -z
  std::vector<LandPoint> points;        // row-major: point (c, r) at r * W + c; row 0 is the +z edge

  const LandPoint& At(int c, int r) const { return points[size_t(r) * size_t(width) + size_t(c)]; }
  LandPoint& At(int c, int r) { return points[size_t(r) * size_t(width) + size_t(c)]; }
  float CellX() const { return extentX / float(width - 1); }
  float CellZ() const { return extentZ / float(height - 1); }
  // Where column c and row r lie when the points sit on their nominal places.
  float ColumnX(int c) const { return -extentX / 2 + float(c) * CellX(); }
  float RowZ(int r) const { return extentZ / 2 - float(r) * CellZ(); }
};

std::vector<uint8_t> WriteLand(const Land& land);
// Reads the file and checks the limits the terrain holds: at most 49 named layers of at most 127
// characters, W and H of at least 2, every layer index in range, nothing after the records.
bool ReadLand(const std::vector<uint8_t>& bytes, Land* land, std::string* error);

// The saver's height query at (x, z) without its lift: the plane of the cell's main-diagonal
// triangle, evaluated through the same determinants in single precision (the query itself adds
// 0.075). Beyond the grid the edge cell's plane is extended.
float QueryHeight(const Land& land, float x, float z);
// The height of the drawn surface at (x, z): the mesh splits cells on alternating diagonals, so
// half the cells show another triangle than the query uses. Points are taken on their nominal
// places; beyond the grid the edge point's height.
float MeshHeight(const Land& land, float x, float z);
// The higher of the two: what something must stay above to keep clear of the ground.
inline float GroundHeight(const Land& land, float x, float z) {
  const float q = QueryHeight(land, x, z), m = MeshHeight(land, x, z);
  return q > m ? q : m;
}

// Triangles the mesh builder appends to each layer's two buffers (index = layer).
struct LayerTriangles {
  int opaque = 0;
  int blended = 0;
};
std::vector<LayerTriangles> CountLayerTriangles(const Land& land);

}  // namespace scenefiles
