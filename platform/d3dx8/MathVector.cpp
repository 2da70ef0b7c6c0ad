// D3DX vectors, planes and colours.
#include <d3dx8math.h>

#include <cmath>

// ---- 2-vectors ------------------------------------------------------------------------------

FLOAT D3DXVec2LengthSq(const D3DXVECTOR2* pV) { return pV->x * pV->x + pV->y * pV->y; }
FLOAT D3DXVec2Length(const D3DXVECTOR2* pV) { return std::sqrt(D3DXVec2LengthSq(pV)); }
FLOAT D3DXVec2Dot(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) { return pV1->x * pV2->x + pV1->y * pV2->y; }

D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) {
  *pOut = *pV1 + *pV2;
  return pOut;
}

D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) {
  *pOut = *pV1 - *pV2;
  return pOut;
}

D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, FLOAT s) {
  *pOut = *pV * s;
  return pOut;
}

// s is not clamped: 0 gives pV1, 1 gives pV2 up to rounding, and values outside that range
// extrapolate along the line.
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2, FLOAT s) {
  *pOut = D3DXVECTOR2(pV1->x + s * (pV2->x - pV1->x), pV1->y + s * (pV2->y - pV1->y));
  return pOut;
}

// A zero vector yields zero instead of a division by zero, so callers must not assume a unit
// result.
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV) {
  const FLOAT len = D3DXVec2Length(pV);
  *pOut = len == 0.0f ? D3DXVECTOR2(0, 0) : *pV / len;
  return pOut;
}

// ---- 3-vectors ------------------------------------------------------------------------------

FLOAT D3DXVec3LengthSq(const D3DXVECTOR3* pV) { return pV->x * pV->x + pV->y * pV->y + pV->z * pV->z; }
FLOAT D3DXVec3Length(const D3DXVECTOR3* pV) { return std::sqrt(D3DXVec3LengthSq(pV)); }

FLOAT D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

// (1, 0, 0) and (0, 1, 0) give (0, 0, 1); swapping the operands negates the result. All three
// components are computed before the store, so pOut may be one of the inputs.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  *pOut = D3DXVECTOR3(pV1->y * pV2->z - pV1->z * pV2->y, pV1->z * pV2->x - pV1->x * pV2->z,
                      pV1->x * pV2->y - pV1->y * pV2->x);
  return pOut;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  *pOut = *pV1 + *pV2;
  return pOut;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  *pOut = *pV1 - *pV2;
  return pOut;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, FLOAT s) {
  *pOut = *pV * s;
  return pOut;
}

D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2, FLOAT s) {
  *pOut = D3DXVECTOR3(pV1->x + s * (pV2->x - pV1->x), pV1->y + s * (pV2->y - pV1->y),
                      pV1->z + s * (pV2->z - pV1->z));
  return pOut;
}

// Each component is chosen separately, so the result may equal neither input: (1, 5, 3) and (4, 2,
// 3) give (1, 2, 3). Run over a set of points, this finds the low corner of their bounding box.
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  *pOut = D3DXVECTOR3(pV1->x < pV2->x ? pV1->x : pV2->x, pV1->y < pV2->y ? pV1->y : pV2->y,
                      pV1->z < pV2->z ? pV1->z : pV2->z);
  return pOut;
}

// The high-corner counterpart of D3DXVec3Minimize: the same two inputs give (4, 5, 3).
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  *pOut = D3DXVECTOR3(pV1->x > pV2->x ? pV1->x : pV2->x, pV1->y > pV2->y ? pV1->y : pV2->y,
                      pV1->z > pV2->z ? pV1->z : pV2->z);
  return pOut;
}

// The length is taken before pOut is written, so normalizing in place works; LookAlong and
// D3DXPlaneFromPoints depend on that. They also rely on zero staying zero for degenerate input.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
  const FLOAT len = D3DXVec3Length(pV);
  *pOut = len == 0.0f ? D3DXVECTOR3(0, 0, 0) : *pV / len;
  return pOut;
}

// Takes w as 1, so the matrix's translation applies. The result keeps its w, undivided, for
// callers that need homogeneous coordinates.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  const D3DXVECTOR4 v(pV->x, pV->y, pV->z, 1.0f);
  return D3DXVec4Transform(pOut, &v, pM);
}

// For points through a projection: the divide by w brings the result back to three dimensions. An
// affine matrix leaves w at 1 and the divide changes nothing. w is not tested, so a point that
// gets w = 0, such as one in the eye plane of a perspective projection, has no finite result.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  D3DXVECTOR4 h;
  D3DXVec3Transform(&h, pV, pM);
  *pOut = D3DXVECTOR3(h.x / h.w, h.y / h.w, h.z / h.w);
  return pOut;
}

