// D3DX matrices: products, inverse and the standard transforms, row-vector convention.
#include <d3dx8math.h>

#include <cmath>

namespace {

D3DXMATRIX Identity() {
  return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

// Element [i][j] is row i of a times column j of b. With row vectors v * (a * b) equals (v * a) *
// b, so a acts on a point first and b second. The sum is gathered in a local, so the callers may
// store the result over either operand, as operator*= does.
D3DXMATRIX Product(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  D3DXMATRIX out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                    a.m[i][3] * b.m[3][j];
    }
  }
  return out;
}

// The three axes of a view matrix go into its columns; the fourth row moves the eye to 0.
D3DXMATRIX ViewFromAxes(const D3DXVECTOR3& x, const D3DXVECTOR3& y, const D3DXVECTOR3& z,
                        const D3DXVECTOR3& eye) {
  // A point times this matrix gets its dot product with each axis, less the same dot product of
  // the eye. This inverts the camera's placement only while the axes are unit length and
  // perpendicular. With the world axes and the eye at (0, 0, -5) the fourth row is (0, 0, 5, 1),
  // so the world origin lands at z = 5.
  return D3DXMATRIX(x.x, y.x, z.x, 0,  //
                    x.y, y.y, z.y, 0,  //
                    x.z, y.z, z.z, 0,  //
                    -D3DXVec3Dot(&x, &eye), -D3DXVec3Dot(&y, &eye), -D3DXVec3Dot(&z, &eye), 1);
}

// The view matrix of a camera at eye whose z axis points along z.
D3DXMATRIX LookAlong(D3DXVECTOR3 z, const D3DXVECTOR3& up, const D3DXVECTOR3& eye) {
  // z comes in by value, so it can be normalized in place. up needs neither unit length nor a
  // right angle to z; only its direction across z counts. If up is parallel to z, or z is zero,
  // the cross product is zero, D3DXVec3Normalize leaves it zero, and the x and y columns of the
  // result vanish.
  D3DXVECTOR3 x, y;
  D3DXVec3Normalize(&z, &z);
  // The operand order sets the handedness: up (0, 1, 0) and z (0, 0, 1) give x (1, 0, 0). Swapping
  // them would mirror the view.
  D3DXVec3Cross(&x, &up, &z);
  D3DXVec3Normalize(&x, &x);
  // z and x are already unit length and perpendicular, so y needs no normalizing of its own.
  D3DXVec3Cross(&y, &z, &x);
  return ViewFromAxes(x, y, z, eye);
}

}  // namespace

// ---- operators ------------------------------------------------------------------------------

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) { return *this = Product(*this, mat); }

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& mat) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] += mat.m[i][j];
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& mat) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] -= mat.m[i][j];
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator*=(FLOAT s) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] *= s;
  return *this;
}

// Each element is divided directly, with no test of s: a zero gives infinities or NaN by the usual
// floating-point rules.
D3DXMATRIX& D3DXMATRIX::operator/=(FLOAT s) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] /= s;
  return *this;
}

D3DXMATRIX D3DXMATRIX::operator-() const { return *this * -1.0f; }
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& mat) const { return Product(*this, mat); }
// This and the operators below work on a copy of the left operand through the compound forms, so
// neither operand changes.
D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& mat) const { return D3DXMATRIX(*this) += mat; }
D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& mat) const { return D3DXMATRIX(*this) -= mat; }
D3DXMATRIX D3DXMATRIX::operator*(FLOAT s) const { return D3DXMATRIX(*this) *= s; }
D3DXMATRIX D3DXMATRIX::operator/(FLOAT s) const { return D3DXMATRIX(*this) /= s; }

// Exact comparison with no tolerance: one rounding error makes two matrices differ, a NaN element
// makes a matrix unequal even to itself, and 0 equals -0.
bool D3DXMATRIX::operator==(const D3DXMATRIX& mat) const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m[i][j] != mat.m[i][j]) return false;
  return true;
}

// ---- basic ----------------------------------------------------------------------------------

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut) {
  *pOut = Identity();
  return pOut;
}

// Inherits the exact test of operator==, so a rotation multiplied by its inverse may fail it
// through rounding alone.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* pM) { return *pM == Identity() ? TRUE : FALSE; }

// Applies pM1 first, then pM2. pOut may be either input, since Product finishes its local result
// before the assignment.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  *pOut = Product(*pM1, *pM2);
  return pOut;
}

