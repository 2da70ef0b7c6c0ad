// The scene's projection and camera directions, for the sun and sky suites.
#pragma once

#include <cmath>

#include "MathUtils.h"

namespace sky_test {

// The scene's projection: fovx 54 and fovy 44 degrees, zn 0.05, zf 300, with _44 = 1.
inline D3DXMATRIX SceneProjection() {
  D3DXMATRIX p;
  D3DXMatrixIdentity(&p);
  p._11 = 1.9626106f;
  p._22 = 2.4750868f;
  p._33 = 1.0001667f;
  p._34 = 1.0f;
  p._43 = -0.0500083f;
  return p;
}

// The scene's view direction for yaw and pitch in degrees.
inline D3DXVECTOR3 ViewDirection(float yaw, float pitch) {
  const float y = yaw * kDegreesToRadians, p = pitch * kDegreesToRadians;
  return D3DXVECTOR3(std::cos(p) * std::cos(y), std::sin(p), std::cos(p) * std::sin(y));
}

// A camera at eye looking along yaw and pitch, y up.
inline D3DXMATRIX ViewAlong(D3DXVECTOR3 eye, float yaw, float pitch) {
  D3DXMATRIX view;
  BuildViewMatrix(&view, eye, Vec3Add(eye, ViewDirection(yaw, pitch)), D3DXVECTOR3(0, 1, 0));
  return view;
}

}  // namespace sky_test
