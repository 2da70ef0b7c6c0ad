// The pure translations: Direct3D values to GL values, FVF codes to vertex layouts, primitive
// counts to vertex counts, and the modes an adapter lists.
#include <gtest/gtest.h>

#include "Direct3D8.h"
#include "Formats.h"
#include "gl/GlEnums.h"

namespace {

using namespace d3d8gl;
using namespace d3d8impl;

// Checks whole enumerations against tables written out by hand, then a few values that lie outside
// them.
TEST(D3d8Translation, BlendCompareStencilAndAddressValues) {
  const struct {
    DWORD d3d;
    GLenum gl;
  } blends[] = {{D3DBLEND_ZERO, GL_ZERO},           {D3DBLEND_ONE, GL_ONE},
                {D3DBLEND_SRCCOLOR, GL_SRC_COLOR},  {D3DBLEND_INVSRCCOLOR, GL_ONE_MINUS_SRC_COLOR},
                {D3DBLEND_SRCALPHA, GL_SRC_ALPHA},  {D3DBLEND_INVSRCALPHA, GL_ONE_MINUS_SRC_ALPHA},
                {D3DBLEND_DESTALPHA, GL_DST_ALPHA}, {D3DBLEND_INVDESTALPHA, GL_ONE_MINUS_DST_ALPHA},
                {D3DBLEND_DESTCOLOR, GL_DST_COLOR}, {D3DBLEND_INVDESTCOLOR, GL_ONE_MINUS_DST_COLOR},
                {D3DBLEND_SRCALPHASAT, GL_SRC_ALPHA_SATURATE}};
  for (const auto& b : blends) EXPECT_EQ(GlBlendFromD3dBlend(b.d3d), b.gl) << "blend " << b.d3d;
  const GLenum compares[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  // The Direct3D enumeration starts at 1, so the table index is f - 1. The table has to stay in
  // enumeration order.
  for (DWORD f = D3DCMP_NEVER; f <= D3DCMP_ALWAYS; ++f) EXPECT_EQ(GlCompareFromD3dCmp(f), compares[f - 1]) << f;
  // The names cross over: GL_INCR and GL_DECR stop at the limits and so match INCRSAT and DECRSAT,
  // while Direct3D's plain INCR and DECR wrap round and match the _WRAP values.
  const GLenum stencil[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  for (DWORD op = D3DSTENCILOP_KEEP; op <= D3DSTENCILOP_DECR; ++op)
    EXPECT_EQ(GlStencilOpFromD3dStencilOp(op), stencil[op - 1]) << op;
  EXPECT_EQ(GlWrapFromD3dAddress(D3DTADDRESS_WRAP), GLenum(GL_REPEAT));
  EXPECT_EQ(GlWrapFromD3dAddress(D3DTADDRESS_MIRROR), GLenum(GL_MIRRORED_REPEAT));
  EXPECT_EQ(GlWrapFromD3dAddress(D3DTADDRESS_CLAMP), GLenum(GL_CLAMP_TO_EDGE));
  EXPECT_EQ(GlWrapFromD3dAddress(D3DTADDRESS_BORDER), GLenum(GL_CLAMP_TO_BORDER));
  // Values outside the enumerations fall back to the defaults' counterparts.
  EXPECT_EQ(GlBlendFromD3dBlend(99), GLenum(GL_ONE));
  EXPECT_EQ(GlCompareFromD3dCmp(0), GLenum(GL_ALWAYS));
  EXPECT_EQ(GlPrimitiveFromD3dPrimitive(static_cast<D3DPRIMITIVETYPE>(0)), GLenum(GL_TRIANGLES));
}

TEST(D3d8Translation, FiltersWithAndWithoutMips) {
  EXPECT_EQ(GlMagFilterFromD3dFilter(D3DTEXF_POINT), GLenum(GL_NEAREST));
  EXPECT_EQ(GlMagFilterFromD3dFilter(D3DTEXF_LINEAR), GLenum(GL_LINEAR));
  // The arguments are the filter within a level, the filter between levels, and whether the
  // texture has mip levels.
  EXPECT_EQ(GlMinFilterFromD3dFilters(D3DTEXF_LINEAR, D3DTEXF_LINEAR, true), GLenum(GL_LINEAR_MIPMAP_LINEAR));
  EXPECT_EQ(GlMinFilterFromD3dFilters(D3DTEXF_LINEAR, D3DTEXF_POINT, true), GLenum(GL_LINEAR_MIPMAP_NEAREST));
  // With no filter between levels, the plain GL filter is expected even though mips exist.
  EXPECT_EQ(GlMinFilterFromD3dFilters(D3DTEXF_POINT, D3DTEXF_NONE, true), GLenum(GL_NEAREST));
  // Without mips the second filter must be ignored: GL treats a texture as incomplete when its
  // filter asks for levels it lacks.
  EXPECT_EQ(GlMinFilterFromD3dFilters(D3DTEXF_LINEAR, D3DTEXF_LINEAR, false), GLenum(GL_LINEAR));
}

TEST(D3d8Translation, TextureFormatsAndTheirRefusals) {
  // Both functions have to agree on each format. An internalFormat of 0 marks one that cannot be a
  // texture.
  for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5,
                      D3DFMT_A4R4G4B4, D3DFMT_L8, D3DFMT_A8, D3DFMT_A8L8, D3DFMT_V8U8}) {
    EXPECT_NE(GlTextureFormatFromD3dFormat(f).internalFormat, 0u) << f;
    EXPECT_TRUE(IsTextureFormat(f)) << f;
  }
  // D16 is a real format, but for depth surfaces, so it is refused here like the compressed and
  // palette ones.
  for (D3DFORMAT f : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5, D3DFMT_P8, D3DFMT_UNKNOWN, D3DFMT_D16}) {
    EXPECT_EQ(GlTextureFormatFromD3dFormat(f).internalFormat, 0u) << f;
    EXPECT_FALSE(IsTextureFormat(f)) << f;
  }
  // X formats read alpha as one.
  EXPECT_EQ(GlTextureFormatFromD3dFormat(D3DFMT_X8R8G8B8).swizzle[3], GL_ONE);
  // Signed, so that bump offsets can be negative.
  EXPECT_EQ(GlTextureFormatFromD3dFormat(D3DFMT_V8U8).internalFormat, GLenum(GL_RG8_SNORM));
}

