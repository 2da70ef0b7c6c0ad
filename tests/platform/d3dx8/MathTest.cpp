// D3DX maths against hand-computed values.
#include <d3dx8math.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares D3DX matrix, vector, plane, quaternion and colour functions with known results. Values
// that floats can hold exactly are compared with EXPECT_EQ, while results that pass through sines
// or divisions mostly go through the three helpers, which compare component by component within
// this tolerance. Vectors are rows here: translation sits in the fourth matrix row, and in a
// product the left factor acts first. Several tests derive one rotation in two ways, by matrix and
// by quaternion, and require both to agree.
constexpr float kTol = 1e-5f;

// The trace prints one-based indexes, so a mismatch at m[0][1] is reported as _12, like the matrix
// member names.
void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float tol = kTol) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(expected.m[r][c], actual.m[r][c], tol) << "_" << r + 1 << c + 1;
}

void ExpectVecNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tol = kTol) {
  EXPECT_NEAR(expected.x, actual.x, tol);
  EXPECT_NEAR(expected.y, actual.y, tol);
  EXPECT_NEAR(expected.z, actual.z, tol);
}

// Signs count here: q and -q are the same rotation but do not compare as near. A caller whose
// result may come back negated has to fix the sign first.
void ExpectQuatNear(const D3DXQUATERNION& expected, const D3DXQUATERNION& actual, float tol = kTol) {
  EXPECT_NEAR(expected.x, actual.x, tol);
  EXPECT_NEAR(expected.y, actual.y, tol);
  EXPECT_NEAR(expected.z, actual.z, tol);
  EXPECT_NEAR(expected.w, actual.w, tol);
}

