/*
 * Reads the device's current transforms and viewport for picking, so the results hold only until
 * either is changed.
 */
#include "EditPicking.h"

#include "MathUtils.h"

D3DXMATRIX WorldViewProjection(IDirect3DDevice8* device) {
  D3DXMATRIX world, view, projection, m;
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&view);
  D3DXMatrixIdentity(&projection);
  device->GetTransform(D3DTS_WORLD, &world);
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  MatrixMultiply(&m, &world, &view);
  // The running product is both input and output here, so MatrixMultiply must allow the two to be
  // the same matrix.
  MatrixMultiply(&m, &m, &projection);
  return m;
}

void HalfViewport(IDirect3DDevice8* device, float* halfWidth, float* halfHeight) {
  D3DVIEWPORT8 viewport{};
  device->GetViewport(&viewport);
  *halfWidth = static_cast<float>(viewport.Width / 2);
  *halfHeight = static_cast<float>(viewport.Height / 2);
}