TEST(D3d8Translation, FvfLayouts) {
  // Sizes add up by part: position 12 bytes, or 16 with RHW; normal 12; each colour 4; point size
  // 4; each blend weight 4; a coordinate set 8 unless its size bits say otherwise. The screen quad
  // is 16 + 4 + 8 = 28.
  const struct {
    DWORD fvf;
    UINT size;
  } sizes[] = {{D3DFVF_XYZ, 12},
               {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28},  // 0x144, the screen quads
               {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},      // 0x112
               {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 36},  // 0x152
               {D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1), 12 + 8 + 12},
               {D3DFVF_XYZB2 | D3DFVF_NORMAL, 12 + 8 + 12},
               {D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_SPECULAR, 20}};
  for (const auto& s : sizes) EXPECT_EQ(SizeFromFvf(s.fvf), s.size) << std::hex << s.fvf;
  VertexLayout layout;
  ASSERT_TRUE(VertexLayoutFromFvf(0x152, &layout));
  EXPECT_EQ(layout.count, 4);
  // Elements follow their order in memory: position at 0, normal at 12, diffuse at 24, coordinates
  // at 28.
  EXPECT_EQ(layout.elements[2].reg, D3DVSDE_DIFFUSE);
  EXPECT_EQ(layout.elements[2].offset, 24);
  EXPECT_EQ(layout.texCoordSize[0], 2);
  EXPECT_FALSE(VertexLayoutFromFvf(D3DFVF_DIFFUSE, &layout));              // no position
  EXPECT_FALSE(VertexLayoutFromFvf(D3DFVF_XYZ | D3DFVF_RESERVED0, &layout));
  // The number of coordinate sets sits in bits 8 to 11, so 0x900 asks for nine where Direct3D
  // allows eight.
  EXPECT_FALSE(VertexLayoutFromFvf(D3DFVF_XYZ | 0x900, &layout));          // nine coordinate sets
}

TEST(D3d8Translation, VertexCountsOfPrimitiveCounts) {
  EXPECT_EQ(VertexCountFromPrimitiveCount(D3DPT_POINTLIST, 5), 5u);
  EXPECT_EQ(VertexCountFromPrimitiveCount(D3DPT_LINELIST, 5), 10u);
  EXPECT_EQ(VertexCountFromPrimitiveCount(D3DPT_LINESTRIP, 5), 6u);
  EXPECT_EQ(VertexCountFromPrimitiveCount(D3DPT_TRIANGLELIST, 5), 15u);
  // The first triangle takes three vertices and each further one a single vertex, so 5 triangles
  // need 5 + 2 = 7.
  EXPECT_EQ(VertexCountFromPrimitiveCount(D3DPT_TRIANGLESTRIP, 5), 7u);
  EXPECT_EQ(VertexCountFromPrimitiveCount(D3DPT_TRIANGLEFAN, 5), 7u);
  // Zero has to be a case of its own, as n + 2 would give 2 vertices for nothing to draw.
  EXPECT_EQ(VertexCountFromPrimitiveCount(D3DPT_TRIANGLESTRIP, 0), 0u);
  // A value outside the enumeration yields 0 vertices.
  EXPECT_EQ(VertexCountFromPrimitiveCount(static_cast<D3DPRIMITIVETYPE>(9), 5), 0u);
}

TEST(D3d8Translation, ModesOfADisplay) {
  // The desktop size is passed twice, as the display and in the list, but must come out once.
  // 640x400 and 640x480 are not passed at all and are still expected.
  const auto modes = ModesForDisplay(1024, 768, 60, {{800, 600}, {320, 240}, {1024, 768}});
  // 640x400, 640x480, 800x600, 1024x768 in both formats; nothing below 640 x 400 or above the desktop.
  ASSERT_EQ(modes.size(), 8u);
  EXPECT_EQ(modes[0].Width, 640u);
  EXPECT_EQ(modes[0].Height, 400u);
  EXPECT_EQ(modes[0].Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(modes[3].Width, 1024u);
  // The list runs through all four sizes in one format before the next, so index 4 starts the
  // 16-bit half.
  EXPECT_EQ(modes[4].Format, D3DFMT_R5G6B5);
  for (const auto& m : modes) EXPECT_EQ(m.RefreshRate, 60u);
}

}  // namespace
