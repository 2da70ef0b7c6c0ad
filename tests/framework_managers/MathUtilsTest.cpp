/*
 * Pins down the scalar, vector, matrix, frustum, ray, bounds and screen-quad helpers with inputs
 * small enough to work out by hand. Results that must be exact are compared bit by bit or with
 * EXPECT_EQ, and matrices with the tolerance of EXPECT_FLOAT_EQ. The frustum tests feed transforms
 * through a FakeDevice, and the quad tests let a helper write into a fake buffer whose bytes are
 * then checked. One frustum test fills the global g_frustumPlanes, so it extracts the planes
 * before it reads them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "FakeDevice.h"
#include "MathUtils.h"
#include "QuadCheck.h"

namespace {

using fenmarrow_test::FakeDevice;
using fenmarrow_test::FakeVertexBuffer;
using managers_test::ExpectQuad;

// As floats, -0 equals +0 and NaN differs from itself; as integers, neither exception applies.
uint32_t Bits(float f) { return FloatAsDword(f); }

// Exact comparison, so -0 and +0 or a last-bit difference tell.
void ExpectSameBits(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, const char* what) {
  EXPECT_EQ(Bits(actual.x), Bits(expected.x)) << what << " x";
  EXPECT_EQ(Bits(actual.y), Bits(expected.y)) << what << " y";
  EXPECT_EQ(Bits(actual.z), Bits(expected.z)) << what << " z";
}

// Allows a few units in the last place per element. Rows and columns are reported from 1, as in
// the member names _11 to _44.
void ExpectMatrixEq(const D3DXMATRIX& actual, const D3DXMATRIX& expected) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(actual.m[r][c], expected.m[r][c]) << "row " << r + 1 << " col " << c + 1;
}

// 2200 is 1.07421875 x 2^11: the exponent field is 127 + 11 = 138 and the fraction 0x098000, which
// gives 0x45098000. Sign must return a positive zero for -0 and for NaN as well, which the
// comparison of bits enforces.
TEST(MathScalars, FloatAsDwordAndSign) {
  EXPECT_EQ(FloatAsDword(1.0f), 0x3f800000u);
  EXPECT_EQ(FloatAsDword(2200.0f), 0x45098000u);
  EXPECT_EQ(FloatAsDword(-0.0f), 0x80000000u);

  struct Case {
    float x, sign;
  };
  const Case cases[] = {{3.5f, 1.0f}, {1e-30f, 1.0f}, {-2.0f, -1.0f}, {0.0f, 0.0f},
                        {-0.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const Case& c : cases) EXPECT_EQ(Bits(Sign(c.x)), Bits(c.sign)) << "Sign(" << c.x << ")";
}

// Small whole numbers and halves have no rounding, so bitwise equality is fair. For example, the
// cross product's x is 2*6 - 3*5 = -3, and the length of (3, 4, 12) is the root of 169.
TEST(MathVectors, CrossDotLength) {
  const D3DXVECTOR3 a = Vec3Set(1, 2, 3), b = Vec3Set(4, 5, 6);
  ExpectSameBits(Vec3Cross(a, b), D3DXVECTOR3(-3, 6, -3), "cross");
  ExpectSameBits(Vec3Add(a, b), D3DXVECTOR3(5, 7, 9), "add");
  ExpectSameBits(Vec3Scale(0.5f, b), D3DXVECTOR3(2, 2.5f, 3), "scale");
  EXPECT_EQ(Vec3Dot(a, b), 32.0f);
  EXPECT_EQ(Vec3LengthSquared(a), 14.0f);
  EXPECT_EQ(Vec3Length(Vec3Set(3, 4, 12)), 13.0f);
}

// The parameter runs backwards: t = 1 gives the first point and t = 0 the last. With 1e7 beside
// -1e-3, any remainder of the other points would show in the last bits at an end.
TEST(MathBezier, EndpointsExactAndMidpoint) {
  const D3DXVECTOR3 P[4] = {{0.1f, -7.3f, 1e7f}, {8, 16, 24}, {-8, 0, 8}, {0.3f, 123.456f, -1e-3f}};
  ExpectSameBits(BezierPoint(1.0f, P), P[0], "t = 1");
  ExpectSameBits(BezierPoint(0.0f, P), P[3], "t = 0");

  // At t = 0.5 the x is (8 + 48 + 0 + 24) / 8 = 10, y is 5 and z is 1.
  const D3DXVECTOR3 Q[4] = {{8, 0, -16}, {16, 8, 0}, {0, 8, 8}, {24, -8, 0}};
  // (P0 + 3 P1 + 3 P2 + P3) / 8, exact for these points.
  ExpectSameBits(BezierPoint(0.5f, Q), D3DXVECTOR3((8 + 48 + 0 + 24) / 8.0f, (0 + 24 + 24 - 8) / 8.0f, (-16 + 0 + 24 + 0) / 8.0f),
                 "t = 0.5");
}

TEST(MathMatrix, MultiplyIntoItsOwnOperand) {
  const D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  const D3DXMATRIX b(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1);
  // Column j of a x b: a's column j scaled by b's diagonal plus a's column 4 (b's last row).
  const D3DXMATRIX expected(6, 10, 16, 4, 18, 26, 36, 8, 30, 42, 56, 12, 42, 58, 76, 16);
  // The output is also the left operand here and the right one below. A multiply that wrote
  // elements before it had read all its inputs would use its own results and miss the expected
  // matrix.
  D3DXMATRIX out = a;
  MatrixMultiply(&out, &out, &b);
  ExpectMatrixEq(out, expected);
  D3DXMATRIX right = b;
  MatrixMultiply(&right, &a, &right);
  ExpectMatrixEq(right, expected);
}

TEST(MathMatrix, Determinant3x3IgnoresTheFourthRowAndColumn) {
  // Expanded along the first row: 2*(0*5 + 1*4) + 3*(2*5 + 1*1) + 1*(2*4 - 0*1) = 8 + 33 + 8 = 49.
  // Any 99 that got in would change it.
  const D3DXMATRIX m(2, -3, 1, 99, 2, 0, -1, 99, 1, 4, 5, 99, 99, 99, 99, 99);
  EXPECT_EQ(Determinant3x3(m), 49.0f);
  // Row 2 is twice row 1, so the determinant is exactly zero.
  const D3DXMATRIX singular(1, 2, 3, 0, 2, 4, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1);
  EXPECT_EQ(Determinant3x3(singular), 0.0f);
}

// When up is parallel to the view, the y axis falls back to +y, or to +z if the view itself runs
// along y. In the last case up (0, 5, 5) loses its part along the view +z and becomes (0, 1, 0).
TEST(MathViewMatrix, CasesAndFallbacks) {
  struct Case {
    const char* name;
    D3DXVECTOR3 eye, at, up;
    D3DXVECTOR3 x, y, z;
  };
  const Case cases[] = {
      {"straight ahead", {0, 0, -1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"up along the view: +z", {0, 0, 0}, {0, 5, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {"up along the view: +y", {0, 0, 0}, {3, 0, 0}, {2, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      {"tilted up made orthogonal", {1, 2, 3}, {1, 2, 7}, {0, 5, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXMATRIX m;
    ASSERT_EQ(BuildViewMatrix(&m, c.eye, c.at, c.up), S_OK);
    // The axes stand in the columns and the last row holds the eye projected on each axis,
    // negated. For eye (1, 2, 3) and unturned axes that row is (-1, -2, -3, 1).
    const D3DXMATRIX expected(c.x.x, c.y.x, c.z.x, 0, c.x.y, c.y.y, c.z.y, 0, c.x.z, c.y.z, c.z.z, 0,
                              -Vec3Dot(c.eye, c.x), -Vec3Dot(c.eye, c.y), -Vec3Dot(c.eye, c.z), 1);
    ExpectMatrixEq(m, expected);
  }
  D3DXMATRIX m;
  BuildViewMatrix(&m, {0, 0, -1}, {0, 0, 0}, {0, 1, 0});
  EXPECT_EQ(m._41, 0.0f);
  EXPECT_EQ(m._43, 1.0f);
}

TEST(MathViewMatrix, DegenerateInputLeavesIdentity) {
  // A failing call must still overwrite the matrix, so a caller who ignores the error gets
  // identity and not stale values. The nines make leftovers visible.
  const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  D3DXMATRIX m(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
  EXPECT_EQ(BuildViewMatrix(&m, {1, 2, 3}, {1, 2, 3}, {0, 1, 0}), E_INVALIDARG);
  ExpectMatrixEq(m, identity);
  // Spoils the identity again, so the next check can't pass on the previous call's result.
  m._11 = 9;
  EXPECT_EQ(BuildViewMatrix(&m, {0, 0, 0}, {0, 0, 5e-7f}, {0, 1, 0}), E_INVALIDARG) << "shorter than 1e-6";
  ExpectMatrixEq(m, identity);
}

// A perspective projection with a 90 degree field of view, near 1 and far 100.
void SetPerspective(FakeDevice& device) {
  device.view = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  // q is far / (far - near). Depth maps to q*z - q with w = z, so z = 1 gives 0 and z = 100 gives
  // 100, equal to w.
  const float q = 100.0f / 99.0f;
  device.projection = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -q, 0);
}

// The corners of the axis-aligned box from lo to hi.
void Corners(const D3DXVECTOR3& lo, const D3DXVECTOR3& hi, D3DXVECTOR3* out) {
  // Bit 0 of the index picks x, bit 1 y and bit 2 z; corner 5 is (hi.x, lo.y, hi.z). A later test
  // relies on this numbering.
  for (int i = 0; i < 8; ++i) out[i] = D3DXVECTOR3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
}

TEST(MathFrustum, PlanesFromViewAndProjection) {
  FakeDevice device;
  SetPerspective(device);
  D3DXPLANE planes[6];
  ExtractFrustumPlanes(&device, planes);
  const float q = 100.0f / 99.0f;
  // Columns of M: c1 = (1,0,0,0), c2 = (0,1,0,0), c3 = (0,0,q,-q), c4 = (0,0,1,0).
  const D3DXPLANE expected[6] = {{-1, 0, 1, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}, {0, -1, 1, 0}, {0, 0, 1 - q, q}, {0, 0, 1 + q, -q}};
  // The planes are c4 - c1, c4 + c1, c4 + c2, c4 - c2, c4 - c3 and c4 + c3, left unnormalised. A
  // point is inside where the plane's value is not negative.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(planes[i], expected[i]) << "plane " << i;
}

TEST(MathFrustum, BoxesInsideAndOutside) {
  FakeDevice device;
  SetPerspective(device);
  ExtractFrustumPlanes(&device, g_frustumPlanes);
  struct Case {
    const char* name;
    D3DXVECTOR3 lo, hi;
    bool inside;
  };
  // The last plane, (1 + q)z - q >= 0, starts at z = 100/199, about 0.5, which is why a box from
  // 0.6 to 0.7 passes although near is 1. The far plane gives (100 - z) / 99, negative from 101
  // on. For the box on the left, x + z is at most -20 + 12 = -8.
  const Case cases[] = {
      {"in the middle", {-1, -1, 10}, {1, 1, 12}, true},
      {"wholly beyond the far plane", {-1, -1, 101}, {1, 1, 120}, false},
      {"behind the camera", {-1, -1, -5}, {1, 1, -2}, false},
      {"left of the view", {-30, -1, 10}, {-20, 1, 12}, false},
      {"a little short of the near plane still passes", {-0.1f, -0.1f, 0.6f}, {0.1f, 0.1f, 0.7f}, true},
      {"straddling the far plane", {-1, -1, 90}, {1, 1, 110}, true},
  };
  for (const Case& c : cases) {
    D3DXVECTOR3 corners[8];
    Corners(c.lo, c.hi, corners);
    EXPECT_EQ(IsBoxInFrustum(corners, g_frustumPlanes), c.inside) << c.name;
  }
}

TEST(MathFrustum, CornerOnThePlaneCountsInside) {
  D3DXPLANE planes[6];
  for (D3DXPLANE& p : planes) p = D3DXPLANE(0, 0, 0, 0);  // a zero plane keeps everything
  planes[3] = D3DXPLANE(1, 0, 0, 0);  // x >= 0
  D3DXVECTOR3 corners[8];
  Corners({-2, 0, 0}, {-1, 1, 1}, corners);
  EXPECT_FALSE(IsBoxInFrustum(corners, planes));
  // One corner at distance 0 is enough: a box is rejected when all eight corners lie strictly
  // outside a single plane.
  corners[5].x = 0.0f;
  EXPECT_TRUE(IsBoxInFrustum(corners, planes)) << "seven outside, one exactly on the plane";
}

TEST(MathRayTriangle, HitsAndMisses) {
  const D3DXVECTOR3 A(0, 0, 0), B(4, 0, 0), C(0, 4, 0);
  struct Case {
    const char* name;
    D3DXVECTOR3 origin, direction;
    bool hit;
    float t;
  };
  // t counts in lengths of the direction, which need not be a unit vector: from z = -2 with
  // direction (0, 0, 2) it is 1. Hits behind the origin are reported with a negative t, so a
  // caller who wants forward hits must test the sign. The point (3, 3) misses because 3/4 + 3/4
  // exceeds 1.
  const Case cases[] = {
      {"front face", {1, 1, -5}, {0, 0, 1}, true, 5.0f},
      {"back face", {1, 1, 5}, {0, 0, -1}, true, 5.0f},
      {"on the edge u = 0", {0, 1, -2}, {0, 0, 1}, true, 2.0f},
      {"on a corner", {4, 0, -2}, {0, 0, 2}, true, 1.0f},
      {"behind the origin", {1, 1, 3}, {0, 0, 1}, true, -3.0f},
      {"outside the hypotenuse", {3, 3, -5}, {0, 0, 1}, false, 0.0f},
      {"beside the triangle", {-1, 1, -5}, {0, 0, 1}, false, 0.0f},
      {"parallel to its plane", {1, 1, -5}, {1, 0, 0}, false, 0.0f},
  };
  for (const Case& c : cases) {
    // A value no case produces, to show that a miss leaves t alone.
    float t = 12345.0f;
    EXPECT_EQ(IntersectRayTriangle(c.origin, c.direction, A, B, C, &t), c.hit) << c.name;
    EXPECT_EQ(t, c.hit ? c.t : 12345.0f) << c.name << (c.hit ? "" : ": t untouched");
  }
  float t = 0;
  // The third point lies on the line through A and B, so the triangle has no area.
  EXPECT_FALSE(IntersectRayTriangle({0, 0, -1}, {0, 0, 1}, A, B, {8, 0, 0}, &t)) << "degenerate triangle";
}

TEST(MathBounds, TransformBoxBoundsOrdersExtremes) {
  // Mirror x, scale y by 2, move by (10, 20, 30).
  const D3DXMATRIX m(-1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1);
  // The input gives the smaller bound first, but the result has the larger one in x0, y0 and z0.
  // Here x 1..3 is mirrored to -1..-3 and moved by 10, so x0 = 9 and x1 = 7; y -1..2 becomes
  // 18..24, so y0 = 24.
  const BoxBounds out = TransformBoxBounds(BoxBounds{1, 3, -1, 2, 0, 5}, m);
  EXPECT_EQ(out.x0, 9.0f);
  EXPECT_EQ(out.x1, 7.0f);
  EXPECT_EQ(out.y0, 24.0f);
  EXPECT_EQ(out.y1, 18.0f);
  EXPECT_EQ(out.z0, 35.0f);
  EXPECT_EQ(out.z1, 30.0f);
}

TEST(MathAngleScale, FlattensZ) {
  // With the first angle at 90 there is no turn, leaving the scales 2 and 3 and a zero third row.
  // The float and the double versions must agree on it.
  const D3DXMATRIX expected(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
  ExpectMatrixEq(BuildAngleScaleMatrix(90, 0, 2, 3), expected);
  ExpectMatrixEq(BuildAngleScaleMatrixDouble(90, 0, 2, 3), expected);
  // alpha 0: the turn about y by 90 degrees sends x to -z; S keeps row 1 and zeroes row 3.
  const D3DXMATRIX turned = BuildAngleScaleMatrix(0, 0, 1, 1);
  // The cosine of 90 degrees doesn't come out as exactly 0, hence the tolerance; the flattened row
  // is an exact 0.
  EXPECT_NEAR(turned._11, 0.0f, 1e-6f);
  EXPECT_NEAR(turned._13, -1.0f, 1e-6f);
  EXPECT_EQ(turned._31, 0.0f);
  EXPECT_EQ(turned._33, 0.0f);
}

// A four-vertex strip buffer as its creator leaves it: z 0.99, rhw 1.
FakeVertexBuffer* QuadBuffer(FakeDevice& device) {
  // The returned pointer is borrowed from the device and is valid as long as the device lives.
  IDirect3DVertexBuffer8* buffer = nullptr;
  device.CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, kScreenVertexFvf, D3DPOOL_MANAGED, &buffer);
  auto* fake = static_cast<FakeVertexBuffer*>(buffer);
  fake->Release();  // the device's own reference keeps it for the test
  auto* v = reinterpret_cast<ScreenVertex*>(fake->bytes.data());
  // Sets the z and rhw that ExpectQuad looks for later, so a fill that overwrites them is caught.
  for (int i = 0; i < 4; ++i) v[i] = ScreenVertex(D3DXVECTOR3(0, 0, 0.99f), 1.0f, 0, 0, 0);
  return fake;
}

TEST(MathScreenQuad, CoversTheViewportFractions) {
  FakeDevice device;
  FakeVertexBuffer* buffer = QuadBuffer(device);
  const D3DVIEWPORT8 viewport{100, 50, 400, 300, 0, 1};
  // Fractions are scaled by the viewport's size and moved by its origin: left is 100 + 0.25*400 =
  // 200, right 200 + 0.5*400 = 400, top 50 + 0.5*300 = 200 and bottom 200 + 0.25*300 = 275.
  ASSERT_EQ(FillScreenQuad(viewport, buffer, 0.25f, 0.5f, 0.5f, 0.25f, 0x80ff0000, 0.1f, 0.2f, 0.3f, 0.4f), S_OK);
  // One lock of the whole quad, 4 vertices of 28 bytes, and it must be unlocked again.
  EXPECT_EQ(buffer->lockSizes, std::vector<UINT>{112});
  EXPECT_EQ(buffer->lockFlags, std::vector<DWORD>{0});
  EXPECT_FALSE(buffer->locked);
  // Bottom-left, top-left, bottom-right, top-right.
  ExpectQuad(buffer->bytes.data(), {{200, 275, 0.1f, 0.4f}, {200, 200, 0.1f, 0.2f}, {400, 275, 0.3f, 0.4f}, {400, 200, 0.3f, 0.2f}},
             0x80ff0000);
}

TEST(MathScreenQuad, LockFailureLeavesTheBuffer) {
  FakeDevice device;
  FakeVertexBuffer* buffer = QuadBuffer(device);
  const std::vector<BYTE> before = buffer->bytes;
  // The buffer holds the flag's address, so this takes effect although the buffer already exists.
  device.lockFails = true;
  const D3DVIEWPORT8 viewport{0, 0, 800, 600, 0, 1};
  EXPECT_EQ(FillScreenQuad(viewport, buffer, 0, 0, 1, 1, 0xffffffff, 0, 0, 1, 1), E_FAIL);
  EXPECT_EQ(FillRotatedScreenQuad(viewport, buffer, 30, 0.5f, 0.5f, 0.2f, 0.2f, 0xffffffff, 0, 0, 1, 1), E_FAIL);
  // A null buffer is reported with the same E_FAIL as a failed lock.
  EXPECT_EQ(FillScreenQuad(viewport, nullptr, 0, 0, 1, 1, 0xffffffff, 0, 0, 1, 1), E_FAIL);
  EXPECT_EQ(buffer->bytes, before);
}

TEST(MathScreenQuad, RotatedQuadUsesTheFixedAspect) {
  FakeDevice device;
  FakeVertexBuffer* buffer = QuadBuffer(device);
  const D3DVIEWPORT8 viewport{0, 0, 1000, 1000, 0, 1};
  // Centre (500, 500) and half width 250 give x 250 and 750. Without the stretch y would run from
  // 350 to 650 instead of 300 to 700.
  ASSERT_EQ(FillRotatedScreenQuad(viewport, buffer, 0, 0.5f, 0.5f, 0.5f, 0.3f, 0xffffffff, 0, 0, 1, 1), S_OK);
  // Half height 0.15 stretched by 800 / 600 to 0.2, whatever the square viewport.
  ExpectQuad(buffer->bytes.data(), {{250, 700, 0, 1}, {250, 300, 0, 0}, {750, 700, 1, 1}, {750, 300, 1, 0}}, 0xffffffff);
}

}  // namespace
