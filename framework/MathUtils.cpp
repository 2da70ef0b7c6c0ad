// The 3D helpers. Each intermediate is a float, evaluated in the order the callers rely on.
#include "MathUtils.h"

#include <cmath>

// Constant-initialised, so it is ready before any constructor runs. While the planes are still
// zero, PlaneSide gives 0 for finite corners and IsBoxInFrustum lets such boxes pass.
constinit D3DXPLANE g_frustumPlanes[6] = {};

namespace {

constexpr float kMinLength = 0.000001f;  // shorter vectors count as zero in BuildViewMatrix
constexpr float kMinDeterminant = 0.0001f;  // below it the ray runs parallel to the triangle
constexpr UINT kQuadBytes = 4 * sizeof(ScreenVertex);

D3DXVECTOR3 Vec3Sub(D3DXVECTOR3 a, D3DXVECTOR3 b) { return D3DXVECTOR3(a.x - b.x, a.y - b.y, a.z - b.z); }

// Does not test s for zero; BuildViewMatrix checks each length against kMinLength before dividing
// by it.
D3DXVECTOR3 Vec3Divide(D3DXVECTOR3 v, float s) { return D3DXVECTOR3(v.x / s, v.y / s, v.z / s); }

// v made orthogonal to the unit vector z.
D3DXVECTOR3 Orthogonalise(D3DXVECTOR3 v, D3DXVECTOR3 z, float component) {
  // component must be the dot product of v and z. It is passed in because for an axis vector it is
  // simply one coordinate of z. The result is not unit length.
  return Vec3Sub(v, Vec3Scale(component, z));
}

D3DXMATRIX Identity() {
  return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

// Column j (0-based) of m as a plane.
D3DXPLANE Column(const D3DXMATRIX& m, int j) { return D3DXPLANE(m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]); }

D3DXPLANE PlaneAdd(D3DXPLANE p, D3DXPLANE q) { return D3DXPLANE(p.a + q.a, p.b + q.b, p.c + q.c, p.d + q.d); }

D3DXPLANE PlaneSub(D3DXPLANE p, D3DXPLANE q) { return D3DXPLANE(p.a - q.a, p.b - q.b, p.c - q.c, p.d - q.d); }

// The value is scaled by the length of the plane's normal, so its sign is meaningful but its size
// is not a distance.
float PlaneSide(const D3DXPLANE& p, const D3DXVECTOR3& v) {
  const float dot = p.a * v.x + p.b * v.y + p.c * v.z;
  return dot + p.d;
}

D3DXMATRIX Diagonal(float a, float b, float c, float d) {
  return D3DXMATRIX(a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, d);
}

// The rotations of BuildAngleScaleMatrix from the sines and cosines of -beta and 90 - alpha.
D3DXMATRIX AngleScale(float sinX, float cosX, float sinY, float cosY, float sx, float sy) {
  const D3DXMATRIX rx(1, 0, 0, 0, 0, cosX, sinX, 0, 0, -sinX, cosX, 0, 0, 0, 0, 1);
  const D3DXMATRIX ry(cosY, 0, -sinY, 0, 0, 1, 0, 0, sinY, 0, cosY, 0, 0, 0, 0, 1);
  // The scale is applied before the rotations, so a point's z is dropped first and the flattened
  // xy shape is then turned as a whole.
  const D3DXMATRIX s = Diagonal(sx, sy, 0, 1);
  D3DXMATRIX rotation;
  MatrixMultiply(&rotation, &rx, &ry);
  D3DXMATRIX out;
  MatrixMultiply(&out, &s, &rotation);
  return out;
}

// On S_OK the buffer is left locked and the caller must unlock it. On failure *vertices is not
// written.
HRESULT LockQuad(IDirect3DVertexBuffer8* vertexBuffer, ScreenVertex** vertices) {
  BYTE* data = nullptr;
  if (vertexBuffer == nullptr || FAILED(vertexBuffer->Lock(0, kQuadBytes, &data, 0)) || data == nullptr)
    return E_FAIL;
  *vertices = reinterpret_cast<ScreenVertex*>(data);
  return S_OK;
}

}  // namespace

D3DXVECTOR3 Vec3Add(D3DXVECTOR3 a, D3DXVECTOR3 b) { return D3DXVECTOR3(a.x + b.x, a.y + b.y, a.z + b.z); }

D3DXVECTOR3 Vec3Scale(float s, D3DXVECTOR3 v) { return D3DXVECTOR3(s * v.x, s * v.y, s * v.z); }

D3DXVECTOR3 Vec3Set(float x, float y, float z) { return D3DXVECTOR3(x, y, z); }

