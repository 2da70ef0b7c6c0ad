// What the layer knows about Direct3D formats, vertex formats and primitive counts; pure
// functions, no GL.
#pragma once

#include <d3d8.h>

#include <cstdint>

namespace d3d8impl {

// Bytes per pixel of a colour or depth format the layer stores; 0 for formats it does not
// support (the DXT family, palettes, YUV).
UINT BytesPerPixelFromFormat(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);
// Formats a texture may have: the colour formats with a byte size and the bump formats.
bool IsTextureFormat(D3DFORMAT format);
// Formats a render target (texture or back buffer) may have.
bool IsRenderTargetFormat(D3DFORMAT format);
// Formats a display mode / back buffer may have.
bool IsDisplayFormat(D3DFORMAT format);

// Vertices drawn for a primitive count; 0 for an unknown primitive type.
UINT VertexCountFromPrimitiveCount(D3DPRIMITIVETYPE type, UINT primitiveCount);

// One input of a vertex: the register it feeds (D3DVSDE_ numbering for fixed-function
// processing, vn for vertex shaders), its byte offset in the stream's vertex and its data type.
struct VertexElement {
  uint8_t stream = 0;
  uint8_t reg = 0;
  uint8_t type = D3DVSDT_FLOAT4;  // D3DVSDT_
  uint16_t offset = 0;
};

constexpr int kMaxVertexElements = 16;

struct VertexLayout {
  VertexElement elements[kMaxVertexElements];
  int count = 0;
  bool pretransformed = false;  // D3DFVF_XYZRHW
  uint8_t texCoordSize[8] = {};  // components of each coordinate set present (0 when absent)
  int texCoordCount = 0;
  UINT size = 0;  // bytes of one vertex of stream 0
  bool Has(int reg) const;
};

// The layout of an FVF code; false for codes the layer cannot draw (no position, reserved
// bits, more than eight coordinate sets).
bool VertexLayoutFromFvf(DWORD fvf, VertexLayout* layout);
// Bytes of one vertex of an FVF code (0 when VertexLayoutFromFvf refuses it).
UINT SizeFromFvf(DWORD fvf);
// Bytes of one element of a declaration data type; 0 for an unknown type.
UINT SizeFromDeclType(DWORD type);

}  // namespace d3d8impl