// Built in a temporary so that pOut may equal pM; in place, element [0][1] would be overwritten
// before [1][0] had read it.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM) {
  D3DXMATRIX t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t.m[i][j] = pM->m[j][i];
  *pOut = t;
  return pOut;
}

// Cofactors from the 2x2 minors of the two upper and the two lower rows (Laplace expansion).
namespace {

// Both values come from the same minors. A matrix times its adjugate is the determinant times the
// identity, which is why D3DXMatrixInverse needs only one further scaling.
struct Cofactors {
  D3DXMATRIX adjugate;  // transposed cofactors
  FLOAT determinant;
};

// The s values are minors of rows 0 and 1, the c values of rows 2 and 3. Equal indices mean equal
// column pairs: 0 is columns 0 and 1, then 0-2, 0-3, 1-2, 1-3, and 5 is columns 2 and 3.
Cofactors Adjugate(const D3DXMATRIX& a) {
  const FLOAT(*m)[4] = a.m;
  const FLOAT s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  const FLOAT s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
  const FLOAT s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
  const FLOAT s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
  const FLOAT s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
  const FLOAT s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
  const FLOAT c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
  const FLOAT c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
  const FLOAT c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
  const FLOAT c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
  const FLOAT c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
  const FLOAT c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];

  Cofactors r;
  // Each s is paired with the c of the two columns it leaves out, so the indices add up to 5. For
  // a diagonal of 2, 4, 5, 1 only s0 = 8 and c5 = 5 count, giving 40.
  r.determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  D3DXMATRIX& o = r.adjugate;
  // Columns 0 and 1 of the adjugate use the lower minors c, columns 2 and 3 the upper minors s. In
  // the diagonal example this element is 4 * 5 = 20, and 20 / 40 gives the expected inverse of 2,
  // which is 0.5.
  o.m[0][0] = m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3;
  o.m[0][1] = -m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3;
  o.m[0][2] = m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3;
  o.m[0][3] = -m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3;
  o.m[1][0] = -m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1;
  o.m[1][1] = m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1;
  o.m[1][2] = -m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1;
  o.m[1][3] = m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1;
  o.m[2][0] = m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0;
  o.m[2][1] = -m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0;
  o.m[2][2] = m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0;
  o.m[2][3] = -m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0;
  o.m[3][0] = -m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0;
  o.m[3][1] = m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0;
  o.m[3][2] = -m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0;
  o.m[3][3] = m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0;
  return r;
}

}  // namespace

FLOAT D3DXMatrixDeterminant(const D3DXMATRIX* pM) { return Adjugate(*pM).determinant; }

// pDeterminant is optional and is written before the singular test, so a caller gets the 0 along
// with the null result. In that case pOut is left untouched. Only an exact zero counts as
// singular; a tiny determinant still yields a matrix, with very large elements. pOut may equal pM,
// because the adjugate is a separate copy.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM) {
  Cofactors c = Adjugate(*pM);
  if (pDeterminant) *pDeterminant = c.determinant;
  if (c.determinant == 0.0f) return nullptr;
  *pOut = c.adjugate * (1.0f / c.determinant);
  return pOut;
}

// ---- transforms -----------------------------------------------------------------------------

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz) {
  *pOut = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
  return pOut;
}

// The offset sits in the fourth row, where a row vector's w multiplies it: points with w = 1 move,
// directions with w = 0 do not.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z) {
  *pOut = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
  return pOut;
}

// Angles here and below are in radians. A quarter turn takes +y to +z, as the second row (0, c, s)
// shows.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, FLOAT angle) {
  const FLOAT c = std::cos(angle), s = std::sin(angle);
  *pOut = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
  return pOut;
}

// A quarter turn takes +z to +x, so the minus sign stands in the first row, unlike in the X and Z
// rotations.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT angle) {
  const FLOAT c = std::cos(angle), s = std::sin(angle);
  *pOut = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
  return pOut;
}

// A quarter turn takes +x to +y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT angle) {
  const FLOAT c = std::cos(angle), s = std::sin(angle);
  *pOut = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return pOut;
}

// The axis may have any length but zero: a zero axis stays zero through the normalizing and leaves
// cos(angle) on the diagonal instead of a rotation. For the axis (0, 0, 1) the terms reduce to
// those of D3DXMatrixRotationZ.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, FLOAT angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, pV);
  const FLOAT c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  *pOut = D3DXMATRIX(t * v.x * v.x + c, t * v.x * v.y + s * v.z, t * v.x * v.z - s * v.y, 0,
                     t * v.x * v.y - s * v.z, t * v.y * v.y + c, t * v.y * v.z + s * v.x, 0,
                     t * v.x * v.z + s * v.y, t * v.y * v.z - s * v.x, t * v.z * v.z + c, 0,  //
                     0, 0, 0, 1);
  return pOut;
}

