// The church and the houses: walls, gable and pyramid roofs, chimneys, windows and doors.
#include <algorithm>
#include <cmath>

#include "MeshBuilder.h"
#include "Shapes.h"
#include "VillageModelParts.h"

namespace mediagen {
namespace {

using namespace modelwriter;

// Texture repeats per world unit.
constexpr float kWallScale = 1.0f / 40, kRoofScale = 1.0f / 30, kStoneScale = 1.0f / 36;

Corner At(Vec3 p, Vec3 n, float u, float v) { return {p, n, {u, v}}; }

// A flat quad p0 p1 p2 p3 (around its edge) facing `n`, with the texture stretched once over it
// (uv (0,0) at p0, (1,0) at p1, (1,1) at p2) scaled by (su, sv).
void Quad(MeshBuilder& b, int32_t material, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n, float su = 1, float sv = 1) {
  b.AddQuad(material, At(p0, n, 0, 0), At(p1, n, su, 0), At(p2, n, su, sv), At(p3, n, 0, sv));
}

// A vertical wall from (x0, z0) to (x1, z1) between heights y0 and y1, facing `n`; the texture
// runs along the wall in u and down it in v at `scale` repeats per unit.
void Wall(MeshBuilder& b, int32_t material, float x0, float z0, float x1, float z1, float y0, float y1, Vec3 n, float scale) {
  const float length = std::hypot(x1 - x0, z1 - z0);
  b.AddQuad(material, At({x0, y1, z0}, n, 0, 0), At({x1, y1, z1}, n, length * scale, 0),
            At({x1, y0, z1}, n, length * scale, (y1 - y0) * scale), At({x0, y0, z0}, n, 0, (y1 - y0) * scale));
}

// Four walls of a rectangle (half sizes hx, hz) from y0 to y1.
void Walls(MeshBuilder& b, int32_t material, float hx, float hz, float y0, float y1, float scale) {
  Wall(b, material, -hx, -hz, hx, -hz, y0, y1, {0, 0, -1}, scale);
  Wall(b, material, hx, -hz, hx, hz, y0, y1, {1, 0, 0}, scale);
  Wall(b, material, hx, hz, -hx, hz, y0, y1, {0, 0, 1}, scale);
  Wall(b, material, -hx, hz, -hx, -hz, y0, y1, {-1, 0, 0}, scale);
}

// A gable roof over a rectangle (half sizes hx along the ridge, hz across) centred at x = cx, its
// eaves at `eave` and its ridge at `ridge`, overhanging by `over` all round; the gable ends are
// walls (only the western one when `westGableOnly`, where the roof meets a tower in the east).
void GableRoof(MeshBuilder& b, int32_t roof, int32_t gable, float cx, float hx, float hz, float eave, float ridge,
               float over, bool westGableOnly = false) {
  const float rise = ridge - eave, slopeLength = std::hypot(hz, rise);
  const float drop = over * rise / hz;  // how far the overhang falls below the eave line
  for (int side = -1; side <= 1; side += 2) {
    const float s = float(side);
    const Vec3 n = Normalize({0, hz, s * rise});
    const Vec3 ridgeA = {cx - hx - over, ridge, 0}, ridgeB = {cx + hx + over, ridge, 0};
    const Vec3 eaveA = {cx - hx - over, eave - drop, s * (hz + over)}, eaveB = {cx + hx + over, eave - drop, s * (hz + over)};
    const float u = (2 * hx + 2 * over) * kRoofScale, v = (slopeLength + std::hypot(over, drop)) * kRoofScale;
    Quad(b, roof, ridgeA, ridgeB, eaveB, eaveA, n, u, v);
    // The underside, so the overhang does not vanish when seen from below.
    Quad(b, roof, eaveA, eaveB, ridgeB, ridgeA, -n, u, v);
  }
  for (int end = -1; end <= (westGableOnly ? -1 : 1); end += 2) {
    const float x = cx + float(end) * hx;
    const Vec3 n = {float(end), 0, 0};
    b.AddTriangle(gable, At({x, eave, -hz}, n, 0, rise * kWallScale), At({x, eave, hz}, n, 2 * hz * kWallScale, rise * kWallScale),
                  At({x, ridge, 0}, n, hz * kWallScale, 0));
  }
}

// A pyramid roof over a square of half size h, from `base` up to `apex`, overhanging by `over`.
void PyramidRoof(MeshBuilder& b, int32_t roof, float h, float base, float apex, float over) {
  const float e = h + over, low = base - over * (apex - base) / h;
  const Vec3 top = {0, apex, 0};
  const Vec3 corners[4] = {{-e, low, -e}, {e, low, -e}, {e, low, e}, {-e, low, e}};
  for (int i = 0; i < 4; ++i) {
    const Vec3 a = corners[i], c = corners[(i + 1) % 4];
    const Vec3 mid = 0.5f * (a + c);
    Vec3 n = Normalize(Cross(c - a, top - a));
    if (Dot(n, {mid.x, 0, mid.z}) < 0) n = -n;  // outward
    const float slant = std::hypot(e, apex - low) * kRoofScale;
    b.AddTriangle(roof, At(a, n, 0, slant), At(c, n, 2 * e * kRoofScale, slant), At(top, n, e * kRoofScale, 0));
  }
}

// A picture (window or door) set just in front of a wall facing `n`, centred at `c`.
void Plaque(MeshBuilder& b, int32_t material, Vec3 c, float halfWidth, float halfHeight, Vec3 n) {
  const Vec3 along = {-n.z, 0, n.x};
  const Vec3 p = c + 0.6f * n;
  Quad(b, material, p - halfWidth * along + Vec3{0, halfHeight, 0}, p + halfWidth * along + Vec3{0, halfHeight, 0},
       p + halfWidth * along - Vec3{0, halfHeight, 0}, p - halfWidth * along - Vec3{0, halfHeight, 0}, n);
}

void Block(MeshBuilder& b, int32_t material, Vec3 centre, Vec3 half, float scale) {
  AddBox(b, material, Translation(centre), half, scale);
}

enum HouseMaterial { kWalls, kRoof, kStone, kWindow, kDoor, kTimber };

struct HouseStyle {
  float hx, hz, eave, ridge;  // walls' half sizes, eave and ridge heights
  bool timberWalls;
  int windowsPerSide;
  int chimneys;
};

// A house: a stone plinth, plastered (or timber) walls, a tiled roof, chimneys, windows on both
// long sides and a door in the middle of the front (-z).
EmdFile House(const HouseStyle& s) {
  MeshBuilder b("house");
  const float plinth = 4;
  Block(b, kStone, {0, plinth / 2 - 2, 0}, {s.hx + 1, plinth / 2 + 2, s.hz + 1}, kStoneScale);  // reaches below the ground
  Walls(b, s.timberWalls ? kTimber : kWalls, s.hx, s.hz, plinth, s.eave, s.timberWalls ? 1.0f / 30 : kWallScale);
  GableRoof(b, kRoof, s.timberWalls ? kTimber : kWalls, 0, s.hx, s.hz, s.eave, s.ridge, 4);
  for (int c = 0; c < s.chimneys; ++c) {
    const float x = s.chimneys == 1 ? s.hx * 0.45f : (c == 0 ? -0.55f : 0.55f) * s.hx;
    const float top = s.ridge + 6;
    Block(b, kStone, {x, (s.eave + top) / 2, s.hz * 0.3f}, {3.5f, (top - s.eave) / 2, 3.5f}, kStoneScale);
  }
  const float windowY = plinth + (s.eave - plinth) * 0.58f;
  for (int i = 0; i < s.windowsPerSide; ++i) {
    const float x = -s.hx + (float(i) + 0.5f) * 2 * s.hx / float(s.windowsPerSide);
    if (std::fabs(x) > 6 || s.windowsPerSide % 2 == 0) Plaque(b, kWindow, {x, windowY, -s.hz}, 5, 6.5f, {0, 0, -1});
    Plaque(b, kWindow, {x, windowY, s.hz}, 5, 6.5f, {0, 0, 1});
  }
  Plaque(b, kDoor, {0, plinth + 11, -s.hz}, s.timberWalls ? 13 : 6, 11, {0, 0, -1});
  Plaque(b, kWindow, {s.hx, windowY, 0}, 5, 6.5f, {1, 0, 0});
  EmdFile file;
  file.materials = Materials({"plaster.jpg", "tiles.jpg", "stone.jpg", "window.jpg", "door.jpg", "timber.jpg"});
  file.meshes.push_back(b.mesh());
  return file;
}

// The church's tower: its belfry holds the bell at this height above the ground.
constexpr float kTowerHalf = 35, kShaftTop = 66, kBelfryTop = 124, kSpireTop = 186;  // room for the bell to swing
constexpr float kBelfryCentre = (kShaftTop + 2 + kBelfryTop) / 2;

EmdFile Church() {
  enum { kPlaster, kSlate, kStoneWall, kWindowPane, kDoorway, kWood };
  MeshBuilder b("church");
  // The tower: a stone shaft, an open belfry of four corner piers with the bell's beam, a slate spire
  // with a cross.
  Walls(b, kStoneWall, kTowerHalf, kTowerHalf, -3, kShaftTop, kStoneScale);
  Block(b, kStoneWall, {0, kShaftTop + 1, 0}, {kTowerHalf + 2, 1, kTowerHalf + 2}, kStoneScale);  // the belfry's floor
  const float pier = 6;
  for (int i = 0; i < 4; ++i) {
    const float x = (i % 2 ? 1 : -1) * (kTowerHalf - pier), z = (i / 2 ? 1 : -1) * (kTowerHalf - pier);
    Block(b, kStoneWall, {x, (kShaftTop + kBelfryTop) / 2 + 1, z}, {pier, (kBelfryTop - kShaftTop) / 2 - 1, pier}, kStoneScale);
  }
  Block(b, kStoneWall, {0, kBelfryTop + 2, 0}, {kTowerHalf + 2, 2, kTowerHalf + 2}, kStoneScale);  // the cornice
  Block(b, kWood, {0, kBelfryTop - 3, 0}, {3, 2.5f, kTowerHalf - pier}, 1.0f / 30);               // the bell's beam
  PyramidRoof(b, kSlate, kTowerHalf, kBelfryTop + 4, kSpireTop - 14, 3);
  Block(b, kWood, {0, kSpireTop - 7, 0}, {0.8f, 7, 0.8f}, 1.0f / 10);
  Block(b, kWood, {0, kSpireTop - 4, 0}, {0.8f, 0.8f, 4}, 1.0f / 10);
  for (int side = 0; side < 4; ++side) {
    const Vec3 n = side == 0 ? Vec3{1, 0, 0} : side == 1 ? Vec3{-1, 0, 0} : side == 2 ? Vec3{0, 0, 1} : Vec3{0, 0, -1};
    if (side != 1) Plaque(b, kWindowPane, kTowerHalf * n + Vec3{0, 48, 0}, 5, 9, n);
  }
  // The nave, west of the tower: plastered walls on a stone plinth, a slate roof, tall windows.
  const float naveHalfX = 75, naveX = -kTowerHalf - naveHalfX, naveHalfZ = 32, eave = 62, ridge = 100;
  MeshBuilder& m = b;
  AddBox(m, kStoneWall, Translation({naveX, 1, 0}), {naveHalfX + 1, 4, naveHalfZ + 1}, kStoneScale);
  Wall(m, kPlaster, naveX - naveHalfX, -naveHalfZ, naveX + naveHalfX, -naveHalfZ, 5, eave, {0, 0, -1}, kWallScale);
  Wall(m, kPlaster, naveX + naveHalfX, naveHalfZ, naveX - naveHalfX, naveHalfZ, 5, eave, {0, 0, 1}, kWallScale);
  Wall(m, kPlaster, naveX - naveHalfX, naveHalfZ, naveX - naveHalfX, -naveHalfZ, 5, eave, {-1, 0, 0}, kWallScale);
  GableRoof(m, kSlate, kPlaster, naveX, naveHalfX, naveHalfZ, eave, ridge, 4, true);
  for (int i = 0; i < 5; ++i) {
    const float x = naveX - naveHalfX + 18 + float(i) * 28.5f;
    Plaque(m, kWindowPane, {x, 38, -naveHalfZ}, 5.5f, 14, {0, 0, -1});
    Plaque(m, kWindowPane, {x, 38, naveHalfZ}, 5.5f, 14, {0, 0, 1});
  }
  Plaque(m, kDoorway, {naveX - naveHalfX, 19, 0}, 9, 14, {-1, 0, 0});
  Plaque(m, kWindowPane, {naveX - naveHalfX, 70, 0}, 6, 8, {-1, 0, 0});
  EmdFile file;
  file.materials = Materials({"plaster.jpg", "slate.jpg", "stone.jpg", "window.jpg", "door.jpg", "timber.jpg"});
  file.meshes.push_back(b.mesh());
  return file;
}

}  // namespace

Vec3 ChurchBelfry() { return {0, kBelfryCentre, 0}; }

EmdFile BuildBuilding(Building kind) {
  const Shape shape = ShapeOf(kind);
  switch (kind) {
    case Building::kChurch: return Church();
    case Building::kCottage: return House({shape.halfX, shape.halfZ, 36, shape.height - 6, false, 3, 1});
    case Building::kLongHouse: return House({shape.halfX, shape.halfZ, 40, shape.height - 6, false, 5, 2});
    case Building::kBarn: return House({shape.halfX, shape.halfZ, 38, shape.height, true, 2, 0});
    default: return House({shape.halfX, shape.halfZ, 22, shape.height, true, 1, 0});
  }
}

}  // namespace mediagen