float Vec3LengthSquared(D3DXVECTOR3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

float Vec3Length(D3DXVECTOR3 v) { return std::sqrt(Vec3LengthSquared(v)); }

float Vec3Dot(D3DXVECTOR3 a, D3DXVECTOR3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

D3DXVECTOR3 Vec3Cross(D3DXVECTOR3 a, D3DXVECTOR3 b) {
  return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Sign(float x) {
  if (x > 0.0f) return 1.0f;
  if (x < 0.0f) return -1.0f;
  return 0.0f;
}

// The weights are the cubic Bernstein terms and add up to 1. At t = 0.25, s is 0.75 and the
// weights for P[0] to P[3] are 0.015625, 0.140625, 0.421875 and 0.421875, so the point lies nearer
// P[3]. The sums are paired as first and second, and regrouping them could change the rounding.
D3DXVECTOR3 BezierPoint(float t, const D3DXVECTOR3* P) {
  const float s = 1.0f - t;
  const float threeT = 3.0f * t;
  const float w0 = std::pow(t, 3.0f);
  const float w1 = (std::pow(t, 2.0f) * 3.0f) * s;
  const float w2 = std::pow(s, 2.0f) * threeT;
  const float w3 = std::pow(s, 3.0f);
  const D3DXVECTOR3 first = Vec3Add(Vec3Scale(w0, P[0]), Vec3Scale(w1, P[1]));
  const D3DXVECTOR3 second = Vec3Add(Vec3Scale(w2, P[2]), Vec3Scale(w3, P[3]));
  return Vec3Add(first, second);
}

// With row vectors the product applies a first and b second, so swapping the arguments changes the
// transform.
void MatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX product;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a->m[i][k] * b->m[k][j];
      product.m[i][j] = sum;
    }
  }
  *out = product;  // built aside, so out may alias a or b
}

// Builds an orthonormal basis with z forward, y up and x to the right, stores the axes as columns
// and puts the negated eye projections in the last row. For eye (0, 0, -5), at the origin and up
// +y, the axes are the world's own and the last row ends in z = 5, so the origin lands at depth 5.
HRESULT BuildViewMatrix(D3DXMATRIX* out, D3DXVECTOR3 eye, D3DXVECTOR3 at, D3DXVECTOR3 up) {
  *out = Identity();
  D3DXVECTOR3 z = Vec3Sub(at, eye);
  const float zLength = Vec3Length(z);
  if (zLength < kMinLength) return E_INVALIDARG;
  z = Vec3Divide(z, zLength);

  // Up made orthogonal to the view; looking along it, fall back to +y, then +z.
  D3DXVECTOR3 y = Orthogonalise(up, z, Vec3Dot(up, z));
  float yLength = Vec3Length(y);
  // Looking straight up with up = +y gives z = (0, 1, 0): both up and the +y fallback shrink to
  // zero, and the +z fallback gives y = (0, 0, 1).
  if (yLength < kMinLength) {
    y = Orthogonalise(D3DXVECTOR3(0, 1, 0), z, z.y);
    yLength = Vec3Length(y);
    if (yLength < kMinLength) {
      y = Orthogonalise(D3DXVECTOR3(0, 0, 1), z, z.z);
      yLength = Vec3Length(y);
      if (yLength < kMinLength) return E_INVALIDARG;
    }
  }
  y = Vec3Divide(y, yLength);
  // y and z are perpendicular unit vectors here, so their cross product already has unit length.
  // The order y, z makes x point right in the left-handed system.
  const D3DXVECTOR3 x = Vec3Cross(y, z);

  *out = D3DXMATRIX(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Vec3Dot(eye, x), -Vec3Dot(eye, y),
                    -Vec3Dot(eye, z), 1);
  return S_OK;
}

// Adds the three positive products, then subtracts the three negative ones, one rounding step at a
// time. The result is negative when the block mirrors.
float Determinant3x3(D3DXMATRIX m) {
  float det = 0.0f;
  det += m._11 * m._22 * m._33;
  det += m._12 * m._23 * m._31;
  det += m._13 * m._21 * m._32;
  det -= m._13 * m._22 * m._31;
  det -= m._11 * m._23 * m._32;
  det -= m._12 * m._21 * m._33;
  return det;
}

