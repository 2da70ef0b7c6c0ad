// What the editing operations pick through: the device's current transforms.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <d3dx8math.h>

// world x view x projection of the device's current transforms (MatrixMultiply); a point's
// clip position is then D3DXVec3Transform of it by this matrix.
D3DXMATRIX WorldViewProjection(IDirect3DDevice8* device);

// The viewport's width and height halved by integer division, in pixels.
void HalfViewport(IDirect3DDevice8* device, float* halfWidth, float* halfHeight);
