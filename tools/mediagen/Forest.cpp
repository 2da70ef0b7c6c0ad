#include "Forest.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"
#include "Terrain.h"
#include "Trees.h"
#include "Valley.h"

namespace mediagen {
namespace {

using scenefiles::Land;
using scenefiles::Tree;

constexpr uint32_t kForestSeed = 4532;
constexpr float kSpacing = 52;  // world units between candidate places

enum TreeType { kSpruce, kPine, kFir, kBirch, kOak, kLinden, kPoplar, kWillow, kLarch, kShrub };

// Sizes (the billboard's half width) per type: low and high end.
struct SizeRange {
  float low, high;
};
constexpr SizeRange kSizes[Tree::kTypes] = {{46, 64}, {44, 58}, {30, 42}, {34, 46}, {40, 56},
                                            {42, 56}, {46, 62}, {36, 48}, {40, 54}, {22, 32}};

int NearestLayer(const Land& land, float x, float z) {
  const int c = std::clamp(int(std::lround((x + land.extentX / 2) / land.CellX())), 0, land.width - 1);
  const int r = std::clamp(int(std::lround((land.extentZ / 2 - z) / land.CellZ())), 0, land.height - 1);
  return land.At(c, r).layer;
}

float Slope(const Land& land, float x, float z) {
  const float e = 12;
  const float dx = scenefiles::MeshHeight(land, x + e, z) - scenefiles::MeshHeight(land, x - e, z);
  const float dz = scenefiles::MeshHeight(land, x, z + e) - scenefiles::MeshHeight(land, x, z - e);
  return std::atan(std::hypot(dx, dz) / (2 * e)) / 0.017453292f;
}

float Distance(const scenefiles::Vec3& p, float x, float y, float z) {
  return std::sqrt((p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) + (p.z - z) * (p.z - z));
}

// A stationary shot, and the shot that watches a ride, put the camera on the knots' look-at
// points; the curve is only what it turns to watch.
bool CameraStandsOnTargets(const scenefiles::Track& track) {
  return track.stationaryCamera || (track.objectTrack && !track.closed);
}

// The least distance from a point to where the camera goes: the sampled curve of any camera
// track, and the stands of the shots that stand still.
float DistanceToCameraTracks(const std::vector<scenefiles::Track>& tracks, float x, float y, float z) {
  float best = 1e9f;
  for (const scenefiles::Track& track : tracks) {
    if (CameraStandsOnTargets(track))
      for (const scenefiles::TrackPoint& point : track.points)
        if (point.hasTarget) best = std::min(best, Distance(point.target, x, y, z));
    if (track.objectTrack) continue;
    for (int s = 0; s < track.SegmentCount(); ++s)
      for (int k = 0; k <= 24; ++k) best = std::min(best, Distance(scenefiles::SegmentPoint(track, s, float(k) / 24), x, y, z));
  }
  return best;
}

struct Choice {
  float density;  // chance that a tree stands at the candidate place
  int type;
};

// What grows at a place: by its layer, height and distance from the shore.
Choice Grows(const Land& land, float x, float z, float ground, Random& random) {
  const float shore = valley::ShoreDistance(x, z);
  const int layer = NearestLayer(land, x, z);
  const float clusters = 0.5f + 0.5f * Fbm2(x / 260, z / 260, 3, kForestSeed);
  const float pick = random.Uniform();
  if (ground < 3 || shore < 22) return {0, 0};
  if (Slope(land, x, z) > 42) return {0, 0};
  switch (layer) {
    case kForestFloor: {
      if (ground < 110) return {0.75f * clusters, pick < 0.3f ? kOak : pick < 0.5f ? kLinden : pick < 0.65f ? kBirch : pick < 0.85f ? kSpruce : kFir};
      if (ground < 300) return {0.85f * clusters, pick < 0.45f ? kSpruce : pick < 0.65f ? kPine : pick < 0.8f ? kFir : pick < 0.9f ? kLarch : kLinden};
      return {0.6f * clusters, pick < 0.5f ? kPine : pick < 0.75f ? kSpruce : kLarch};
    }
    case kRock: return {0.05f, pick < 0.7f ? kPine : kShrub};
    case kHeath: return {0.3f * clusters, pick < 0.5f ? kPine : pick < 0.8f ? kShrub : kLarch};
    case kEarth: return {0.12f, pick < 0.5f ? kLinden : pick < 0.8f ? kOak : kShrub};
    case kMeadow:
      if (shore < 110) return {0.22f * clusters, pick < 0.5f ? kWillow : pick < 0.8f ? kBirch : kPoplar};
      return {0.06f + 0.08f * clusters, pick < 0.3f ? kOak : pick < 0.5f ? kBirch : pick < 0.65f ? kPoplar : pick < 0.8f ? kLinden : kShrub};
    default: return {0, 0};
  }
}

bool Crowded(const std::vector<Tree>& trees, float x, float z, float size) {
  return std::any_of(trees.begin(), trees.end(), [&](const Tree& t) {
    return std::hypot(t.x - x, t.z - z) < 0.55f * (t.size + size);
  });
}

}  // namespace

float TreeAnchorHeight(float ground, float size) {
  // The quad spans rows 7..249 of the picture over 2 sizes; the foot sits (249 - 244) rows above
  // its bottom edge. It is sunk by 4 % of a size so that it never floats on a slope.
  const float footAboveEdge = (249 - kTreeFootRow) / 242 * 2 * size;
  return ground - footAboveEdge - 0.04f * size + 1.5f * size;
}

std::vector<Tree> PlantTrees(const Land& land, const Village& village, const std::vector<scenefiles::Track>& tracks) {
  std::vector<Tree> trees;
  Random random(kForestSeed);
  const int columns = int(land.extentX / kSpacing), rows = int(land.extentZ / kSpacing);
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const float x = -land.extentX / 2 + (float(i) + random.Range(0.1f, 0.9f)) * kSpacing;
      const float z = -land.extentZ / 2 + (float(j) + random.Range(0.1f, 0.9f)) * kSpacing;
      const float ground = scenefiles::GroundHeight(land, x, z);
      const Choice choice = Grows(land, x, z, ground, random);
      if (random.Uniform() >= choice.density) continue;
      const float size = random.Range(kSizes[choice.type].low, kSizes[choice.type].high);
      if (village.NearBuilding(x, z, 12 + size * 0.5f) || Crowded(trees, x, z, size)) continue;
      const float anchor = TreeAnchorHeight(ground, size);
      // Keep the whole crown clear of the camera's flights.
      if (DistanceToCameraTracks(tracks, x, anchor - 0.5f * size, z) < 1.6f * size + 20) continue;
      trees.push_back({x, anchor, z, size, choice.type});
      if (int(trees.size()) == scenefiles::kMaxTrees) return trees;
    }
  return trees;
}

}  // namespace mediagen
