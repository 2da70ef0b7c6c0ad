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
