// The water: one flat grid at height 0 that mirrors the scene.
//
// The grid is 70 x 200 points over x -600..600 and z -2000..2000, written once as a plain
// triangle list (three vertices per triangle, no index buffer) into a managed, write-only
// buffer that the scene owns itself. Its texture coordinates carry the bump texture (u 0..1
// across, v 0..3 along) and drift by the same amount every frame; the shaders of the water pass
// find each point's place on the reflection texture from its projected position.
#pragma once

#include <cstdint>

#include <windows.h>
#include <d3d8.h>

#include <d3dx8math.h>

// One vertex of the water buffer: format 0x112, 32 bytes.
struct WaterVertex {
  D3DXVECTOR3 position;  // world units, y = 0
  D3DXVECTOR3 normal;    // (0, 1, 0)
  float u, v;            // bump-texture coordinates, in texture widths
};
static_assert(sizeof(WaterVertex) == 32);

constexpr DWORD kWaterVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 0x112
constexpr int kWaterColumns = 70;  // grid points across (x)
constexpr int kWaterRows = 200;    // grid points along (z)
constexpr int kWaterTriangleCount = 2 * (kWaterColumns - 1) * (kWaterRows - 1);  // 27,462
constexpr int kWaterVertexCount = 3 * kWaterTriangleCount;                       // 82,386
constexpr UINT kWaterBufferBytes = kWaterVertexCount * sizeof(WaterVertex);     // 2,636,352

// The whole grid into out (kWaterVertexCount records): for each row j (outer) and column i
// (inner) the corners (i, j), (i, j+1), (i+1, j+1), (i, j), (i+1, j+1), (i+1, j).
void BuildWaterGrid(WaterVertex* out);

// The texture coordinates of the whole grid, moved by `scroll` texture widths along both axes
// from where BuildWaterGrid puts them. Positions and normals are left alone.
void ScrollWaterGrid(WaterVertex* vertices, float scroll);

// The drift of the bump texture: `scroll` (0 <= scroll < 1, texture widths) moved on by step and
// brought back by whole widths, which the texture's wrap addressing does not show. Kept in double
// so the drift neither jumps nor stalls after days of running.
double AdvanceWaterScroll(double scroll, double step);