// Uses only the upper three rows and columns, so directions turn and scale but ignore translation.
// The result is not normalized again. To keep surface normals perpendicular under uneven scaling,
// pass the inverse transpose of the matrix used for the points.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  const FLOAT x = pV->x, y = pV->y, z = pV->z;
  *pOut = D3DXVECTOR3(x * pM->_11 + y * pM->_21 + z * pM->_31, x * pM->_12 + y * pM->_22 + z * pM->_32,
                      x * pM->_13 + y * pM->_23 + z * pM->_33);
  return pOut;
}

// ---- 4-vectors ------------------------------------------------------------------------------

FLOAT D3DXVec4LengthSq(const D3DXVECTOR4* pV) { return D3DXVec4Dot(pV, pV); }
FLOAT D3DXVec4Length(const D3DXVECTOR4* pV) { return std::sqrt(D3DXVec4LengthSq(pV)); }

FLOAT D3DXVec4Dot(const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z + pV1->w * pV2->w;
}

D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  *pOut = *pV1 + *pV2;
  return pOut;
}

D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  *pOut = *pV1 - *pV2;
  return pOut;
}

D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, FLOAT s) {
  *pOut = *pV * s;
  return pOut;
}

D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2, FLOAT s) {
  *pOut = D3DXVECTOR4(pV1->x + s * (pV2->x - pV1->x), pV1->y + s * (pV2->y - pV1->y),
                      pV1->z + s * (pV2->z - pV1->z), pV1->w + s * (pV2->w - pV1->w));
  return pOut;
}

// w counts towards the length, so this is not the divide by w: (0, 0, 3, 4) has length 5 and
// becomes (0, 0, 0.6, 0.8).
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV) {
  const FLOAT len = D3DXVec4Length(pV);
  *pOut = len == 0.0f ? D3DXVECTOR4(0, 0, 0, 0) : *pV / len;
  return pOut;
}

// Row vector times matrix: each output component is the dot product of the vector with one column.
// D3DXVec3Transform and D3DXPlaneTransform both go through here, so the convention is set in this
// one place.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM) {
  const FLOAT x = pV->x, y = pV->y, z = pV->z, w = pV->w;
  *pOut = D3DXVECTOR4(x * pM->_11 + y * pM->_21 + z * pM->_31 + w * pM->_41,
                      x * pM->_12 + y * pM->_22 + z * pM->_32 + w * pM->_42,
                      x * pM->_13 + y * pM->_23 + z * pM->_33 + w * pM->_43,
                      x * pM->_14 + y * pM->_24 + z * pM->_34 + w * pM->_44);
  return pOut;
}

// ---- planes ---------------------------------------------------------------------------------

FLOAT D3DXPlaneDot(const D3DXPLANE* pP, const D3DXVECTOR4* pV) {
  return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d * pV->w;
}

// Treats pV as a point with w = 1. The result is zero on the plane and positive on the side the
// normal points to; it is a true distance only if the plane is normalized.
FLOAT D3DXPlaneDotCoord(const D3DXPLANE* pP, const D3DXVECTOR3* pV) {
  return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d;
}

// Treats pV as a direction with w = 0, so the plane's d drops out.
FLOAT D3DXPlaneDotNormal(const D3DXPLANE* pP, const D3DXVECTOR3* pV) {
  return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z;
}

// d is divided along with the normal, which keeps the plane where it was: (0, 2, 0, -6) becomes
// (0, 1, 0, -3), still y = 3. The length leaves d out. A zero normal gives an all-zero plane.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP) {
  const FLOAT len = std::sqrt(pP->a * pP->a + pP->b * pP->b + pP->c * pP->c);
  *pOut = len == 0.0f ? D3DXPLANE(0, 0, 0, 0) : D3DXPLANE(pP->a / len, pP->b / len, pP->c / len, pP->d / len);
  return pOut;
}

// d is chosen so that D3DXPlaneDotCoord is zero at pPoint: the point (0, 3, 0) with normal (0, 1,
// 0) gives d = -3. The normal is taken at the length it has.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* pOut, const D3DXVECTOR3* pPoint, const D3DXVECTOR3* pNormal) {
  *pOut = D3DXPLANE(pNormal->x, pNormal->y, pNormal->z, -D3DXVec3Dot(pPoint, pNormal));
  return pOut;
}