// Expects a unit quaternion and does not normalize it; another length gives a matrix that is no
// pure rotation. For (0, 0, 0.7071, 0.7071) the first row is about (0, 1, 0), the quarter turn
// about z.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ) {
  const FLOAT x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
  *pOut = D3DXMATRIX(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0,
                     2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0,
                     2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0,
                     0, 0, 0, 1);
  return pOut;
}

// Roll applies first, then pitch, then yaw, the reverse of the parameter order.
// D3DXQuaternionRotationYawPitchRoll uses the same sequence, so a change here must be made there
// too.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, FLOAT yaw, FLOAT pitch, FLOAT roll) {
  D3DXMATRIX r, p, y;
  D3DXMatrixRotationZ(&r, roll);
  D3DXMatrixRotationX(&p, pitch);
  D3DXMatrixRotationY(&y, yaw);
  *pOut = r * p * y;
  return pOut;
}

// z runs from the eye to the target, so what the camera looks at ends up at positive z.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
  *pOut = LookAlong(*pAt - *pEye, *pUp, *pEye);
  return pOut;
}

// Right-handed: the camera looks down its -z axis.
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
  *pOut = LookAlong(*pEye - *pAt, *pUp, *pEye);
  return pOut;
}

// After the divide by w, which is the view-space z, depth is q * (z - zn) / z: 0 at zn and 1 at
// zf. zn and zf must differ, and aspect must not be zero.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf) {
  // fovy is the full vertical angle. At 90 degrees ys is 1, and an aspect of 4/3 makes xs 0.75.
  const FLOAT ys = 1.0f / std::tan(fovy / 2.0f), xs = ys / aspect;
  const FLOAT q = zf / (zf - zn);
  *pOut = D3DXMATRIX(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
  return pOut;
}

// Visible points have negative z, so w is -z and q is negative; z = -zn still maps to 0 and z =
// -zf to 1.
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf) {
  const FLOAT ys = 1.0f / std::tan(fovy / 2.0f), xs = ys / aspect;
  const FLOAT q = zf / (zn - zf);
  *pOut = D3DXMATRIX(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, q, -1, 0, 0, zn * q, 0);
  return pOut;
}

// w and h are the size of the view volume at the near plane: x = w / 2 at z = zn comes out as 1
// after the divide.
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  const FLOAT q = zf / (zf - zn);
  *pOut = D3DXMATRIX(2.0f * zn / w, 0, 0, 0, 0, 2.0f * zn / h, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
  return pOut;
}

// w stays 1, so size does not change with distance. Depth is (z - zn) / (zf - zn), linear from 0
// to 1.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  *pOut = D3DXMATRIX(2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, 1.0f / (zf - zn), 0,  //
                     0, 0, zn / (zn - zf), 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  *pOut = D3DXMATRIX(2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, 1.0f / (zn - zf), 0,  //
                     0, 0, zn / (zn - zf), 1);
  return pOut;
}

// Maps l to -1 and r to 1, b to -1 and t to 1. With l = 0, r = 640, t = 0, b = 480, pixel
// coordinates with y downwards fill the view: y = 0 goes to 1 and y = 480 to -1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                       FLOAT zf) {
  *pOut = D3DXMATRIX(2.0f / (r - l), 0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, 1.0f / (zf - zn), 0,
                     (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1);
  return pOut;
}

// Moves a point by minus twice its signed distance along the normal, which holds only for a unit
// normal, hence the normalizing. For the plane y = 1, that is (0, 1, 0, -1), y = 3 becomes -3 + 2
// = -1. A mirror reverses triangle winding. A plane with a zero normal gives the identity.
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* pOut, const D3DXPLANE* pPlane) {
  D3DXPLANE p;
  D3DXPlaneNormalize(&p, pPlane);
  const FLOAT a = -2.0f * p.a, b = -2.0f * p.b, c = -2.0f * p.c;
  *pOut = D3DXMATRIX(a * p.a + 1.0f, b * p.a, c * p.a, 0,  //
                     a * p.b, b * p.b + 1.0f, c * p.b, 0,  //
                     a * p.c, b * p.c, c * p.c + 1.0f, 0,  //
                     a * p.d, b * p.d, c * p.d, 1);
  return pOut;
}
