// A point or direction in the scene's world units, as the data files store it: three floats.
// The few operators are what laying out a track needs; each is the plain per-axis expression,
// so a point built with them has the same bits as one built by hand.
#pragma once

namespace scenefiles {

struct Vec3 {
  float x = 0, y = 0, z = 0;

  bool operator==(const Vec3&) const = default;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(float s, Vec3 v) { return {s * v.x, s * v.y, s * v.z}; }

}  // namespace scenefiles
