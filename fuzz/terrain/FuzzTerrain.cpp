// Fuzzes the terrain and grass readers: the input is a 4-byte little-endian length L, then L
// bytes of "Data/Land.eld", then "Data/grass.egr". A terrain that loads is meshed (counted,
// without a device), asked for heights at its points and around them, and grassed.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Grass.h"
#include "Land.h"

namespace {

uint8_t* Copy(const uint8_t* data, size_t size) {
  auto* copy = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
  if (size != 0) std::memcpy(copy, data, size);
  return copy;
}

// Heights at every point and at a few places between and beyond them.
void AskHeights(const Land& land) {
  for (const LandPoint& point : land.points) {
    float y = 0;
    land.GetHeight(point.position.x, &y, point.position.z, 0);
    land.GetHeight(point.position.x + land.cellX * 0.3f, &y, point.position.z - land.cellZ * 0.6f, 1);
  }
  float y = 0;
  land.GetHeight(land.extentX, &y, -land.extentZ, 0);
  land.GetHeight(-1e30f, &y, 1e30f, 0);
}

void Grass(const Land& land, const uint8_t* data, size_t size) {
  LoadGrassCounts(land, nullptr, Copy(data, size), static_cast<uint32_t>(size));
  if (land.points.size() > 1024) return;  // many points of many tufts only cost time
  std::vector<GrassCell> cells = MakeGrassCells(land);
  srand(1);
  PlaceGrassBlades(land, g_grassPoints, &cells);
  for (GrassCell& cell : cells) {
    if (cell.blades.size() > 20000) continue;
    std::vector<GrassVertex> vertices(cell.blades.size() * kGrassVerticesPerTuft);
    WriteGrassCellVertices(&cell, vertices.data());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > UINT32_MAX) return 0;
  uint32_t landSize;
  std::memcpy(&landSize, data, 4);
  const size_t rest = size - 4;
  if (landSize > rest) landSize = static_cast<uint32_t>(rest);
  const uint8_t* landData = data + 4;

  auto land = std::make_unique<Land>();
  land->Load(nullptr, nullptr, Copy(landData, landSize), landSize);  // no device: parsed, then emptied
  if (land->width != 0) std::abort();
  if (!land->LoadGrid(landData, landSize)) return 0;
  if (land->layerCount < 1 || land->layerCount > Land::kMaxLayers || land->width < 2 || land->height < 2) std::abort();
  std::vector<int32_t> opaque, blended;
  land->CountLayerTriangles(&opaque, &blended);
  land->BuildMesh();  // no buffers: nothing is written anywhere
  AskHeights(*land);
  Grass(*land, landData + landSize, rest - landSize);
  g_grassPoints.clear();
  return 0;
}