// The rows form an arithmetic progression, so row 1 - 2 * row 2 + row 3 is zero and the matrix has
// no inverse. The inverse test for singular input relies on this.
const D3DXMATRIX kA(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
// Scales by (2, 3, 4) and then translates by (1, 2, 3), which keeps products and the inverse easy
// to work out by hand.
const D3DXMATRIX kB(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1);

TEST(D3DXMatrix, MultiplyIsRowByColumnAndMayAliasItsInputs) {
  // Rows of A times B: column j scaled by (2, 3, 4), plus row 4 of B times a_i4.
  const D3DXMATRIX expected(6, 14, 24, 4, 18, 34, 52, 8, 30, 54, 80, 12, 42, 74, 108, 16);
  D3DXMATRIX out;
  // The functions return their output pointer, which lets calls be nested as later tests do.
  EXPECT_EQ(&out, D3DXMatrixMultiply(&out, &kA, &kB));
  EXPECT_EQ(expected, out);

  // Work on copies, since the output overwrites an input. A multiply that stored entries straight
  // into the output would read already changed values for the rest of a row or column.
  D3DXMATRIX a = kA, b = kB;
  D3DXMatrixMultiply(&a, &a, &kB);
  EXPECT_EQ(expected, a);
  D3DXMatrixMultiply(&b, &kA, &b);
  EXPECT_EQ(expected, b);
  EXPECT_EQ(expected, kA * kB);
}

TEST(D3DXMatrix, TransposeSwapsRowsAndColumnsInPlace) {
  D3DXMATRIX t = kA;
  D3DXMatrixTranspose(&t, &t);
  EXPECT_EQ(D3DXMATRIX(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16), t);
}

TEST(D3DXMatrix, InverseUndoesTheMatrixAndReportsTheDeterminant) {
  D3DXMATRIX inv;
  float det = 0;
  ASSERT_NE(nullptr, D3DXMatrixInverse(&inv, &det, &kB));
  // For this triangular matrix the determinant is the product of the diagonal: 2 * 3 * 4 * 1 = 24.
  EXPECT_FLOAT_EQ(24.0f, det);
  // The scales become reciprocals, and the translation is negated and divided by them: -1/2, -2/3
  // and -3/4.
  ExpectMatrixNear(D3DXMATRIX(0.5f, 0, 0, 0, 0, 1 / 3.0f, 0, 0, 0, 0, 0.25f, 0, -0.5f, -2 / 3.0f, -0.75f, 1), inv);

  // A general rotation-translation: M x M^-1 = I.
  D3DXMATRIX rot, trans, m;
  const D3DXVECTOR3 axis(1, 2, 3);
  D3DXMatrixRotationAxis(&rot, &axis, 0.7f);
  D3DXMatrixTranslation(&trans, 4, -5, 6);
  m = rot * trans;
  // The determinant output is optional, so null is passed here.
  ASSERT_NE(nullptr, D3DXMatrixInverse(&inv, nullptr, &m));
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  ExpectMatrixNear(id, m * inv);
  // A rotation has determinant 1 and the translation does not change it.
  EXPECT_NEAR(1.0f, D3DXMatrixDeterminant(&m), kTol);
}

TEST(D3DXMatrix, InverseOfASingularMatrixFailsAndLeavesTheOutputAlone) {
  D3DXMATRIX out = kB;
  // Start from a value other than zero, so that the check below shows the determinant is written
  // even when the inverse fails.
  float det = 5;
  EXPECT_EQ(nullptr, D3DXMatrixInverse(&out, &det, &kA));  // rows in arithmetic progression
  EXPECT_EQ(0.0f, det);
  EXPECT_EQ(kB, out);
}

TEST(D3DXMatrix, RotationsTurnTheAxesLeftHanded) {
  const float q = D3DX_PI / 2;
  struct Case {
    const char* name;
    D3DXMATRIX m;
    D3DXVECTOR3 in, out;
  };
  D3DXMATRIX rx, ry, rz, ra, rq;
  D3DXMatrixRotationX(&rx, q);
  D3DXMatrixRotationY(&ry, q);
  D3DXMatrixRotationZ(&rz, q);
  const D3DXVECTOR3 yAxis(0, 3, 0);  // not unit: normalised inside
  D3DXMatrixRotationAxis(&ra, &yAxis, q);
  D3DXQUATERNION quat;
  D3DXQuaternionRotationAxis(&quat, &yAxis, q);
  D3DXMatrixRotationQuaternion(&rq, &quat);
  const Case cases[] = {
      {"X", rx, {0, 1, 0}, {0, 0, 1}},        {"Y", ry, {1, 0, 0}, {0, 0, -1}},
      {"Z", rz, {1, 0, 0}, {0, 1, 0}},        {"axis y", ra, {1, 0, 0}, {0, 0, -1}},
      {"quaternion y", rq, {1, 0, 0}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXVECTOR3 v;
    // Transforms by the upper 3 x 3 part only, which is all that a rotation of a direction needs.
    D3DXVec3TransformNormal(&v, &c.in, &c.m);
    ExpectVecNear(c.out, v);
  }
  ExpectMatrixNear(ry, ra);
  ExpectMatrixNear(ry, rq);
}

TEST(D3DXMatrix, YawPitchRollRollsThenPitchesThenYaws) {
  D3DXMATRIX ypr, r, p, y;
  // The arguments go to Y, X and Z in that order, though the turns are applied as Z, X, Y. Three
  // different angles make a swapped argument or a wrong order show up.
  D3DXMatrixRotationYawPitchRoll(&ypr, 0.3f, -0.4f, 1.1f);
  D3DXMatrixRotationZ(&r, 1.1f);
  D3DXMatrixRotationX(&p, -0.4f);
  D3DXMatrixRotationY(&y, 0.3f);
  ExpectMatrixNear(r * p * y, ypr);

  D3DXQUATERNION q;
  D3DXQuaternionRotationYawPitchRoll(&q, 0.3f, -0.4f, 1.1f);
  D3DXMATRIX fromQ;
  D3DXMatrixRotationQuaternion(&fromQ, &q);
  ExpectMatrixNear(ypr, fromQ);
}

TEST(D3DXMatrix, ReflectNormalisesThePlaneFirst) {
  D3DXMATRIX m;
  const D3DXPLANE water(0, 1, 0, 0);
  D3DXMatrixReflect(&m, &water);
  EXPECT_EQ(D3DXMATRIX(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), m);

  const D3DXPLANE raised(0, 2, 0, -4);  // y = 2, normal of length 2
  D3DXMatrixReflect(&m, &raised);
  D3DXVECTOR3 p(3, 5, -1), r;
  D3DXVec3TransformCoord(&r, &p, &m);
  // The plane is 2y - 4 = 0, so y = 5 is mirrored to 2 * 2 - 5 = -1 while x and z stay.
  ExpectVecNear(D3DXVECTOR3(3, -1, -1), r);
}

TEST(D3DXMatrix, ViewAndProjectionMatricesMapTheirReferencePoints) {
  D3DXMATRIX view;
  const D3DXVECTOR3 eye(0, 0, -1), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  EXPECT_EQ(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1), view);
  D3DXMatrixLookAtRH(&view, &eye, &at, &up);
  // The right-handed camera's z axis points from the target back to the eye, (0, 0, -1). Up
  // crossed with it gives x = (-1, 0, 0), hence the two negated axes.
  ExpectMatrixNear(D3DXMATRIX(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, -1, 1), view);

  struct Case {
    const char* name;
    D3DXVECTOR3 in;
    float z;
  };
  D3DXMATRIX lh, rh, ortho;
  D3DXMatrixPerspectiveFovLH(&lh, D3DX_PI / 2, 2.0f, 1.0f, 100.0f);
  D3DXMatrixPerspectiveFovRH(&rh, D3DX_PI / 2, 2.0f, 1.0f, 100.0f);
  D3DXMatrixOrthoLH(&ortho, 4, 2, 1, 11);
  // Depth runs from 0 at the near plane to 1 at the far plane. The right-handed cases differ only
  // in looking down negative z.
  const Case lhCases[] = {{"near", {0, 0, 1}, 0}, {"far", {0, 0, 100}, 1}};
  const Case rhCases[] = {{"near", {0, 0, -1}, 0}, {"far", {0, 0, -100}, 1}};
  // Without perspective, depth is linear: z = 6 gives (6 - 1) / (11 - 1) = 0.5.
  const Case orthoCases[] = {{"near", {0, 0, 1}, 0}, {"mid", {0, 0, 6}, 0.5f}, {"far", {0, 0, 11}, 1}};
  D3DXVECTOR3 out;
  for (const Case& c : lhCases) {
    SCOPED_TRACE(c.name);
    // TransformCoord divides by w, without which the far point would not come out as 1.
    EXPECT_NEAR(c.z, D3DXVec3TransformCoord(&out, &c.in, &lh)->z, kTol);
  }
  for (const Case& c : rhCases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.z, D3DXVec3TransformCoord(&out, &c.in, &rh)->z, kTol);
  }
  for (const Case& c : orthoCases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.z, D3DXVec3TransformCoord(&out, &c.in, &ortho)->z, kTol);
  }
  // 90 degrees vertically at aspect 2: a point at 45 degrees up lands on the top edge.
  const D3DXVECTOR3 corner(2, 1, 1);
  D3DXVec3TransformCoord(&out, &corner, &lh);
  EXPECT_NEAR(1.0f, out.x, kTol);  // x scale is y scale / aspect, so x = 2 reaches the edge
  EXPECT_NEAR(1.0f, out.y, kTol);
}

