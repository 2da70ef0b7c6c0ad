/*
 * Generates boxes, surfaces of revolution and rods as quads for a mesh builder. Positions and
 * normals are worked out in the shape's own frame and pass through the placement matrix just
 * before they are handed over. A rod is a turned profile with a frame built from its two ends. The
 * quads need not be wound consistently, because the builder turns each triangle by its normals, so
 * correct normals are what decides the visible side.
 */
#include "Shapes.h"

#include <cmath>

namespace modelwriter {
namespace {

constexpr float kTwoPi = 6.28318531f;

Corner Placed(const Matrix& placement, Vec3 position, Vec3 normal, Vec2 uv) {
  return {TransformPoint(position, placement), Normalize(TransformNormal(normal, placement)), uv};
}

// Outward normal (radius, y components) of the profile's step from p to q.
Vec2 StepNormal(const ProfilePoint& p, const ProfilePoint& q) {
  const float dr = q.radius - p.radius, dy = q.y - p.y;
  const float length = std::sqrt(dr * dr + dy * dy);
  // This is the step turned by a quarter: going straight up, (0, 1), gives (1, 0), away from the
  // axis; going inwards, (-1, 0), gives (0, 1), upwards. A step of no length gives a zero normal.
  return length > 0 ? Vec2{dy / length, -dr / length} : Vec2{};
}

Vec2 Average(Vec2 a, Vec2 b) {
  const float u = a.u + b.u, v = a.v + b.v;
  const float length = std::sqrt(u * u + v * v);
  // Opposite normals cancel out and have no mean direction, so the first one is used.
  return length > 0 ? Vec2{u / length, v / length} : a;
}

// Unit vectors x and z perpendicular to the unit vector y.
void Perpendiculars(Vec3 y, Vec3* x, Vec3* z) {
  // The helper must not be nearly parallel to y, or the cross product would shrink towards zero.
  // Below 0.9 its length stays above 0.43; steeper directions use the x axis instead.
  const Vec3 helper = std::fabs(y.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  *x = Normalize(Cross(helper, y));
  *z = Cross(y, *x);
}

}  // namespace

void AddBox(MeshBuilder& builder, int32_t material, const Matrix& placement, Vec3 halfSize, float uvScale) {
  const float h[3] = {halfSize.x, halfSize.y, halfSize.z};
  for (int axis = 0; axis < 3; ++axis)
    for (int side = -1; side <= 1; side += 2) {
      const int s = (axis + 1) % 3, t = (axis + 2) % 3;  // the face's own two axes
      Vec3 corners[4];
      Vec2 uvs[4];
      const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int i = 0; i < 4; ++i) {
        float p[3];
        p[axis] = float(side) * h[axis];
        p[s] = signs[i][0] * h[s];
        p[t] = signs[i][1] * h[t];
        corners[i] = {p[0], p[1], p[2]};
        // Coordinates start at 0 in one corner and grow with size: a half size of 2 at uvScale 0.5
        // runs from 0 to 2.
        uvs[i] = {(p[s] + h[s]) * uvScale, (p[t] + h[t]) * uvScale};
      }
      float n[3] = {0, 0, 0};
      n[axis] = float(side);
      const Vec3 normal{n[0], n[1], n[2]};
      builder.AddQuad(material, Placed(placement, corners[0], normal, uvs[0]),
                      Placed(placement, corners[1], normal, uvs[1]), Placed(placement, corners[2], normal, uvs[2]),
                      Placed(placement, corners[3], normal, uvs[3]));
    }
}

void AddLathe(MeshBuilder& builder, int32_t material, const Matrix& placement, const std::vector<ProfilePoint>& profile,
              int segments, float uRepeat, float vScale) {
  if (profile.size() < 2 || segments < 3) return;
  // v along the profile, and each step's outward normal.
  std::vector<float> vs(profile.size(), 0);
  std::vector<Vec2> steps(profile.size() - 1);
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    steps[i] = StepNormal(profile[i], profile[i + 1]);
    const float dr = profile[i + 1].radius - profile[i].radius, dy = profile[i + 1].y - profile[i].y;
    vs[i + 1] = vs[i] + std::sqrt(dr * dr + dy * dy) * vScale;
  }
  // The normal at point i on the side of step j (j = i - 1 or i).
  auto normalAt = [&](size_t i, size_t j) {
    // The end points have only one step beside them, and testing for them here also keeps steps[i
    // - 1] and steps[i] in range. At a crease each side keeps its own step's normal, so the shared
    // point gets two.
    if (profile[i].crease || i == 0 || i + 1 == profile.size()) return steps[j];
    return Average(steps[i - 1], steps[i]);
  };
  for (size_t j = 0; j + 1 < profile.size(); ++j) {
    const ProfilePoint& p = profile[j];
    const ProfilePoint& q = profile[j + 1];
    const Vec2 np = normalAt(j, j), nq = normalAt(j + 1, j);
    for (int k = 0; k < segments; ++k) {
      const float a0 = kTwoPi * float(k) / float(segments), a1 = kTwoPi * float(k + 1) / float(segments);
      // The last segment ends at uRepeat, not back at 0, so the texture runs on up to the seam: 4
      // segments with uRepeat 2 give 0, 0.5, 1, 1.5, 2.
      const float u0 = uRepeat * float(k) / float(segments), u1 = uRepeat * float(k + 1) / float(segments);
      auto corner = [&](const ProfilePoint& point, Vec2 normal, float angle, float u, float v) {
        const float c = std::cos(angle), s = std::sin(angle);
        return Placed(placement, {point.radius * c, point.y, point.radius * s}, {normal.u * c, normal.v, normal.u * s},
                      {u, v});
      };
      // Where a profile point lies on the axis, two corners coincide and the builder drops the
      // empty half, leaving a fan of triangles.
      builder.AddQuad(material, corner(p, np, a0, u0, vs[j]), corner(p, np, a1, u1, vs[j]),
                      corner(q, nq, a1, u1, vs[j + 1]), corner(q, nq, a0, u0, vs[j + 1]));
    }
  }
}

void AddRod(MeshBuilder& builder, int32_t material, Vec3 a, Vec3 b, float radius, int sides, float uvScale) {
  const float length = Length(b - a);
  if (length <= 0) return;
  const Vec3 y = (1.0f / length) * (b - a);
  Vec3 x, z;
  Perpendiculars(y, &x, &z);
  Matrix frame;
  // The rows are the images of the local axes and origin, so (0, 0, 0) lands on a and (0, length,
  // 0) on b.
  const Vec3 rows[4] = {x, y, z, a};
  for (int r = 0; r < 4; ++r) {
    frame.m[r][0] = rows[r].x;
    frame.m[r][1] = rows[r].y;
    frame.m[r][2] = rows[r].z;
  }
  // The walk goes out across the start cap, along the side and in over the end cap, giving normals
  // down, outwards and up. The creases keep the rims sharp.
  const std::vector<ProfilePoint> profile = {
      {0, 0, true}, {radius, 0, true}, {radius, length, true}, {0, length, true}};
  AddLathe(builder, material, frame, profile, sides, 1, uvScale);
}

}  // namespace modelwriter
