/*
 * Builds, combines and inverts transforms for row vectors, and converts rotations between
 * quaternions and matrices. Matrices start as the identity, so the builders and the inverse set
 * only the cells that differ and leave the fourth column at (0, 0, 0, 1). The two quaternion
 * conversions must keep matching signs, or a rotation taken through both would come back reversed.
 */
#include "ModelMath.h"

namespace modelwriter {

Vec3 Normalize(Vec3 v) {
  const float length = Length(v);
  return length > 0 ? (1.0f / length) * v : Vec3{};
}

Quat QuatFromAxisAngle(Vec3 axis, float angle) {
  const Vec3 a = Normalize(axis);
  const float s = std::sin(angle / 2);
  // A quaternion holds half the angle: 90 degrees about y gives (0, 0.707, 0, 0.707).
  return {a.x * s, a.y * s, a.z * s, std::cos(angle / 2)};
}

Matrix Translation(Vec3 t) {
  Matrix m;
  m.m[3][0] = t.x;
  m.m[3][1] = t.y;
  m.m[3][2] = t.z;
  return m;
}

Matrix Scaling(Vec3 s) {
  Matrix m;
  m.m[0][0] = s.x;
  m.m[1][1] = s.y;
  m.m[2][2] = s.z;
  return m;
}

// The same expression the saver's animation turns keys into bone matrices with.
Matrix RotationFromQuat(Quat q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  Matrix m;
  // Each row is where an axis goes. For 90 degrees about y, row 0 becomes (0, 0, -1) and row 2
  // becomes (1, 0, 0), so x turns to -z and z to x.
  m.m[0][0] = 1 - 2 * (y * y + z * z);
  m.m[0][1] = 2 * (x * y + z * w);
  m.m[0][2] = 2 * (x * z - y * w);
  m.m[1][0] = 2 * (x * y - z * w);
  m.m[1][1] = 1 - 2 * (x * x + z * z);
  m.m[1][2] = 2 * (y * z + x * w);
  m.m[2][0] = 2 * (x * z + y * w);
  m.m[2][1] = 2 * (y * z - x * w);
  m.m[2][2] = 1 - 2 * (x * x + y * y);
  return m;
}

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix out;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      out.m[i][j] = sum;
    }
  return out;
}

Matrix InverseAffine(const Matrix& m) {
  // Inverse of the upper 3x3 by cofactors, then the translation taken back through it.
  const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
  const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
  const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // A matrix that cannot be inverted gives zeros in the upper 3x3 and the translation, not a
  // division by zero.
  const float r = det != 0 ? 1 / det : 0;
  Matrix out;
  out.m[0][0] = (e * i - f * h) * r;
  out.m[0][1] = (c * h - b * i) * r;
  out.m[0][2] = (b * f - c * e) * r;
  out.m[1][0] = (f * g - d * i) * r;
  out.m[1][1] = (a * i - c * g) * r;
  out.m[1][2] = (c * d - a * f) * r;
  out.m[2][0] = (d * h - e * g) * r;
  out.m[2][1] = (b * g - a * h) * r;
  out.m[2][2] = (a * e - b * d) * r;
  // From p' = p x A + t follows p = p' x inverse(A) - t x inverse(A), so the nine cells above must
  // be filled first. Scale 2 with translation 4 inverts to scale 0.5 with translation -2: 1 goes
  // to 6 and back to 1.
  const Vec3 t = TransformNormal(TranslationOf(m), out);
  out.m[3][0] = -t.x;
  out.m[3][1] = -t.y;
  out.m[3][2] = -t.z;
  return out;
}

Vec3 TransformPoint(Vec3 p, const Matrix& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

Vec3 TransformNormal(Vec3 n, const Matrix& m) {
  // Using the same 3x3 as for points keeps a normal perpendicular to its surface under rotation
  // and uniform scale, but not under uneven scale.
  return {n.x * m.m[0][0] + n.y * m.m[1][0] + n.z * m.m[2][0], n.x * m.m[0][1] + n.y * m.m[1][1] + n.z * m.m[2][1],
          n.x * m.m[0][2] + n.y * m.m[1][2] + n.z * m.m[2][2]};
}

// Inverts RotationFromQuat, taking the largest of w, x, y, z from the diagonal first.
Quat QuatFromRotation(const Matrix& m) {
  const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
  Quat q;
  if (trace > 0) {
    // For a rotation the trace is 4w² - 1, so here w is above 0.5 and s is 4w; the difference of
    // two mirrored cells is 4xw, 4yw or 4zw.
    const float s = std::sqrt(trace + 1) * 2;
    q = {(m.m[1][2] - m.m[2][1]) / s, (m.m[2][0] - m.m[0][2]) / s, (m.m[0][1] - m.m[1][0]) / s, s / 4};
  } else if (m.m[0][0] >= m.m[1][1] && m.m[0][0] >= m.m[2][2]) {
    const float s = std::sqrt(1 + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2;
    q = {s / 4, (m.m[0][1] + m.m[1][0]) / s, (m.m[2][0] + m.m[0][2]) / s, (m.m[1][2] - m.m[2][1]) / s};
  } else if (m.m[1][1] >= m.m[2][2]) {
    // Here s is four times y. With the trace at or below 0 the largest of x, y, z is at least 0.5,
    // so the divisor stays at 2 or more. A half turn about y has the diagonal -1, 1, -1, which
    // gives s = 4, y = 1 and w = 0.
    const float s = std::sqrt(1 + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2;
    q = {(m.m[0][1] + m.m[1][0]) / s, s / 4, (m.m[1][2] + m.m[2][1]) / s, (m.m[2][0] - m.m[0][2]) / s};
  } else {
    const float s = std::sqrt(1 + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2;
    q = {(m.m[2][0] + m.m[0][2]) / s, (m.m[1][2] + m.m[2][1]) / s, s / 4, (m.m[0][1] - m.m[1][0]) / s};
  }
  if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

}  // namespace modelwriter
