// What the editing operations of the map, the tracks, the terrain and the water courses share:
// picking through the device's current transforms, and keeping Bézier handles in line.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <d3dx8math.h>

// world x view x projection of the device's current transforms (MatrixMultiply); a point's
// clip position is D3DXVec3Transform of it by this matrix.
D3DXMATRIX WorldViewProjection(IDirect3DDevice8* device);

// The viewport's width and height halved by integer division, in pixels.
void HalfViewport(IDirect3DDevice8* device, float* halfWidth, float* halfHeight);

// A point at clip position c, in front of the camera (c.z > 0), whose screen box holds (x, y)
// strictly: the box runs from ((c.x - r) / c.w + 1) sx to ((c.x + r) / c.w + 1) sx across and
// from (1 - (c.y + r) / c.w) sy to (1 - (c.y - r) / c.w) sy down. With sx and sy half the
// viewport, x and y are pixels; with 0.5, fractions of the viewport.
bool ScreenBoxHolds(const D3DXVECTOR4& c, float r, float sx, float sy, float x, float y);

// v / |v|; (0, 0, 0) for a vector of no length.
D3DXVECTOR3 UnitOrZero(const D3DXVECTOR3& v);

// The handle on the far side of a knot swung onto the line along `direction` through the knot,
// keeping its distance from the knot: knot + unit(direction) x |partner - knot|. A direction of
// no length leaves the partner where it is.
D3DXVECTOR3 SwungHandle(const D3DXVECTOR3& partner, const D3DXVECTOR3& knot, const D3DXVECTOR3& direction);

// Chains of cubic Bézier segments (tracks, water courses): points 3s are knots, the two between
// two knots their handles; a closed chain's last point lies on its first.
//
// The points that move with point k of a chain of n points: k itself and, for a knot, the
// handle before it unless it is the first knot, the one after it unless it is the last knot
// ((n - 1) / 3), and for knot 0 of a closed chain the last two points. Each once, each below
// n, into out (room for 5); returns how many.
int CarriedPoints(int k, int n, bool closed, int out[5]);

// After handle h (0 <= h < n, n > 1) has moved, the handle on the far side of its knot is swung
// into line through the knot, keeping its length; the first case that applies:
//   h = 3j + 2, not n - 2: knot h + 1, partner h + 2 (when it exists), along knot - h;
//   h = n - 2 of a closed chain: knot 0, partner 1, along point n - 1 - point n - 2;
//   h = 3j + 1, j > 0: knot h - 1, partner h - 2, along knot - h;
//   h = 1 of a closed chain: knot n - 1, partner n - 2, along point 0 - point 1.
// at(i) gives point i's position, put(i, p) moves point i to p.
template <typename At, typename Put>
void KeepOppositeHandleInLine(int h, int n, bool closed, At at, Put put) {
  auto swing = [&](int partner, int knot, int from, int to) {
    put(partner, SwungHandle(at(partner), at(knot), at(from) - at(to)));
  };
  if (h < 0 || h >= n || n < 2) return;
  if (h % 3 == 2 && h != n - 2) {
    if (h + 2 < n) swing(h + 2, h + 1, h + 1, h);
  } else if (h == n - 2 && closed) {
    swing(1, 0, n - 1, n - 2);
  } else if (h % 3 == 1 && h / 3 != 0) {
    swing(h - 2, h - 1, h - 1, h);
  } else if (h == 1 && closed) {
    swing(n - 2, n - 1, 0, 1);
  }
}