void WriteScreenQuad(ScreenVertex* vertices, const D3DVIEWPORT8& viewport, float x, float y, float w, float h,
                     DWORD colour, float tu0, float tv0, float tu1, float tv1) {
  const float X = static_cast<float>(viewport.X);
  const float Y = static_cast<float>(viewport.Y);
  const float W = static_cast<float>(viewport.Width);
  const float H = static_cast<float>(viewport.Height);
  // Fractions become pixels: in a viewport at X = 0 and 800 wide, x = 0.25 and w = 0.5 give left =
  // 200 and right = 600.
  const float left = X + W * x;
  const float right = X + W * (x + w);
  const float top = Y + H * y;
  const float bottom = Y + H * (y + h);
  const float xs[4] = {left, left, right, right};
  const float ys[4] = {bottom, top, bottom, top};
  const float us[4] = {tu0, tu0, tu1, tu1};
  const float vs[4] = {tv1, tv0, tv1, tv0};
  for (int i = 0; i < 4; ++i) {
    vertices[i].x = xs[i];
    vertices[i].y = ys[i];
    vertices[i].colour = colour;
    vertices[i].u = us[i];
    vertices[i].v = vs[i];
  }
}

HRESULT FillScreenQuad(D3DVIEWPORT8 viewport, IDirect3DVertexBuffer8* vertexBuffer, float x, float y, float w,
                       float h, DWORD colour, float tu0, float tv0, float tu1, float tv1) {
  ScreenVertex* vertices = nullptr;
  if (FAILED(LockQuad(vertexBuffer, &vertices))) return E_FAIL;
  WriteScreenQuad(vertices, viewport, x, y, w, h, colour, tu0, tv0, tu1, tv1);
  vertexBuffer->Unlock();
  return S_OK;
}

HRESULT FillRotatedScreenQuad(D3DVIEWPORT8 viewport, IDirect3DVertexBuffer8* vertexBuffer, float angle, float cx,
                              float cy, float w, float h, DWORD colour, float tu0, float tv0, float tu1, float tv1) {
  ScreenVertex* vertices = nullptr;
  if (FAILED(LockQuad(vertexBuffer, &vertices))) return E_FAIL;
  const float radians = angle * kDegreesToRadians;
  const float s = std::sin(radians);
  const float c = std::cos(radians);
  const float X = static_cast<float>(viewport.X);
  const float Y = static_cast<float>(viewport.Y);
  const float W = static_cast<float>(viewport.Width);
  const float H = static_cast<float>(viewport.Height);
  // Offsets are measured from the centre, so the rotation below turns the quad about (cx, cy).
  const float halfW = w / 2.0f;
  const float halfH = h / 2.0f;
  const float dxs[4] = {-halfW, -halfW, halfW, halfW};
  const float dys[4] = {halfH, -halfH, halfH, -halfH};
  const float us[4] = {tu0, tu0, tu1, tu1};
  const float vs[4] = {tv1, tv0, tv1, tv0};
  for (int i = 0; i < 4; ++i) {
    // Screen y grows downwards, so a positive angle turns the quad clockwise. The rotation comes
    // before the aspect factor, which keeps the shape rigid on a 4:3 viewport. At 800 x 600 with
    // angle 0, w = h = 0.1 covers 80 pixels across and 0.1 * 800 / 600 * 600 = 80 down.
    const float dx = dxs[i] * c - dys[i] * s;
    const float dy = (dxs[i] * s + dys[i] * c) * 800.0f / 600.0f;
    vertices[i].x = X + W * (cx + dx);
    vertices[i].y = Y + H * (cy + dy);
    vertices[i].colour = colour;
    vertices[i].u = us[i];
    vertices[i].v = vs[i];
  }
  vertexBuffer->Unlock();
  return S_OK;
}

// The device must already hold the view and projection wanted, and planes must have room for six
// entries. The world transform is left out, so the planes are in world space and boxes tested
// against them must be too.
void ExtractFrustumPlanes(IDirect3DDevice8* device, D3DXPLANE* planes) {
  D3DXMATRIX view = Identity();
  D3DXMATRIX projection = Identity();
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  D3DXMATRIX m;
  MatrixMultiply(&m, &view, &projection);
  // For a row vector p, each clip coordinate is the dot product of p with one column of m. Thus c4
  // - c1 gives w - x, which is non-negative exactly where x <= w, and the other planes follow the
  // same pattern.
  const D3DXPLANE c1 = Column(m, 0), c2 = Column(m, 1), c3 = Column(m, 2), c4 = Column(m, 3);
  planes[0] = PlaneSub(c4, c1);
  planes[1] = PlaneAdd(c4, c1);
  planes[2] = PlaneAdd(c4, c2);
  planes[3] = PlaneSub(c4, c2);
  planes[4] = PlaneSub(c4, c3);
  planes[5] = PlaneAdd(c4, c3);  // clip z >= -w: boxes just short of the near plane still pass
}

// The test is conservative: a box outside the frustum still passes if no single plane has all its
// corners outside, which can happen near the frustum's edges. The plane order does not affect the
// answer.
bool IsBoxInFrustum(const D3DXVECTOR3* corners, const D3DXPLANE* planes) {
  for (int p = 0; p < 6; ++p) {
    bool anyInside = false;
    for (int i = 0; i < 8 && !anyInside; ++i) anyInside = PlaneSide(planes[p], corners[i]) >= 0.0f;
    if (!anyInside) return false;
  }
  return true;
}