TEST(D3DXVector, TransformsTreatWAsDocumented) {
  // A projective matrix: w = z, plus a translation row.
  const D3DXMATRIX m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 10, 20, 30, 0);
  const D3DXVECTOR3 p(2, 4, 2);
  D3DXVECTOR4 h;
  D3DXVec3Transform(&h, &p, &m);
  // The point counts as (2, 4, 2, 1), so the fourth row is added once: 2 + 10, 4 + 20, 2 + 30, and
  // w = z = 2. Dividing by that w gives the (6, 12, 16) expected below.
  EXPECT_EQ(D3DXVECTOR4(12, 24, 32, 2), h);
  D3DXVECTOR3 c;
  D3DXVec3TransformCoord(&c, &p, &m);
  EXPECT_EQ(D3DXVECTOR3(6, 12, 16), c);
  D3DXVECTOR3 n = p;
  D3DXVec3TransformNormal(&n, &n, &m);  // in place; no translation
  EXPECT_EQ(D3DXVECTOR3(2, 4, 2), n);
}

TEST(D3DXVector, BasicOperations) {
  const D3DXVECTOR3 a(1, 2, 3), b(-2, 0.5f, 4);
  D3DXVECTOR3 out;
  EXPECT_EQ(D3DXVECTOR3(6.5f, -10, 4.5f), *D3DXVec3Cross(&out, &a, &b));
  EXPECT_FLOAT_EQ(11.0f, D3DXVec3Dot(&a, &b));
  EXPECT_FLOAT_EQ(14.0f, D3DXVec3LengthSq(&a));
  EXPECT_EQ(D3DXVECTOR3(-0.5f, 1.25f, 3.5f), *D3DXVec3Lerp(&out, &a, &b, 0.5f));
  EXPECT_EQ(D3DXVECTOR3(-2, 0.5f, 3), *D3DXVec3Minimize(&out, &a, &b));
  EXPECT_EQ(D3DXVECTOR3(1, 2, 4), *D3DXVec3Maximize(&out, &a, &b));
  const D3DXVECTOR3 v(3, 0, 4), zero(0, 0, 0);
  // A 3-4-5 triangle: the length is 5, so the components become 3/5 and 4/5.
  EXPECT_EQ(D3DXVECTOR3(0.6f, 0, 0.8f), *D3DXVec3Normalize(&out, &v));
  EXPECT_EQ(zero, *D3DXVec3Normalize(&out, &zero));  // no NaN from a zero vector
  EXPECT_EQ(D3DXVECTOR3(2, 4, 6), 2.0f * a);
  EXPECT_EQ(D3DXVECTOR3(-1, 2.5f, 7), a + b);
}

