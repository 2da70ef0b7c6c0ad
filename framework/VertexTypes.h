// The two vertex layouts the drawing code writes into Direct3D vertex buffers. Their sizes and
// field offsets are part of the buffers' vertex formats, so they are pinned below.
#pragma once

#include <cstddef>

#include <windows.h>
#include <d3d8.h>

#include <d3dx8math.h>

// Flexible vertex formats of the buffers the system creates.
constexpr DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144
constexpr DWORD kLitVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x152
// The model vertex: its record is 56 bytes, a tangent following the fields the format names.
constexpr DWORD kModelVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;  // 0x252
constexpr UINT kModelVertexStride = 56;

// A vertex of the fixed-function meshes: position, normal, ARGB colour, one texture pair.
struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
  DWORD colour;  // ARGB, alpha in the top byte
  float u, v;

  LitVertex() = default;
  LitVertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, float tu, float tv, DWORD argb)
      : x(position.x), y(position.y), z(position.z), nx(normal.x), ny(normal.y), nz(normal.z), colour(argb),
        u(tu), v(tv) {}
};

// A pre-transformed vertex of the screen-space quads: x and y in pixels of the render target.
struct ScreenVertex {
  float x, y, z;
  float rhw;  // reciprocal of w
  DWORD colour;  // ARGB
  float u, v;

  ScreenVertex() = default;
  ScreenVertex(const D3DXVECTOR3& position, float reciprocalW, float tu, float tv, DWORD argb)
      : x(position.x), y(position.y), z(position.z), rhw(reciprocalW), colour(argb), u(tu), v(tv) {}
};

static_assert(kScreenVertexFvf == 0x144 && kLitVertexFvf == 0x152 && kModelVertexFvf == 0x252);
static_assert(sizeof(LitVertex) == 36 && offsetof(LitVertex, nx) == 12 && offsetof(LitVertex, colour) == 24 &&
              offsetof(LitVertex, u) == 28);
static_assert(sizeof(ScreenVertex) == 28 && offsetof(ScreenVertex, rhw) == 12 &&
              offsetof(ScreenVertex, colour) == 16 && offsetof(ScreenVertex, u) == 20);