// Works with u, v and t scaled by det and divides only after a hit is certain. For A (0,0,0), B
// (1,0,0), C (0,1,0) and a ray from (0.25, 0.25, -1) along +z, det starts at -1 and is flipped to
// 1, u and v are both 0.25, and t is 1. On false *t is not written.
bool IntersectRayTriangle(D3DXVECTOR3 origin, D3DXVECTOR3 direction, D3DXVECTOR3 A, D3DXVECTOR3 B, D3DXVECTOR3 C,
                          float* t) {
  const D3DXVECTOR3 e1 = Vec3Sub(B, A);
  const D3DXVECTOR3 e2 = Vec3Sub(C, A);
  const D3DXVECTOR3 pvec = Vec3Cross(direction, e2);
  float det = Vec3Dot(e1, pvec);
  D3DXVECTOR3 svec;
  if (det > 0.0f) {
    svec = Vec3Sub(origin, A);
  } else {
    svec = Vec3Sub(A, origin);  // the back face: flip both so the bounds below stay positive
    det = -det;
  }
  // Also keeps the division below away from zero. det grows with the triangle's area and
  // direction's length, so the cut-off depends on the scale of the input as well as on the angle.
  if (det < kMinDeterminant) return false;
  const float u = Vec3Dot(svec, pvec);
  // u is still multiplied by det, so the upper bound is det instead of 1. Hits exactly on an edge
  // count.
  if (u < 0.0f || u > det) return false;
  const D3DXVECTOR3 qvec = Vec3Cross(svec, e1);
  const float v = Vec3Dot(direction, qvec);
  if (v < 0.0f || u + v > det) return false;
  const float inverse = 1.0f / det;
  *t = Vec3Dot(e2, qvec) * inverse;
  return true;
}

BoxBounds TransformBoxBounds(BoxBounds bounds, D3DXMATRIX m) {
  const float xs[2] = {bounds.x0, bounds.x1};
  const float ys[2] = {bounds.y0, bounds.y1};
  const float zs[2] = {bounds.z0, bounds.z1};
  BoxBounds out{};
  for (int i = 0; i < 8; ++i) {
    // The three bits of i choose the corner: i = 5 is binary 101 and takes x1, y0 and z1.
    const float x = xs[i & 1], y = ys[(i >> 1) & 1], z = zs[(i >> 2) & 1];
    const float tx = x * m._11 + y * m._21 + z * m._31 + m._41;
    const float ty = x * m._12 + y * m._22 + z * m._32 + m._42;
    const float tz = x * m._13 + y * m._23 + z * m._33 + m._43;
    // The first corner seeds both ends of each pair; starting from zero would stretch the bounds
    // to include the origin.
    if (i == 0) {
      out = BoxBounds{tx, tx, ty, ty, tz, tz};
      continue;
    }
    // The maximum goes into the 0 member and the minimum into the 1 member. A box from 0 to 1 in x
    // moved by 5 ends with x0 = 6 and x1 = 5.
    out.x0 = std::fmax(out.x0, tx);
    out.x1 = std::fmin(out.x1, tx);
    out.y0 = std::fmax(out.y0, ty);
    out.y1 = std::fmin(out.y1, ty);
    out.z0 = std::fmax(out.z0, tz);
    out.z1 = std::fmin(out.z1, tz);
  }
  return out;
}

// alpha = 90 with beta = 0 makes both angles zero, leaving only the scale.
D3DXMATRIX BuildAngleScaleMatrix(float alpha, float beta, float sx, float sy) {
  const float ax = -beta * kDegreesToRadians;
  const float ay = (90.0f - alpha) * kDegreesToRadians;
  return AngleScale(std::sin(ax), std::cos(ax), std::sin(ay), std::cos(ay), sx, sy);
}

// The sines and cosines are computed in double and rounded to float before the matrix products.
// The degree factor is the same float constant widened, so only the later steps gain precision.
// Results may differ from the float version in the last bits, so the two are not interchangeable
// for callers that need exact values.
D3DXMATRIX BuildAngleScaleMatrixDouble(float alpha, float beta, float sx, float sy) {
  const double ax = -static_cast<double>(beta) * static_cast<double>(kDegreesToRadians);
  const double ay = (90.0 - static_cast<double>(alpha)) * static_cast<double>(kDegreesToRadians);
  return AngleScale(static_cast<float>(std::sin(ax)), static_cast<float>(std::cos(ax)),
                    static_cast<float>(std::sin(ay)), static_cast<float>(std::cos(ay)), sx, sy);
}