// The order of the points sets the side the normal faces: (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0,
// 0, 1), and swapping two of them reverses it. Points on one line have no normal and give a zero
// plane.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                               const D3DXVECTOR3* pV3) {
  const D3DXVECTOR3 e1 = *pV2 - *pV1, e2 = *pV3 - *pV1;
  D3DXVECTOR3 n;
  D3DXVec3Cross(&n, &e1, &e2);
  D3DXVec3Normalize(&n, &n);
  return D3DXPlaneFromPointNormal(pOut, pV1, &n);
}

// Works on the endless line through both points, not just the segment between them. A line
// parallel to the plane returns null and leaves pOut untouched, even if it lies within the plane.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* pOut, const D3DXPLANE* pP, const D3DXVECTOR3* pV1,
                                    const D3DXVECTOR3* pV2) {
  const D3DXVECTOR3 dir = *pV2 - *pV1;
  const FLOAT denom = D3DXPlaneDotNormal(pP, &dir);
  if (denom == 0.0f) return nullptr;
  // t is 0 at pV1 and 1 at pV2, but is not limited to that range. For the plane y = 3 and the
  // points (0, 0, 0) and (0, 1, 0), t is 3 / 1 = 3 and the hit is (0, 3, 0), beyond pV2.
  const FLOAT t = -D3DXPlaneDotCoord(pP, pV1) / denom;
  *pOut = *pV1 + dir * t;
  return pOut;
}

// Multiplies the plane as a plain row vector, so to follow points moved by a matrix, pM must be
// that matrix's inverse transpose. For a move of 2 along y, its second row is (0, 1, 0, -2), and
// the plane y = 3 gets d = -3 - 2 = -5, that is y = 5.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* pOut, const D3DXPLANE* pP, const D3DXMATRIX* pM) {
  const D3DXVECTOR4 v(pP->a, pP->b, pP->c, pP->d);
  D3DXVECTOR4 r;
  D3DXVec4Transform(&r, &v, pM);
  *pOut = D3DXPLANE(r.x, r.y, r.z, r.w);
  return pOut;
}

// ---- colours --------------------------------------------------------------------------------

namespace {

constexpr FLOAT kByte = 1.0f / 255.0f;

// Clamps to 0..1 and rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp comes before the
// cast because converting a float outside the integer's range is undefined, and a result above 255
// would spill into the neighbouring channel.
DWORD ChannelToByte(FLOAT v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 1.0f) return 255;
  return static_cast<DWORD>(v * 255.0f + 0.5f);
}

}  // namespace

// Alpha is the top byte, then red, green and blue: 0x80ff0000 gives full red with alpha 128 / 255,
// about 0.502.
D3DXCOLOR::D3DXCOLOR(DWORD argb)
    : r(kByte * static_cast<FLOAT>((argb >> 16) & 0xff)),
      g(kByte * static_cast<FLOAT>((argb >> 8) & 0xff)),
      b(kByte * static_cast<FLOAT>(argb & 0xff)),
      a(kByte * static_cast<FLOAT>(argb >> 24)) {}

// Out-of-range channels are clamped only here, so arithmetic on colours can pass through values
// below 0 or above 1 on the way.
D3DXCOLOR::operator DWORD() const {
  return (ChannelToByte(a) << 24) | (ChannelToByte(r) << 16) | (ChannelToByte(g) << 8) | ChannelToByte(b);
}

D3DXCOLOR* D3DXColorAdd(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2) {
  *pOut = *pC1 + *pC2;
  return pOut;
}

D3DXCOLOR* D3DXColorSubtract(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2) {
  *pOut = *pC1 - *pC2;
  return pOut;
}

D3DXCOLOR* D3DXColorScale(D3DXCOLOR* pOut, const D3DXCOLOR* pC, FLOAT s) {
  *pOut = *pC * s;
  return pOut;
}

// Alpha is multiplied like the other channels.
D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2) {
  *pOut = D3DXCOLOR(pC1->r * pC2->r, pC1->g * pC2->g, pC1->b * pC2->b, pC1->a * pC2->a);
  return pOut;
}

D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2, FLOAT s) {
  *pOut = D3DXCOLOR(pC1->r + s * (pC2->r - pC1->r), pC1->g + s * (pC2->g - pC1->g),
                    pC1->b + s * (pC2->b - pC1->b), pC1->a + s * (pC2->a - pC1->a));
  return pOut;
}

// Alpha is kept as it is. A channel above 1 turns negative here and becomes 0 once packed into a
// DWORD.
D3DXCOLOR* D3DXColorNegative(D3DXCOLOR* pOut, const D3DXCOLOR* pC) {
  *pOut = D3DXCOLOR(1.0f - pC->r, 1.0f - pC->g, 1.0f - pC->b, pC->a);
  return pOut;
}
