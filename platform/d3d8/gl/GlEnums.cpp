/*
 * Translates Direct3D 8 state values, texture formats and vertex declaration types into their
 * OpenGL counterparts. The functions keep no state and can be called in any order. An unknown
 * state value falls to a fixed default instead of an error, and an unlisted texture format yields
 * a default-constructed GlTextureFormat.
 */
#include "GlEnums.h"

namespace d3d8gl {

// For the two BOTH values only the source half of the pair is returned, so a caller has to set the
// destination factor itself: D3DBLEND_BOTHSRCALPHA gives GL_SRC_ALPHA here and needs
// GL_ONE_MINUS_SRC_ALPHA as its destination.
GLenum GlBlendFromD3dBlend(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    // The BOTH pairs are resolved by the caller into a source and destination factor.
    case D3DBLEND_BOTHSRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_BOTHINVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    default: return GL_ONE;
  }
}

// Operand order agrees in both APIs: SUBTRACT is source minus destination, REVSUBTRACT the
// reverse. GL_MIN and GL_MAX ignore the blend factors.
GLenum GlBlendEquationFromD3dBlendOp(DWORD op) {
  switch (op) {
    case D3DBLENDOP_ADD: return GL_FUNC_ADD;
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// D3DCMP values start at 1, so a state left at 0 takes the default and passes every test.
GLenum GlCompareFromD3dCmp(DWORD func) {
  switch (func) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    case D3DCMP_ALWAYS: return GL_ALWAYS;
    default: return GL_ALWAYS;
  }
}

// The names cross over: plain GL_INCR saturates, while plain D3DSTENCILOP_INCR wraps. In an 8-bit
// stencil buffer holding 255, INCRSAT keeps 255 and INCR gives 0.
GLenum GlStencilOpFromD3dStencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_KEEP: return GL_KEEP;
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

// Each listed type has a direct GL form, so vertices and indices can be drawn in their stored
// order.
GLenum GlPrimitiveFromD3dPrimitive(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

GLenum GlWrapFromD3dAddress(DWORD address) {
  switch (address) {
    case D3DTADDRESS_WRAP: return GL_REPEAT;
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    // Mirror once has no core GL 3.3 form; clamping is its nearest.
    case D3DTADDRESS_MIRRORONCE: return GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// Also used by GlMinFilterFromD3dFilters to choose the filter within a level. Anisotropic counts
// as linear because GL sets anisotropy through a separate sampler parameter.
GLenum GlMagFilterFromD3dFilter(DWORD magFilter) {
  switch (magFilter) {
    case D3DTEXF_NONE:
    case D3DTEXF_POINT: return GL_NEAREST;
    case D3DTEXF_LINEAR:
    case D3DTEXF_ANISOTROPIC:
    case D3DTEXF_FLATCUBIC:
    case D3DTEXF_GAUSSIANCUBIC: return GL_LINEAR;
    default: return GL_NEAREST;
  }
}

// minFilter acts within a mip level and mipFilter between levels: LINEAR with POINT gives
// GL_LINEAR_MIPMAP_NEAREST. Without mips the mip filter has to be dropped, because under a mipmap
// filter GL can treat a texture with missing levels as incomplete and sample it as black.
GLenum GlMinFilterFromD3dFilters(DWORD minFilter, DWORD mipFilter, bool hasMips) {
  const bool linear = GlMagFilterFromD3dFilter(minFilter) == GL_LINEAR;
  if (!hasMips) return linear ? GL_LINEAR : GL_NEAREST;
  switch (mipFilter) {
    case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR:
    case D3DTEXF_ANISOTROPIC:
    case D3DTEXF_FLATCUBIC:
    case D3DTEXF_GAUSSIANCUBIC: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    case D3DTEXF_NONE:
    default: return linear ? GL_LINEAR : GL_NEAREST;
  }
}

GLenum GlPolygonModeFromD3dFill(DWORD fill) {
  switch (fill) {
    case D3DFILL_POINT: return GL_POINT;
    case D3DFILL_WIREFRAME: return GL_LINE;
    case D3DFILL_SOLID: return GL_FILL;
    default: return GL_FILL;
  }
}

namespace {

// r, g, b and a name the stored channel, or constant, that each component of a shader's sample
// reads.
GlTextureFormat Make(GLenum internalFormat, GLenum format, GLenum type, GLint r, GLint g, GLint b, GLint a) {
  GlTextureFormat f;
  f.internalFormat = internalFormat;
  f.format = format;
  f.type = type;
  f.swizzle[0] = r;
  f.swizzle[1] = g;
  f.swizzle[2] = b;
  f.swizzle[3] = a;
  return f;
}

}  // namespace

GlTextureFormat GlTextureFormatFromD3dFormat(D3DFORMAT format) {
  // Direct3D's ARGB words sit in memory as B, G, R, A bytes: GL's BGRA with reversed packing.
  switch (format) {
    case D3DFMT_A8R8G8B8:
      return Make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    // The unused X bits are uploaded as alpha like any others; the GL_ONE swizzle hides them, so
    // the texture always samples as opaque.
    case D3DFMT_X8R8G8B8:
      return Make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case D3DFMT_R8G8B8:
      return Make(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    // GL 3.3 core has no 5-6-5 internal format, so these texels are widened to eight bits a
    // channel.
    case D3DFMT_R5G6B5:
      return Make(GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case D3DFMT_A1R5G5B5:
      return Make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_X1R5G5B5:
      return Make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case D3DFMT_A4R4G4B4:
      return Make(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_X4R4G4B4:
      return Make(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    // The core profile has no alpha or luminance formats, so this and the next two store their
    // data in red and green and let the swizzle put it in place.
    case D3DFMT_A8:
      return Make(GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
    case D3DFMT_L8:
      return Make(GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_RED, GL_RED, GL_RED, GL_ONE);
    // Luminance is the first byte in memory and alpha the second: the bytes 0x80, 0xFF sample as
    // about 0.5 in rgb and 1.0 in alpha.
    case D3DFMT_A8L8:
      return Make(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, GL_RED, GL_RED, GL_RED, GL_GREEN);
    // Bump maps: signed du (first byte) and dv (second byte) in -1..1.
    case D3DFMT_V8U8:
      return Make(GL_RG8_SNORM, GL_RG, GL_BYTE, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    case D3DFMT_Q8W8V8U8:
      return Make(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_X8L8V8U8:
      return Make(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    default:
      return GlTextureFormat();
  }
}

// The float cases set only the size, so they rely on GlVertexType's defaults being unnormalized
// floats; an unknown type returns those defaults untouched.
GlVertexType GlVertexTypeFromD3dDeclType(DWORD type) {
  GlVertexType t;
  switch (type) {
    case D3DVSDT_FLOAT1: t.size = 1; break;
    case D3DVSDT_FLOAT2: t.size = 2; break;
    case D3DVSDT_FLOAT3: t.size = 3; break;
    case D3DVSDT_FLOAT4: t.size = 4; break;
    // Passing GL_BGRA as the size makes GL swap red and blue while fetching, and GL accepts it
    // only with normalized data. The bytes 00 00 FF FF, which are the D3DCOLOR 0xFFFF0000, reach
    // the shader as (1, 0, 0, 1).
    case D3DVSDT_D3DCOLOR:
      t.size = GL_BGRA;
      t.type = GL_UNSIGNED_BYTE;
      t.normalized = GL_TRUE;
      break;
    case D3DVSDT_UBYTE4:
      t.size = 4;
      t.type = GL_UNSIGNED_BYTE;
      break;
    case D3DVSDT_SHORT2:
      t.size = 2;
      t.type = GL_SHORT;
      break;
    case D3DVSDT_SHORT4:
      t.size = 4;
      t.type = GL_SHORT;
      break;
    default: break;
  }
  return t;
}

}  // namespace d3d8gl