TEST(D3DXPlane, FromPointNormalAndPointsAndIntersection) {
  D3DXPLANE p;
  const D3DXVECTOR3 point(1, 2, 3), normal(0, 2, 0);
  D3DXPlaneFromPointNormal(&p, &point, &normal);
  EXPECT_EQ(D3DXPLANE(0, 2, 0, -4), p);  // the normal is kept as given
  const D3DXVECTOR3 above(7, 5, 7);
  // Includes the plane's d: 2 * 5 - 4 = 6. The DotNormal check after it leaves d out and gives 10.
  EXPECT_FLOAT_EQ(6.0f, D3DXPlaneDotCoord(&p, &above));
  EXPECT_FLOAT_EQ(10.0f, D3DXPlaneDotNormal(&p, &above));

  const D3DXVECTOR3 a(0, 1, 0), b(0, 1, 1), c(1, 1, 0);
  D3DXPlaneFromPoints(&p, &a, &b, &c);
  // The normal is (b - a) x (c - a) = (0, 0, 1) x (1, 0, 0) = (0, 1, 0), so the order of the
  // points decides which way it faces.
  EXPECT_EQ(D3DXPLANE(0, 1, 0, -1), p);

  D3DXVECTOR3 hit;
  const D3DXVECTOR3 from(2, 3, 0), to(2, -1, 0);
  ASSERT_NE(nullptr, D3DXPlaneIntersectLine(&hit, &p, &from, &to));
  ExpectVecNear(D3DXVECTOR3(2, 1, 0), hit);
  const D3DXVECTOR3 along(5, 3, 0);
  // Both ends lie at y = 3, so the line runs parallel to the plane y = 1 and there is no point to
  // return.
  EXPECT_EQ(nullptr, D3DXPlaneIntersectLine(&hit, &p, &from, &along));
}

