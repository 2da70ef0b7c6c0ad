// Small vector, quaternion and matrix maths for authoring models, independent of the saver's
// own headers so that any tool can link it.
//
// Conventions are the saver's (Direct3D's): left-handed, y up, matrices row by row with points
// as row vectors (p' = p x M, translation in row 4). Quaternions are (x, y, z, w) and turn into
// matrices the way the saver's animation does, so keys written from them pose as authored.
// Angles are radians.
#pragma once

#include <cmath>

namespace modelwriter {

struct Vec2 {
  float u = 0, v = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(float s, Vec3 v) { return {s * v.x, s * v.y, s * v.z}; }
inline Vec3 operator*(Vec3 v, float s) { return s * v; }
inline bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 v) { return std::sqrt(Dot(v, v)); }
// v / |v|, or (0, 0, 0) for a zero vector.
Vec3 Normalize(Vec3 v);
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + t * (b - a); }

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
};

// The rotation by angle about axis (any length but zero).
Quat QuatFromAxisAngle(Vec3 axis, float angle);

struct Matrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};  // identity
};

Matrix Translation(Vec3 t);
Matrix Scaling(Vec3 s);
// The rotation a unit quaternion stands for, with no translation.
Matrix RotationFromQuat(Quat q);
inline Matrix RotationAxis(Vec3 axis, float angle) { return RotationFromQuat(QuatFromAxisAngle(axis, angle)); }
// a x b: a applies first.
Matrix Multiply(const Matrix& a, const Matrix& b);
// The inverse of a matrix whose fourth column is (0, 0, 0, 1) (rotation, scale, translation).
Matrix InverseAffine(const Matrix& m);
Vec3 TransformPoint(Vec3 p, const Matrix& m);
// Rotation and scale only; no normalising.
Vec3 TransformNormal(Vec3 n, const Matrix& m);
// The rotation part of a matrix without scale as a unit quaternion (w >= 0).
Quat QuatFromRotation(const Matrix& m);
inline Vec3 TranslationOf(const Matrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

}  // namespace modelwriter
