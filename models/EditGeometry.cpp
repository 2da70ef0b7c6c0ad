/*
 * Supplies the geometry behind picking and dragging points. Picking multiplies a point by the
 * combined device matrix and tests the resulting clip position against the cursor with
 * ScreenBoxHolds. Dragging uses CarriedPoints to find what moves along with a point, and
 * SwungHandle to realign the opposite handle.
 */
#include "EditGeometry.h"

#include <cmath>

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
  MatrixMultiply(&m, &m, &projection);
  return m;
}

void HalfViewport(IDirect3DDevice8* device, float* halfWidth, float* halfHeight) {
  D3DVIEWPORT8 viewport{};
  device->GetViewport(&viewport);
  *halfWidth = static_cast<float>(viewport.Width / 2);
  *halfHeight = static_cast<float>(viewport.Height / 2);
}

bool ScreenBoxHolds(const D3DXVECTOR4& c, float r, float sx, float sy, float x, float y) {
  // Written as a negation so that a NaN depth is rejected too.
  if (!(c.z > 0)) return false;
  const float x0 = ((c.x - r) / c.w + 1) * sx, x1 = ((c.x + r) / c.w + 1) * sx;
  const float y0 = (1 - (c.y + r) / c.w) * sy, y1 = (1 - (c.y - r) / c.w) * sy;
  return x0 < x && x < x1 && y0 < y && y < y1;
}

D3DXVECTOR3 UnitOrZero(const D3DXVECTOR3& v) {
  const float length = Vec3Length(v);
  // An overflowed or NaN length also gives zero, which SwungHandle takes as having no direction.
  if (!(length > 0) || !std::isfinite(length)) return D3DXVECTOR3(0, 0, 0);
  return D3DXVECTOR3(v.x / length, v.y / length, v.z / length);
}

D3DXVECTOR3 SwungHandle(const D3DXVECTOR3& partner, const D3DXVECTOR3& knot, const D3DXVECTOR3& direction) {
  const D3DXVECTOR3 unit = UnitOrZero(direction);
  if (unit.x == 0 && unit.y == 0 && unit.z == 0) return partner;
  const float length = Vec3Length(D3DXVECTOR3(partner.x - knot.x, partner.y - knot.y, partner.z - knot.z));
  return D3DXVECTOR3(knot.x + unit.x * length, knot.y + unit.y * length, knot.z + unit.z * length);
}

int CarriedPoints(int k, int n, bool closed, int out[5]) {
  int count = 0;
  auto carry = [&](int i) {
    if (i < 0 || i >= n) return;
    for (int m = 0; m < count; ++m)
      if (out[m] == i) return;
    out[count++] = i;
  };
  carry(k);
  // A handle moves alone. In a closed chain of 7 points, knot 3 gives 3, 2, 4 and knot 0 gives 0,
  // 1, 6, 5.
  if (k % 3 != 0 || n <= 1) return count;
  if (k / 3 != 0) carry(k - 1);
  if (k / 3 != (n - 1) / 3) carry(k + 1);
  if (k == 0 && closed) {
    carry(n - 1);
    carry(n - 2);
  }
  return count;
}
