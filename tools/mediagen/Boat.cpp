// "Models\Boat.emd": a small clinker-built rowing boat with three thwarts and its two oars out in
// the rowlocks, blades resting on the water.
//
// Model frame: bow towards +x, y up, metres. The hull runs from the transom at x = -2 to the
// stem at x = 2, the keel's underside is the box's bottom (y = 0) and the stem head its top. The
// scene scales the box to 38.4 high and stands its centre at y 16.4174, so the keel's underside
// lies 2.8 units under the water and the blades (0.08 m up here) meet the surface.
//
// Textures: "boat_hull.jpg" (painted planking, outside), "boat_inside.jpg" (the shaded inside),
// "boat_wood.jpg" (varnished thwarts, gunwale, keel and oars), and the shared
// "iron_fittings.jpg" (the rowlocks; WriteModelMedia writes it). The scene's light leaves a
// shadowed face at about 80 % of a lit one, so the inside's shade is painted into its texture.
#include <algorithm>
#include <cmath>

#include "Canvas.h"
#include "MeshBuilder.h"
#include "ModelMedia.h"
#include "Shapes.h"
#include "TextureNoise.h"

namespace mediagen {
namespace {

using namespace modelwriter;

enum BoatMaterial { kHull, kInside, kWood, kIron };

constexpr int kStations = 32;  // along the length
constexpr int kGirth = 12;     // from keel to gunwale
constexpr float kPlank = 0.022f;  // thickness of the planking
constexpr float kPi = 3.14159265f;

float Smooth(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Shape of the hull at u = x / 2 (-1 transom, 1 stem).
float HalfBreadth(float u) {
  if (u < -0.1f) {
    const float t = (-0.1f - u) / 0.9f;
    return 0.70f - 0.28f * t * t;
  }
  const float t = (u + 0.1f) / 1.1f;
  return 0.70f * std::sqrt(std::max(0.0f, 1 - std::pow(t, 2.2f)));
}
float KeelHeight(float u) {
  return 0.06f + 0.32f * std::pow(Smooth(0.45f, 1.0f, u), 1.4f) + 0.08f * Smooth(-0.55f, -1.0f, u);
}
float SheerHeight(float u) { return 0.56f + 0.1f * u * u + 0.14f * std::pow(std::max(0.0f, u), 3.0f); }
// Share of the half breadth at the girth fraction s: a round bilge and flared topsides.
float Flare(float s) { return 0.55f * (1 - std::pow(1 - s, 2.5f)) + 0.45f * s; }

// The outside of the planking at (u, s) on one side (+1 or -1).
Vec3 HullPoint(float u, float s, float side) {
  const float keel = KeelHeight(u), sheer = SheerHeight(u);
  return {2 * u, keel + (sheer - keel) * s, side * HalfBreadth(u) * Flare(s)};
}

// Outward normal of the hull surface there.
Vec3 HullNormal(float u, float s, float side) {
  const float e = 1e-3f;
  const Vec3 du = HullPoint(std::min(u + e, 1.0f), s, side) - HullPoint(std::max(u - e, -1.0f), s, side);
  const Vec3 ds = HullPoint(u, std::min(s + e, 1.0f), side) - HullPoint(u, std::max(s - e, 0.0f), side);
  Vec3 n = Normalize(Cross(du, ds));
  const Vec3 p = HullPoint(u, s, side);
  const Vec3 outward = Vec3{0, p.y - 0.5f, 0} + Vec3{0, 0, side * 0.3f};
  if (Dot(n, outward) < 0) n = -n;
  if (Length(n) == 0) n = {0, 0, side};
  return n;
}

// The inside of the planking: the outside moved in by the plank's thickness, never across the
// centre line.
Vec3 InsidePoint(float u, float s, float side) {
  Vec3 p = HullPoint(u, s, side) - kPlank * HullNormal(u, s, side);
  if (p.z * side < 0) p.z = 0;
  return p;
}

float StationU(int i) { return -1 + 2 * float(i) / float(kStations); }
float GirthS(int j) { return float(j) / float(kGirth); }

void AddPlanking(MeshBuilder& b) {
  for (float side : {1.0f, -1.0f})
    for (int i = 0; i < kStations; ++i)
      for (int j = 0; j < kGirth; ++j) {
        const float u[2] = {StationU(i), StationU(i + 1)}, s[2] = {GirthS(j), GirthS(j + 1)};
        const int order[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        Corner outside[4], inside[4];
        for (int k = 0; k < 4; ++k) {
          const float cu = u[order[k][0]], cs = s[order[k][1]];
          const Vec2 uv{2 * cu, cs};
          outside[k] = {HullPoint(cu, cs, side), HullNormal(cu, cs, side), uv};
          inside[k] = {InsidePoint(cu, cs, side), -HullNormal(cu, cs, side), uv};
        }
        b.AddQuad(kHull, outside[0], outside[1], outside[2], outside[3]);
        b.AddQuad(kInside, inside[0], inside[1], inside[2], inside[3]);
      }
}

// The gunwale's top between the outside and the inside edge.
void AddGunwale(MeshBuilder& b) {
  const Vec3 up{0, 1, 0};
  for (float side : {1.0f, -1.0f})
    for (int i = 0; i < kStations; ++i) {
      const float u0 = StationU(i), u1 = StationU(i + 1);
      b.AddQuad(kWood, {HullPoint(u0, 1, side), up, {2 * u0, 0}}, {HullPoint(u1, 1, side), up, {2 * u1, 0}},
                {InsidePoint(u1, 1, side), up, {2 * u1, 0.05f}}, {InsidePoint(u0, 1, side), up, {2 * u0, 0.05f}});
    }
}

// The transom: the stern's flat board, painted outside, shaded inside, with its top edge.
void AddTransom(MeshBuilder& b) {
  const float u = -1;
  auto board = [&](float inset, Vec3 normal, int material) {
    std::vector<Vec3> rim;
    for (int j = kGirth; j >= 0; --j) rim.push_back(HullPoint(u, GirthS(j), 1) + Vec3{inset, 0, -inset * 0.6f});
    for (int j = 1; j <= kGirth; ++j) rim.push_back(HullPoint(u, GirthS(j), -1) + Vec3{inset, 0, inset * 0.6f});
    Vec3 centre{};
    for (const Vec3& p : rim) centre = centre + p;
    centre = (1.0f / float(rim.size())) * centre;
    auto uv = [](Vec3 p) { return Vec2{p.z, p.y}; };
    for (size_t k = 0; k < rim.size(); ++k) {
      const Vec3& a = rim[k];
      const Vec3& c = rim[(k + 1) % rim.size()];
      b.AddTriangle(material, {centre, normal, uv(centre)}, {a, normal, uv(a)}, {c, normal, uv(c)});
    }
  };
  board(0, {-1, 0, 0}, kHull);
  board(kPlank * 1.5f, {1, 0, 0}, kInside);
  const Vec3 top0 = HullPoint(u, 1, 1), top1 = HullPoint(u, 1, -1), in{kPlank * 1.5f, 0, 0};
  const Vec3 up{0, 1, 0};
  b.AddQuad(kWood, {top0, up, {0, 0}}, {top1, up, {1, 0}}, {top1 + in, up, {1, 0.05f}}, {top0 + in, up, {0, 0.05f}});
}

// The keel: a strip under the centre line that follows the keel's rise to the stem, then the
// stem post standing above the bow.
void AddKeelAndStem(MeshBuilder& b) {
  constexpr float kDepth = 0.06f, kHalfWidth = 0.032f;
  for (int i = 1; i < kStations; ++i) {
    const float u0 = StationU(i), u1 = StationU(i + 1);
    const float top0 = KeelHeight(u0) + 0.01f, top1 = KeelHeight(u1) + 0.01f;
    const Vec3 a{2 * u0, top0 - kDepth - 0.01f, 0}, c{2 * u1, top1 - kDepth - 0.01f, 0};
    for (float side : {1.0f, -1.0f}) {
      const Vec3 n{0, 0, side}, w{0, 0, side * kHalfWidth};
      b.AddQuad(kWood, {a + w, n, {2 * u0, 0}}, {c + w, n, {2 * u1, 0}}, {Vec3{2 * u1, top1, 0} + w, n, {2 * u1, 0.1f}},
                {Vec3{2 * u0, top0, 0} + w, n, {2 * u0, 0.1f}});
    }
    const Vec3 down{0, -1, 0}, w{0, 0, kHalfWidth};
    b.AddQuad(kWood, {a + w, down, {2 * u0, 0}}, {c + w, down, {2 * u1, 0}}, {c - w, down, {2 * u1, 0.1f}},
              {a - w, down, {2 * u0, 0.1f}});
  }
  // The stem post rises from the keel's end at the bow to a hand above the gunwale.
  const float foot = KeelHeight(1) - kDepth, head = SheerHeight(1) + 0.12f;
  AddBox(b, kWood, Translation({1.985f, (foot + head) / 2, 0}), {0.04f, (head - foot) / 2, kHalfWidth}, 1.5f);
}

// Half breadth of the inside at height y over station u (for the thwarts' ends).
float InsideHalfBreadthAt(float u, float y) {
  float best = 0;
  for (int k = 0; k <= 200; ++k) {
    const Vec3 p = InsidePoint(u, float(k) / 200, 1);
    if (p.y <= y) best = p.z;
  }
  return best;
}

void AddThwarts(MeshBuilder& b) {
  const struct {
    float x, top;
  } thwarts[] = {{-1.35f, 0.40f}, {0.05f, 0.40f}, {1.05f, 0.46f}};
  for (const auto& t : thwarts) {
    const float half = InsideHalfBreadthAt(t.x / 2, t.top - 0.02f);
    AddBox(b, kWood, Translation({t.x, t.top - 0.018f, 0}), {0.11f, 0.018f, half}, 1.2f);
  }
}

// An oar shipped in its rowlock: the loom from the handle inside the boat, through the
// rowlock, down to the blade that rests on the water.
void AddOar(MeshBuilder& b, float side) {
  const float lockU = 0.25f;
  const Vec3 lock = HullPoint(lockU, 1, side) + Vec3{0, 0.035f, 0};
  const Vec3 tip{-0.55f, 0.085f, side * 2.35f};
  const Vec3 along = Normalize(lock - tip);  // from the blade towards the handle
  const Vec3 handle = lock + 0.55f * along;
  const Vec3 bladeRoot = tip + 0.56f * along;
  AddRod(b, kWood, handle, bladeRoot, 0.022f, 8, 2.0f);
  AddRod(b, kWood, handle, handle + 0.16f * along, 0.03f, 8, 2.0f);  // the grip
  const Vec3 width = Normalize(Cross(along, Vec3{0, 1, 0}));
  const Vec3 thin = Cross(width, along);
  Matrix blade;
  const Vec3 rows[4] = {along, thin, width, tip + 0.28f * along};
  for (int r = 0; r < 4; ++r) {
    blade.m[r][0] = rows[r].x;
    blade.m[r][1] = rows[r].y;
    blade.m[r][2] = rows[r].z;
  }
  AddBox(b, kWood, blade, {0.28f, 0.008f, 0.075f}, 2.0f);
  // The rowlock: a pin through the gunwale and the horns that hold the loom.
  AddRod(b, kIron, HullPoint(lockU, 1, side) - Vec3{0, 0.04f, 0}, lock, 0.014f, 6, 4.0f);
  const Vec3 across = Normalize(Cross(along, Vec3{0, 1, 0}));
  AddRod(b, kIron, lock - 0.035f * across, lock + 0.035f * across, 0.01f, 6, 4.0f);
  for (float s : {-1.0f, 1.0f}) {
    const Vec3 base = lock + s * 0.035f * across;
    AddRod(b, kIron, base, base + Vec3{0, 0.05f, 0}, 0.01f, 6, 4.0f);
  }
}

EmdFile BuildBoat() {
  EmdFile file;
  file.materials = TexturedMaterials({"boat_hull.jpg", "boat_inside.jpg", "boat_wood.jpg", "iron_fittings.jpg"});
  MeshBuilder b("boat");
  AddPlanking(b);
  AddGunwale(b);
  AddTransom(b);
  AddKeelAndStem(b);
  AddThwarts(b);
  AddOar(b, 1);
  AddOar(b, -1);
  file.meshes.push_back(b.mesh());
  return file;
}

// ---- Textures -------------------------------------------------------------------------------

constexpr int kTextureSize = 256;

// Wood grain along x (u): streaks that wander, in the tile's size so it wraps.
float Grain(float x, float y, uint32_t seed) {
  const float wobble = FractalNoise(x * 2, y * 4, 2, 3, seed) * 3;
  const float rings = 0.5f + 0.5f * std::sin((y * 90 + wobble) * kPi);
  return 0.45f * rings * rings + 0.55f * FractalNoise(x * 4, y * 48, 4, 3, seed + 7);
}

// Planking: plank edges across v every 1/planks, darker where one plank laps over the next.
float LapShade(float v, int planks) {
  const float f = v * float(planks) - std::floor(v * float(planks));
  if (f < 0.06f) return 0.72f + 0.28f * f / 0.06f;  // the shadow under the upper plank
  if (f > 0.96f) return 1.12f;                       // the lit edge of the lap
  return 1.0f;
}

Canvas PaintHull() {
  Canvas c(kTextureSize, kTextureSize, {0, 0, 0, 1});
  const Colour bottom{0.42f, 0.17f, 0.12f, 1}, body{0.12f, 0.33f, 0.38f, 1}, strake{0.88f, 0.86f, 0.80f, 1};
  const Colour wood{0.55f, 0.38f, 0.22f, 1};
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x) {
      const float u = (float(x) + 0.5f) / kTextureSize, v = (float(y) + 0.5f) / kTextureSize;
      Colour paint = v < 0.17f ? bottom : v < 0.86f ? body : strake;
      if (v > 0.16f && v < 0.18f) paint = ScaledColour(body, 0.7f);  // the boot-top line
      const float weather = FractalNoise(u * 8, v * 4, 8, 4, 11);
      paint = ScaledColour(paint, 0.85f + 0.3f * weather);
      // Worn spots show the wood below.
      if (FractalNoise(u * 16, v * 16, 16, 3, 23) > 0.74f) paint = MixColour(paint, wood, 0.7f);
      c.At(x, y) = ScaledColour(paint, LapShade(v, 7));
    }
  return c;
}

Canvas PaintWood(float shade, uint32_t seed) {
  Canvas c(kTextureSize, kTextureSize, {0, 0, 0, 1});
  const Colour light{0.72f, 0.52f, 0.30f, 1}, dark{0.45f, 0.28f, 0.14f, 1};
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x) {
      const float u = (float(x) + 0.5f) / kTextureSize, v = (float(y) + 0.5f) / kTextureSize;
      Colour wood = MixColour(dark, light, Grain(u, v, seed));
      const float seam = v * 6 - std::floor(v * 6);
      if (seam < 0.03f) wood = ScaledColour(wood, 0.55f);
      c.At(x, y) = ScaledColour(wood, shade);
    }
  return c;
}

}  // namespace

bool WriteBoat(const std::string& archive) {
  return WriteModelFile(archive, "Boat.emd", BuildBoat()) && WriteModelTexture(archive, "boat_hull.jpg", PaintHull()) &&
         WriteModelTexture(archive, "boat_inside.jpg", PaintWood(0.62f, 5)) &&
         WriteModelTexture(archive, "boat_wood.jpg", PaintWood(1.0f, 3));
}

}  // namespace mediagen
