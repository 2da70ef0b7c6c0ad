// The village on the western shore: where the church, the houses, the jetty, the fences and the
// rocks stand. The terrain flattens the buildings' pads and paints their yards; the map places
// the models; trees, grass and camera tracks keep clear of the footprints.
#pragma once

#include <string>
#include <vector>

namespace mediagen {

// A rectangle on the ground, turned by `yaw` degrees about the vertical (a turn that takes +x
// towards +z), with the height its pad is flattened to.
struct Footprint {
  float x = 0, z = 0;          // centre
  float halfX = 0, halfZ = 0;  // half sizes along the rectangle's own axes
  float yaw = 0;
  float ground = 0;

  // Horizontal distance from (px, pz) to the rectangle: 0 or less inside.
  float DistanceOutside(float px, float pz) const;
};

// The kinds of model the village is built from; the map names one model file per kind.
enum class Building { kChurch, kCottage, kLongHouse, kBarn, kShed, kJetty, kFence, kRockLarge, kRockSmall };

// A model's walls or outline: half sizes along its own x (the long side) and z, and its height
// from the ground to the top of its roof.
struct Shape {
  float halfX, halfZ, height;
};
Shape ShapeOf(Building kind);

struct Placement {
  Building kind;
  Footprint footprint;  // ground: the lowest ground under it, where the model's base stands
  float height;         // the model's height once placed
};

struct Village {
  std::vector<Footprint> pads;        // flattened before the layers are painted
  std::vector<Footprint> yards;       // earth around the houses and the paths
  std::vector<Placement> placements;  // every static model of the map, in map order

  bool OnYard(float x, float z) const;
  // True when (x, z) lies within `margin` of a building or the jetty.
  bool NearBuilding(float x, float z, float margin) const;
};

// The plan: footprints and their pad heights from the designed land.
Village PlanVillage();

}  // namespace mediagen
