#include "Terrain.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"
#include "Valley.h"

namespace mediagen {
namespace {

using scenefiles::Land;
using scenefiles::LandPoint;

constexpr uint32_t kLayerSeed = 4531;

struct Normal {
  float x, y, z;
};

// The grid point's normal the way the saver computes it: the sum of the cross products of the
// neighbour pairs that exist, normalised.
Normal GridNormal(const Land& land, int c, int r) {
  const LandPoint& p = land.At(c, r);
  auto edge = [&](int dc, int dr) {
    const LandPoint& q = land.At(c + dc, r + dr);
    return Normal{q.x - p.x, q.y - p.y, q.z - p.z};
  };
  auto cross = [](Normal a, Normal b) {
    return Normal{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  Normal n = {0, 0, 0};
  auto add = [&](Normal v) { n = {n.x + v.x, n.y + v.y, n.z + v.z}; };
  const bool left = c > 0, right = c + 1 < land.width, north = r > 0, south = r + 1 < land.height;
  if (left && north) add(cross(edge(-1, 0), edge(0, -1)));
  if (north && right) add(cross(edge(0, -1), edge(1, 0)));
  if (right && south) add(cross(edge(1, 0), edge(0, 1)));
  if (left && south) add(cross(edge(0, 1), edge(-1, 0)));
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  return {n.x / length, n.y / length, n.z / length};
}

// The building pads: points under and just around a footprint take the pad's height, fading back
// to the designed ground over one cell, so every building stands on level ground.
void FlattenPads(Land& land, const Village& village) {
  const float cell = land.CellX();
  for (const Footprint& pad : village.pads)
    for (LandPoint& p : land.points) {
      const float outside = pad.DistanceOutside(p.x, p.z);
      if (outside > cell) continue;
      const float weight = outside <= 0 ? 1 : 1 - outside / cell;
      p.y += (pad.ground - p.y) * weight;
    }
}

// One point's layer. Boundaries wander with noise so no layer edge follows a grid line.
int ChooseLayer(const LandPoint& p, Normal n, const Village& village) {
  const float slope = std::acos(std::clamp(n.y, -1.0f, 1.0f)) / 0.017453292f;  // degrees
  const float wander = Fbm2(p.x / 180, p.z / 180, 3, kLayerSeed);
  const float shore = valley::ShoreDistance(p.x, p.z);
  const bool eastSide = p.x > 150 || (p.x > -150 && std::fabs(p.z) > 1900);
  if (p.y < -8) return kMud;
  if ((p.y < 3.5f + 2.5f * wander || shore < 28 + 14 * wander) && slope < 26)
    return std::fabs(p.z) > 1500 && wander > 0.1f ? kMud : kSand;
  if (slope > 40 + 6 * wander) return kRock;
  if (village.OnYard(p.x, p.z)) return kEarth;
  if (p.y > 420 + 45 * wander && slope < 30) return kHeath;
  if (eastSide && shore > 40 + 30 * wander) return kForestFloor;
  if (!eastSide && (p.y > 190 + 50 * wander || (slope > 16 + 5 * wander && p.y > 60))) return kForestFloor;
  return kMeadow;
}

}  // namespace

const std::vector<std::string>& TerrainLayerNames() {
  static const std::vector<std::string> names = {"sand.jpg", "meadow.jpg", "forest.jpg", "rock.jpg",
                                                 "mud.jpg", "heath.jpg", "earth.jpg"};
  return names;
}

Land BuildLand(const Village& village) {
  Land land;
  land.layerNames = TerrainLayerNames();
  land.extentX = valley::kExtentX;
  land.extentZ = valley::kExtentZ;
  land.width = valley::kColumns;
  land.height = valley::kRows;
  land.points.resize(size_t(land.width) * size_t(land.height));
  for (int r = 0; r < land.height; ++r)
    for (int c = 0; c < land.width; ++c) {
      LandPoint& p = land.At(c, r);
      p.x = land.ColumnX(c);
      p.z = land.RowZ(r);
      p.y = valley::DesignHeight(p.x, p.z);
    }
  FlattenPads(land, village);
  for (int r = 0; r < land.height; ++r)
    for (int c = 0; c < land.width; ++c) land.At(c, r).layer = ChooseLayer(land.At(c, r), GridNormal(land, c, r), village);
  return land;
}

}  // namespace mediagen
