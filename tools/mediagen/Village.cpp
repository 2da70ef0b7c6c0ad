#include "Village.h"

#include <algorithm>
#include <cmath>

#include "Valley.h"

namespace mediagen {

Shape ShapeOf(Building kind) {
  switch (kind) {
    case Building::kChurch: return {110, 35, 200};  // the tower's cross included
    case Building::kCottage: return {32, 22, 62};
    case Building::kLongHouse: return {50, 25, 70};
    case Building::kBarn: return {40, 28, 78};
    case Building::kShed: return {18, 15, 38};
    case Building::kJetty: return {70, 9, 16};
    case Building::kFence: return {30, 1.5f, 14};
    case Building::kRockLarge: return {30, 25, 40};
    case Building::kRockSmall: return {13, 11, 16};
  }
  return {0, 0, 0};
}

float Footprint::DistanceOutside(float px, float pz) const {
  const float a = yaw * 0.017453292f, c = std::cos(a), s = std::sin(a);
  // Into the rectangle's own axes: the yaw takes +x towards +z.
  const float dx = px - x, dz = pz - z;
  const float u = dx * c + dz * s, v = -dx * s + dz * c;
  const float ou = std::fabs(u) - halfX, ov = std::fabs(v) - halfZ;
  if (ou <= 0 && ov <= 0) return std::max(ou, ov);
  const float mu = std::max(ou, 0.0f), mv = std::max(ov, 0.0f);
  return std::sqrt(mu * mu + mv * mv);
}

bool Village::OnYard(float x, float z) const {
  return std::any_of(yards.begin(), yards.end(), [&](const Footprint& f) { return f.DistanceOutside(x, z) <= 0; });
}

bool Village::NearBuilding(float x, float z, float margin) const {
  return std::any_of(placements.begin(), placements.end(), [&](const Placement& p) {
    return p.kind != Building::kFence && p.kind != Building::kRockLarge && p.kind != Building::kRockSmall &&
           p.footprint.DistanceOutside(x, z) <= margin;
  });
}

namespace {

struct Site {
  Building kind;
  float x, z, yaw;
};

// The houses: a harbour hamlet in the bay north of the bluff, a few farms on the shoulder behind
// the church, and a hamlet on the slope south of it. Long sides face the lake.
constexpr Site kHouses[] = {
    {Building::kBarn, -540, 175, 92},       {Building::kCottage, -610, 240, 80},
    {Building::kCottage, -575, 335, 100},   {Building::kLongHouse, -690, 150, 95},
    {Building::kShed, -655, 310, 60},       {Building::kCottage, -735, 265, 110},
    {Building::kLongHouse, -905, -150, 10}, {Building::kCottage, -885, -40, -15},
    {Building::kCottage, -965, -265, 30},   {Building::kShed, -855, -275, 0},
    {Building::kCottage, -645, -420, 85},   {Building::kBarn, -745, -520, 70},
    {Building::kCottage, -600, -560, 100},  {Building::kShed, -710, -380, 20},
};

// Fences: short runs round the harbour's gardens and the southern hamlet's field.
constexpr Site kFences[] = {
    {Building::kFence, -650, 200, 90},  {Building::kFence, -680, 270, 90},  {Building::kFence, -620, 380, 10},
    {Building::kFence, -560, 400, 0},   {Building::kFence, -770, 200, 80},  {Building::kFence, -600, 290, 0},
    {Building::kFence, -690, -470, 85}, {Building::kFence, -660, -500, 0},  {Building::kFence, -600, -500, 0},
    {Building::kFence, -560, -470, 90}, {Building::kFence, -830, -200, 5},  {Building::kFence, -800, -320, 90},
    {Building::kFence, -930, -330, 25}, {Building::kFence, -980, -60, 95},
};

// Rocks: boulders at the foot of the bluff and along the wilder eastern shore, a few on the ridge.
constexpr Site kRocks[] = {
    {Building::kRockLarge, -470, -70, 20},  {Building::kRockSmall, -455, -185, 70}, {Building::kRockLarge, 560, -420, 0},
    {Building::kRockSmall, 525, -330, 40},  {Building::kRockLarge, 520, 280, 130},  {Building::kRockSmall, 545, 360, 10},
    {Building::kRockLarge, 420, -980, 75},  {Building::kRockSmall, 470, -1060, 15}, {Building::kRockLarge, 480, 1180, 50},
    {Building::kRockSmall, 505, 1250, 95},  {Building::kRockLarge, 1050, -300, 30}, {Building::kRockLarge, 1150, 500, 160},
    {Building::kRockSmall, 980, 820, 60},   {Building::kRockLarge, -1150, 700, 10}, {Building::kRockSmall, -560, 1500, 45},
    {Building::kRockLarge, 260, -1880, 80}, {Building::kRockSmall, -330, -1850, 30}, {Building::kRockLarge, 300, 1930, 120},
};

Footprint FootprintAt(const Site& site, float margin = 0) {
  const Shape shape = ShapeOf(site.kind);
  return {site.x, site.z, shape.halfX + margin, shape.halfZ + margin, site.yaw, valley::DesignHeight(site.x, site.z)};
}

void Place(Village& village, const Site& site) {
  village.placements.push_back({site.kind, FootprintAt(site), ShapeOf(site.kind).height});
}

}  // namespace

Village PlanVillage() {
  Village village;
  // The church: the tower (70 x 70) round the bell at its east end, the nave running west.
  const Site church = {Building::kChurch, valley::kBell.x - 75, valley::kBell.z, 0};
  village.pads.push_back(FootprintAt(church, 10));
  village.pads.back().ground = valley::kChurchGround;
  Place(village, church);
  village.placements.back().footprint.ground = valley::kChurchGround;
  for (const Site& house : kHouses) {
    village.pads.push_back(FootprintAt(house, 8));
    village.yards.push_back(FootprintAt(house, 30));
    Place(village, house);
  }
  // The jetty reaches from the harbour's beach into the bay.
  Place(village, {Building::kJetty, -440, 95, 0});
  for (const Site& fence : kFences) Place(village, fence);
  for (const Site& rock : kRocks) Place(village, rock);
  return village;
}

}  // namespace mediagen
