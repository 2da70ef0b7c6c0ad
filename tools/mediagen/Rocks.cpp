// The boulders: lumpy, flat-bottomed, faceted stones.
#include <algorithm>
#include <cmath>

#include "MeshBuilder.h"
#include "Noise.h"
#include "VillageModelParts.h"

namespace mediagen {

using namespace modelwriter;

EmdFile BuildRock(bool large) {
  constexpr int kRings = 8, kSegments = 14;
  constexpr float kPi = 3.14159265f;
  const Shape shape = ShapeOf(large ? Building::kRockLarge : Building::kRockSmall);
  const uint32_t seed = large ? 4537 : 4538;
  // A sphere of ring and segment points pushed in and out by noise, squashed to the boulder's
  // size and cut flat underneath.
  auto point = [&](int ring, int segment) {
    const float lat = -kPi / 2 + kPi * float(ring) / kRings, lon = 2 * kPi * float(segment % kSegments) / kSegments;
    const Vec3 d = {std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
    const float r = 1 + 0.22f * Fbm3(d.x * 1.7f, d.y * 1.7f, d.z * 1.7f, 3, seed);
    Vec3 p = {d.x * r * shape.halfX, d.y * r * shape.height / 2, d.z * r * shape.halfZ};
    p.y = std::max(p.y, -0.3f * shape.height);
    return Vec3{p.x, p.y + 0.3f * shape.height, p.z};
  };
  MeshBuilder b("rock");
  for (int ring = 0; ring < kRings; ++ring)
    for (int segment = 0; segment < kSegments; ++segment) {
      const Vec3 a = point(ring, segment), c = point(ring, segment + 1);
      const Vec3 d = point(ring + 1, segment), e = point(ring + 1, segment + 1);
      const float u0 = float(segment) / kSegments * 3, u1 = float(segment + 1) / kSegments * 3;
      const float v0 = float(ring) / kRings * 2, v1 = float(ring + 1) / kRings * 2;
      // Each triangle flat: its own face normal at all three corners.
      auto face = [&](Vec3 p, Vec3 q, Vec3 s, Vec2 tp, Vec2 tq, Vec2 ts) {
        Vec3 n = Normalize(Cross(q - p, s - p));
        const Vec3 centre = (1.0f / 3) * (p + q + s) - Vec3{0, 0.3f * shape.height, 0};
        if (Dot(n, centre) < 0) n = -n;
        b.AddTriangle(0, {p, n, tp}, {q, n, tq}, {s, n, ts});
      };
      face(a, c, e, {u0, v0}, {u1, v0}, {u1, v1});
      face(a, e, d, {u0, v0}, {u1, v1}, {u0, v1});
    }
  EmdFile file;
  file.materials = Materials({"boulder.jpg"});
  file.meshes.push_back(b.mesh());
  return file;
}

}  // namespace mediagen
