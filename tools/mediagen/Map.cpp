#include "Map.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"
#include "Tracks.h"
#include "Valley.h"
#include "VillageModels.h"

namespace mediagen {
namespace {

using scenefiles::MapInstance;
using scenefiles::Vec3;

constexpr uint32_t kFlockSeed = 4536;
constexpr float kWingBeatMs = 466;  // the gull's wing beat, for spreading the phases

MapModelSlot SlotOf(Building kind) {
  switch (kind) {
    case Building::kChurch: return kChurchModel;
    case Building::kCottage: return kCottageModel;
    case Building::kLongHouse: return kLongHouseModel;
    case Building::kBarn: return kBarnModel;
    case Building::kShed: return kShedModel;
    case Building::kJetty: return kJettyModel;
    case Building::kFence: return kFenceModel;
    case Building::kRockLarge: return kRockLargeModel;
    case Building::kRockSmall: return kRockSmallModel;
  }
  return kRockSmallModel;
}

// The turn by `yaw` degrees about the vertical that takes +x towards +z, row by row.
std::array<float, 16> RotationY(float yaw) {
  const float a = yaw * 0.017453292f, c = std::cos(a), s = std::sin(a);
  return {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
}

// The lowest ground under a footprint: its corners, the middles of its sides and its centre.
float LowestGround(const scenefiles::Land& land, const Footprint& f) {
  const float a = f.yaw * 0.017453292f, c = std::cos(a), s = std::sin(a);
  float lowest = 1e9f;
  for (float u : {-1.0f, 0.0f, 1.0f})
    for (float v : {-1.0f, 0.0f, 1.0f}) {
      const float x = f.x + u * f.halfX * c - v * f.halfZ * s, z = f.z + u * f.halfX * s + v * f.halfZ * c;
      lowest = std::min(lowest, scenefiles::GroundHeight(land, x, z));
    }
  return lowest;
}

// How deep a model's base goes into the ground, so that no side floats on a slope.
float Sink(Building kind, float height) {
  switch (kind) {
    case Building::kRockLarge:
    case Building::kRockSmall: return 0.3f * height;
    case Building::kFence: return 2;
    default: return 3;
  }
}

// A standing model: the saver turns it about its box's centre and puts that centre at the
// instance's position, so the position is where the model's own origin (its footprint's centre on
// the ground) should go, plus the box's centre turned by the placement.
MapInstance Standing(const scenefiles::Land& land, const Placement& p) {
  const VillageModel model = BuildVillageModel(p.kind);
  const modelwriter::Vec3 centre = 0.5f * (model.boxMin + model.boxMax);
  MapInstance m;
  m.size = model.boxMax.y - model.boxMin.y;
  m.rotation = RotationY(p.footprint.yaw);
  m.modelIndex = SlotOf(p.kind);
  if (p.kind == Building::kChurch) {
    // The belfry holds the bell: the church stands so that its belfry's middle is the bell's place.
    const modelwriter::Vec3 belfry = ChurchBelfry();
    m.position = {valley::kBell.x - belfry.x + centre.x, valley::kBell.y - belfry.y + centre.y, valley::kBell.z - belfry.z + centre.z};
    return m;
  }
  // The jetty's posts stand 10 deep in the lake, so its deck lies 6 above the water.
  const float base = p.kind == Building::kJetty ? -10 : LowestGround(land, p.footprint) - Sink(p.kind, m.size);
  const float a = p.footprint.yaw * 0.017453292f, c = std::cos(a), s = std::sin(a);
  m.position = {p.footprint.x + centre.x * c - centre.z * s, base + centre.y, p.footprint.z + centre.x * s + centre.z * c};
  return m;
}

MapInstance Bird(int track, Vec3 start, Vec3 offset, Random& random) {
  MapInstance m;
  m.position = {start.x - offset.x, start.y - offset.y, start.z - offset.z};
  m.size = kBirdSize * random.Range(0.85f, 1.15f);
  m.trackOffset = offset;
  m.track = track;
  m.animationTime = random.Range(0, kWingBeatMs);
  m.animationSpeed = random.Range(0.85f, 1.15f);
  m.modelIndex = kBirdModel;
  return m;
}

// A flock is a loose group round the start of its loop: each bird's offset lies within
// kFlockReach across and along and kFlockRise up or down, no two birds nearer than
// kBirdSpacing (over twice the widest gull's span, so each reads as a bird of its own). The
// offsets hold in the world, not along the heading, so a formation would not keep its shape
// round a loop.
constexpr float kFlockReach = 140, kFlockRise = 20, kBirdSpacing = 75;
// Every bird keeps this far above the ground or the water all round its loop, and clear of the
// village's models by this much beyond 0.6 of their size.
constexpr float kBirdClearance = 100, kModelClearance = 30;
constexpr int kLoopSamples = 30;          // per segment
constexpr int kPlacingAttempts = 20000;   // a guard: the layout needs a few hundred

// The ground, or the water where it covers it.
float SurfaceHeight(const scenefiles::Land& land, float x, float z) {
  const float ground = scenefiles::GroundHeight(land, x, z);
  return std::fabs(x) <= 600 && std::fabs(z) <= 2000 ? std::max(ground, 0.0f) : ground;
}

// Whether a bird riding `loop` with `offset` stays clear of the ground, the water and the
// standing models (the instances that ride nothing) all the way round.
bool ClearAllRound(const scenefiles::Land& land, const scenefiles::Track& loop, const std::vector<MapInstance>& instances,
                   Vec3 offset) {
  for (int s = 0; s < loop.SegmentCount(); ++s)
    for (int k = 0; k < kLoopSamples; ++k) {
      const Vec3 p = scenefiles::SegmentPoint(loop, s, float(k) / kLoopSamples);
      const Vec3 q = {p.x - offset.x, p.y - offset.y, p.z - offset.z};
      if (q.y - SurfaceHeight(land, q.x, q.z) < kBirdClearance) return false;
      for (const MapInstance& m : instances)
        if (m.track < 0 && std::hypot(q.x - m.position.x, q.y - m.position.y, q.z - m.position.z) < 0.6f * m.size + kModelClearance)
          return false;
    }
  return true;
}

bool ApartFromAll(const std::vector<Vec3>& offsets, Vec3 o) {
  return std::all_of(offsets.begin(), offsets.end(),
                     [&](const Vec3& q) { return std::hypot(o.x - q.x, o.y - q.y, o.z - q.z) >= kBirdSpacing; });
}

void AddFlock(std::vector<MapInstance>& instances, const scenefiles::Land& land, int track, const scenefiles::Track& loop,
              int birds, Random& random) {
  const Vec3 start = loop.points[0].position;
  std::vector<Vec3> offsets;
  for (int attempt = 0; int(offsets.size()) < birds; ++attempt) {
    const Vec3 o = {random.Range(-kFlockReach, kFlockReach), random.Range(-kFlockRise, kFlockRise),
                    random.Range(-kFlockReach, kFlockReach)};
    // Past the guard the flock still gets all its birds (the map's numbering depends on it);
    // the landscape's tests then report the crowding.
    if (attempt >= kPlacingAttempts || (ApartFromAll(offsets, o) && ClearAllRound(land, loop, instances, o)))
      offsets.push_back(o);
  }
  for (const Vec3& o : offsets) instances.push_back(Bird(track, start, o, random));
}

}  // namespace

const std::vector<scenefiles::MapModel>& MapModels() {
  static const std::vector<scenefiles::MapModel> models = [] {
    std::vector<scenefiles::MapModel> list;
    for (Building kind : {Building::kChurch, Building::kCottage, Building::kLongHouse, Building::kBarn, Building::kShed,
                          Building::kJetty, Building::kFence, Building::kRockLarge, Building::kRockSmall})
      list.push_back({VillageModelName(kind), "none"});
    list.push_back({"Bird.emd", "Bird.esa"});  // the gull, made with the boat and the bell
    return list;
  }();
  return models;
}

scenefiles::SceneMapData LayOutMap(const scenefiles::Land& land, const Village& village,
                                   const std::vector<scenefiles::Track>& tracks) {
  scenefiles::SceneMapData map;
  map.models = MapModels();
  for (const Placement& p : village.placements) map.instances.push_back(Standing(land, p));
  // The two boulders at the foot of the bluff stand in the water's edge and shine wet.
  for (MapInstance& m : map.instances)
    if (m.modelIndex == kRockLargeModel && m.position.x < -440 && std::fabs(m.position.z) < 200) m.sphereMapped = 1;
  Random random(kFlockSeed);
  const int flockSizes[kFlockCount] = {8, 9, 8, 7};
  for (int f = 0; f < kFlockCount; ++f)
    AddFlock(map.instances, land, kFlockTracks + f, tracks[size_t(kFlockTracks + f)], flockSizes[f], random);
  for (int f = 0; f < kFollowedCount; ++f) {
    MapInstance bird = Bird(kFollowedTracks + f, tracks[size_t(kFollowedTracks + f)].points[0].position, {}, random);
    bird.size = kBirdSize * 1.4f;
    bird.followedOnly = 1;
    map.instances.push_back(bird);
  }
  return map;
}

}  // namespace mediagen
