/*
 * Multiplies and inverts 4 x 4 matrices, inverts the upper 3 x 3 part, and moves planes between
 * spaces. The functions are independent of each other and keep no state; TransformPlane expects
 * its caller to have inverted the matrix already.
 */
#include "MatrixMath.h"

#include <cmath>

namespace d3d8impl {

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

bool Invert(const D3DMATRIX& matrix, D3DMATRIX* out) {
  // Gauss-Jordan with partial pivoting, in double for the small determinants of projections.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = matrix.m[i][j];
      a[i][j + 4] = i == j ? 1.0 : 0.0;
    }
  for (int col = 0; col < 4; ++col) {
    // Taking the largest remaining entry as pivot avoids dividing by a zero or tiny diagonal value
    // when another row can serve.
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    if (std::fabs(a[pivot][col]) < 1e-30) return false;
    if (pivot != col)
      for (int j = 0; j < 8; ++j) {
        const double t = a[col][j];
        a[col][j] = a[pivot][j];
        a[pivot][j] = t;
      }
    const double inv = 1.0 / a[col][col];
    for (int j = 0; j < 8; ++j) a[col][j] *= inv;
    // Clears the column above the pivot as well as below it, so the left half ends as the identity
    // and the right half as the inverse.
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      const double f = a[r][col];
      if (f == 0.0) continue;
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = static_cast<float>(a[i][j + 4]);
  return true;
}

bool Invert3x3(const D3DMATRIX& m, float out[9]) {
  // The inverse is the transposed cofactor matrix divided by the determinant, which is why out[1]
  // is built from b, c, h and i rather than from row one's own minor.
  const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, i = m._33;
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  if (std::fabs(det) < 1e-30f) return false;
  const float s = 1.0f / det;
  out[0] = (e * i - f * h) * s;
  out[1] = (c * h - b * i) * s;
  out[2] = (b * f - c * e) * s;
  out[3] = (f * g - d * i) * s;
  out[4] = (a * i - c * g) * s;
  out[5] = (c * d - a * f) * s;
  out[6] = (d * h - e * g) * s;
  out[7] = (b * g - a * h) * s;
  out[8] = (a * e - b * d) * s;
  return true;
}

// out must not be the same array as plane, because out[0] is written before plane[0] is read for
// the next row.
void TransformPlane(const float plane[4], const D3DMATRIX& inv, float out[4]) {
  // x = x' M^-1, so x . p = x' (M^-1 p): row j of M^-1 dotted with p.
  for (int j = 0; j < 4; ++j)
    out[j] = inv.m[j][0] * plane[0] + inv.m[j][1] * plane[1] + inv.m[j][2] * plane[2] + inv.m[j][3] * plane[3];
}

}  // namespace d3d8impl
