/*
 * Answers questions about Direct3D formats from fixed tables: bytes per pixel, which formats may
 * serve as depth buffer, texture, render target or display mode, and how many vertices a primitive
 * count needs. The second half turns an FVF code into a VertexLayout: VertexLayoutFromFvf appends
 * elements through AddElement, and the running size becomes the offset of the next one, so the
 * calls must follow the order of the components in memory. Unsupported input gives 0 or false. No
 * state is kept between calls.
 */
#include "Formats.h"

namespace d3d8impl {

UINT BytesPerPixelFromFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
      return 4;
    case D3DFMT_R8G8B8:
      return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
      return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
      return 1;
    default:
      return 0;
  }
}

bool IsDepthFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_D24X8:
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D32:
      return true;
    default:
      return false;
  }
}

// Relies on BytesPerPixelFromFormat returning 0 for unsupported formats, so a colour format added
// to that table becomes a texture format as well.
bool IsTextureFormat(D3DFORMAT format) {
  return BytesPerPixelFromFormat(format) != 0 && !IsDepthFormat(format);
}

bool IsRenderTargetFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      return true;
    default:
      return false;
  }
}

bool IsDisplayFormat(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5; }

UINT VertexCountFromPrimitiveCount(D3DPRIMITIVETYPE type, UINT primitiveCount) {
  // Without this test a strip or fan of no primitives would still ask for one or two vertices.
  if (primitiveCount == 0) return 0;
  switch (type) {
    case D3DPT_POINTLIST:
      return primitiveCount;
    case D3DPT_LINELIST:
      return primitiveCount * 2;
    case D3DPT_LINESTRIP:
      return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
      return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      // The first triangle takes three vertices and each further one adds a single vertex: 4
      // triangles need 6.
      return primitiveCount + 2;
    default:
      return 0;
  }
}

bool VertexLayout::Has(int reg) const {
  for (int i = 0; i < count; ++i)
    if (elements[i].reg == reg) return true;
  return false;
}

UINT SizeFromDeclType(DWORD type) {
  switch (type) {
    case D3DVSDT_FLOAT1:
      return 4;
    case D3DVSDT_FLOAT2:
      return 8;
    case D3DVSDT_FLOAT3:
      return 12;
    case D3DVSDT_FLOAT4:
      return 16;
    case D3DVSDT_D3DCOLOR:
    case D3DVSDT_UBYTE4:
    case D3DVSDT_SHORT2:
      return 4;
    case D3DVSDT_SHORT4:
      return 8;
    default:
      return 0;
  }
}

namespace {

// Places the element at the current end of the vertex and then grows the vertex by its size. There
// is no bounds check here: an FVF code yields at most 13 elements (five single ones and eight
// coordinate sets), which fits kMaxVertexElements.
void AddElement(VertexLayout* layout, int reg, DWORD type) {
  VertexElement& e = layout->elements[layout->count++];
  e.stream = 0;
  e.reg = static_cast<uint8_t>(reg);
  e.type = static_cast<uint8_t>(type);
  e.offset = static_cast<uint16_t>(layout->size);
  layout->size += SizeFromDeclType(type);
}

// Components of coordinate set i from the TEXCOORDSIZE bits: 0 -> 2, 1 -> 3, 2 -> 4, 3 -> 1.
int TexCoordComponents(DWORD fvf, int set) {
  static const int kComponents[4] = {2, 3, 4, 1};
  // Each set has two bits from bit 16 up, so set 1 is read from bits 18 and 19.
  return kComponents[(fvf >> (16 + set * 2)) & 3];
}

}  // namespace

bool VertexLayoutFromFvf(DWORD fvf, VertexLayout* layout) {
  *layout = VertexLayout();
  if ((fvf & (D3DFVF_RESERVED0 | D3DFVF_RESERVED2)) != 0) return false;
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  const int texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  if (position == 0 || texCount > 8) return false;
  if (position == D3DFVF_XYZRHW) {
    AddElement(layout, D3DVSDE_POSITION, D3DVSDT_FLOAT4);
    layout->pretransformed = true;
  } else {
    // The position codes go up in steps of 2 from XYZRHW, so XYZB1 adds 4 bytes after the position
    // and XYZB3 adds 12. The normal then starts behind the weights.
    AddElement(layout, D3DVSDE_POSITION, D3DVSDT_FLOAT3);
    // Blend weights (XYZB1..XYZB5) take room but vertex blending is not drawn.
    if (position > D3DFVF_XYZRHW) layout->size += ((position - D3DFVF_XYZRHW) / 2) * 4;
  }
  if (fvf & D3DFVF_NORMAL) AddElement(layout, D3DVSDE_NORMAL, D3DVSDT_FLOAT3);
  if (fvf & D3DFVF_PSIZE) AddElement(layout, D3DVSDE_PSIZE, D3DVSDT_FLOAT1);
  if (fvf & D3DFVF_DIFFUSE) AddElement(layout, D3DVSDE_DIFFUSE, D3DVSDT_D3DCOLOR);
  if (fvf & D3DFVF_SPECULAR) AddElement(layout, D3DVSDE_SPECULAR, D3DVSDT_D3DCOLOR);
  for (int i = 0; i < texCount; ++i) {
    const int n = TexCoordComponents(fvf, i);
    // The FLOAT1 to FLOAT4 codes are consecutive, so n = 2 selects FLOAT2. A code with XYZ, a
    // normal and one such set gives offsets 0, 12 and 24 and a size of 32.
    AddElement(layout, D3DVSDE_TEXCOORD0 + i, D3DVSDT_FLOAT1 + (n - 1));
    layout->texCoordSize[i] = static_cast<uint8_t>(n);
  }
  layout->texCoordCount = texCount;
  return true;
}

UINT SizeFromFvf(DWORD fvf) {
  VertexLayout layout;
  return VertexLayoutFromFvf(fvf, &layout) ? layout.size : 0;
}

}  // namespace d3d8impl