TEST(D3DXQuaternion, SlerpInterpolatesOnTheShorterArc) {
  const D3DXVECTOR3 yAxis(0, 1, 0);
  D3DXQUATERNION id, quarter, eighth, out;
  D3DXQuaternionIdentity(&id);
  D3DXQuaternionRotationAxis(&quarter, &yAxis, D3DX_PI / 2);
  D3DXQuaternionRotationAxis(&eighth, &yAxis, D3DX_PI / 4);

  ExpectQuatNear(id, *D3DXQuaternionSlerp(&out, &id, &quarter, 0.0f));
  ExpectQuatNear(quarter, *D3DXQuaternionSlerp(&out, &id, &quarter, 1.0f));
  ExpectQuatNear(eighth, *D3DXQuaternionSlerp(&out, &id, &quarter, 0.5f));

  // -quarter is the same rotation more than 90 degrees away in 4-space: the result must still
  // be the 45-degree turn, not a long way round through 225 degrees.
  const D3DXQUATERNION negated = -quarter;
  ExpectQuatNear(eighth, *D3DXQuaternionSlerp(&out, &id, &negated, 0.5f));

  // Nearly equal inputs: no division by a vanishing sine.
  D3DXQUATERNION close;
  D3DXQuaternionRotationAxis(&close, &yAxis, 1e-6f);
  D3DXQuaternionSlerp(&out, &id, &close, 0.5f);
  EXPECT_FALSE(std::isnan(out.x) || std::isnan(out.w));
  EXPECT_NEAR(1.0f, out.w, kTol);
}

TEST(D3DXQuaternion, MultiplyAppliesTheFirstRotationFirst) {
  const D3DXVECTOR3 xAxis(1, 0, 0), zAxis(0, 0, 1);
  D3DXQUATERNION qx, qz, q;
  D3DXQuaternionRotationAxis(&qx, &xAxis, 0.5f);
  D3DXQuaternionRotationAxis(&qz, &zAxis, 1.2f);
  D3DXQuaternionMultiply(&q, &qx, &qz);
  D3DXMATRIX mx, mz, mq;
  D3DXMatrixRotationQuaternion(&mx, &qx);
  D3DXMatrixRotationQuaternion(&mz, &qz);
  D3DXMatrixRotationQuaternion(&mq, &q);
  // The left factor acts first in both products, so the quaternion order must match the matrix
  // order.
  ExpectMatrixNear(mx * mz, mq);
  ExpectQuatNear(q, qx * qz);

  // And back from the matrix (up to sign).
  D3DXQUATERNION back;
  D3DXQuaternionRotationMatrix(&back, &mq);
  // Both q and -q give the same matrix, so the conversion back may yield either. Matching the sign
  // of w picks the one to compare with.
  if (back.w * q.w < 0) back = -back;
  ExpectQuatNear(q, back);
}

TEST(D3DXColor, ConvertsToAndFromArgb) {
  const D3DXCOLOR c(0x80ff0040u);
  EXPECT_FLOAT_EQ(128 / 255.0f, c.a);
  EXPECT_FLOAT_EQ(1.0f, c.r);
  EXPECT_FLOAT_EQ(0.0f, c.g);
  EXPECT_FLOAT_EQ(64 / 255.0f, c.b);
  EXPECT_EQ(0x80ff0040u, static_cast<DWORD>(c));
  // Red 2 clamps to 1 and green -1 to 0, alpha 0.5 + 0.6 clamps to 1, and blue 1 - 0.5 gives
  // 127.5, which becomes 0x80.
  EXPECT_EQ(0xffff0080u, static_cast<DWORD>(D3DXCOLOR(2.0f, -1.0f, 1.0f, 0.5f) + D3DXCOLOR(0, 0, 0, 0.6f) -
                                             D3DXCOLOR(0, 0, 0.5f, 0)));  // clamped; 0.5 rounds up
  D3DXCOLOR out;
  const D3DXCOLOR black(0, 0, 0, 1), white(1, 1, 1, 0);
  EXPECT_EQ(D3DXCOLOR(0.25f, 0.25f, 0.25f, 0.75f), *D3DXColorLerp(&out, &black, &white, 0.25f));
  // Only the colour channels are inverted; alpha stays 1.
  EXPECT_EQ(D3DXCOLOR(1, 1, 1, 1), *D3DXColorNegative(&out, &black));
}

}  // namespace
