// Small 3D helpers shared by the models, tracks, terrain, sun, sky and scene.
//
// Everything is single precision and each step rounds to float in the order written in
// MathUtils.cpp: several callers depend on the exact bits (the build uses -ffp-contract=off).
// Matrices are Direct3D's: row by row, points as row vectors (p' = p x M), left-handed.
// A point p is inside a plane (a, b, c, d) when a p.x + b p.y + c p.z + d >= 0; planes are not
// normalised. Angles given to these functions are degrees.
#pragma once

#include <cstring>

#include <windows.h>
#include <d3d8.h>

#include <d3dx8math.h>

#include "VertexTypes.h"

constexpr float kDegreesToRadians = 0.017453292f;

// The six view-frustum planes of the last ExtractFrustumPlanes call on it (zero at start): the
// frame update and the reflection pass refresh it, the models and the grass test against it.
extern D3DXPLANE g_frustumPlanes[6];

D3DXVECTOR3 Vec3Add(D3DXVECTOR3 a, D3DXVECTOR3 b);
D3DXVECTOR3 Vec3Scale(float s, D3DXVECTOR3 v);
D3DXVECTOR3 Vec3Set(float x, float y, float z);
float Vec3LengthSquared(D3DXVECTOR3 v);
float Vec3Length(D3DXVECTOR3 v);
float Vec3Dot(D3DXVECTOR3 a, D3DXVECTOR3 b);
D3DXVECTOR3 Vec3Cross(D3DXVECTOR3 a, D3DXVECTOR3 b);
// 1 for x > 0, -1 for x < 0, else 0 (also for -0 and NaN).
float Sign(float x);

// The bits of f, for render states that take a float (fog start and end, bump matrix).
inline DWORD FloatAsDword(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Point of the cubic segment P[0..3] at t, which runs backwards: t = 1 gives P[0] and t = 0
// gives P[3], both exactly.
D3DXVECTOR3 BezierPoint(float t, const D3DXVECTOR3* P);

// out = a x b; out may be a or b.
void MatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);

// Left-handed view matrix of a camera at eye looking at at. E_INVALIDARG, with the identity in
// out, when eye and at coincide or no up direction can be made orthogonal to the view.
HRESULT BuildViewMatrix(D3DXMATRIX* out, D3DXVECTOR3 eye, D3DXVECTOR3 at, D3DXVECTOR3 up);

// Determinant of the upper-left 3x3 block.
float Determinant3x3(D3DXMATRIX m);

// Rewrites x, y, colour and texture coordinates of the four ScreenVertex records of a 4-vertex
// strip buffer so that they cover (x, y, w, h), given in fractions of the viewport; z and rhw
// keep what the buffer's creator wrote. (tu0, tv0) is the top-left corner's texture point,
// (tu1, tv1) the bottom-right one's. Vertex order: bottom-left, top-left, bottom-right,
// top-right. E_FAIL, the buffer unchanged, when it cannot be locked.
HRESULT FillScreenQuad(D3DVIEWPORT8 viewport, IDirect3DVertexBuffer8* vertexBuffer, float x, float y, float w,
                       float h, DWORD colour, float tu0, float tv0, float tu1, float tv1);

// The same for a w x h rectangle centred on (cx, cy) and turned by angle degrees; the vertical
// offsets use the fixed aspect 800 / 600 whatever the viewport.
HRESULT FillRotatedScreenQuad(D3DVIEWPORT8 viewport, IDirect3DVertexBuffer8* vertexBuffer, float angle, float cx,
                              float cy, float w, float h, DWORD colour, float tu0, float tv0, float tu1, float tv1);

// Writes that quad into four locked vertices (shared with the buffer manager's quads).
void WriteScreenQuad(ScreenVertex* vertices, const D3DVIEWPORT8& viewport, float x, float y, float w, float h,
                     DWORD colour, float tu0, float tv0, float tu1, float tv1);

// planes[0..5] from the device's current view and projection: left, right, top, bottom, far,
// and a near plane at clip z >= -w (about half the near distance), unnormalised.
void ExtractFrustumPlanes(IDirect3DDevice8* device, D3DXPLANE* planes);

// False when all eight corners lie outside one of the six planes; a corner on a plane is inside.
bool IsBoxInFrustum(const D3DXVECTOR3* corners, const D3DXPLANE* planes);

// Two-sided ray-triangle test; on a hit *t is the distance along the ray in units of
// direction's length (negative behind the origin). False for a ray parallel to the triangle.
bool IntersectRayTriangle(D3DXVECTOR3 origin, D3DXVECTOR3 direction, D3DXVECTOR3 A, D3DXVECTOR3 B, D3DXVECTOR3 C,
                          float* t);

// Extreme values of a box: in TransformBoxBounds' input (x0, x1, y0, y1, z0, z1) in any order
// of each pair; in its result (max x, min x, max y, min y, max z, min z).
struct BoxBounds {
  float x0, x1, y0, y1, z0, z1;
};
// Bounds of the eight corners of bounds transformed by m (no division by w).
BoxBounds TransformBoxBounds(BoxBounds bounds, D3DXMATRIX m);

// S x (Rx x Ry): Rx turns about x by -beta, Ry about y by 90 - alpha degrees, S = diag(sx, sy,
// 0, 1) flattens z. The Double twin keeps the radian angles in double precision.
D3DXMATRIX BuildAngleScaleMatrix(float alpha, float beta, float sx, float sy);
D3DXMATRIX BuildAngleScaleMatrixDouble(float alpha, float beta, float sx, float sy);
