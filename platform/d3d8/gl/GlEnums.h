// Direct3D values to their OpenGL counterparts: pure functions with exhaustive switches.
// An unknown value maps to the Direct3D default's counterpart, and the caller's check has
// already refused it where Direct3D would.
#pragma once

#include <d3d8.h>

#include "Gl.h"

namespace d3d8gl {

GLenum GlBlendFromD3dBlend(DWORD blend);
GLenum GlBlendEquationFromD3dBlendOp(DWORD op);
GLenum GlCompareFromD3dCmp(DWORD func);
GLenum GlStencilOpFromD3dStencilOp(DWORD op);
GLenum GlPrimitiveFromD3dPrimitive(D3DPRIMITIVETYPE type);
GLenum GlWrapFromD3dAddress(DWORD address);
GLenum GlMagFilterFromD3dFilter(DWORD magFilter);
GLenum GlMinFilterFromD3dFilters(DWORD minFilter, DWORD mipFilter, bool hasMips);
GLenum GlPolygonModeFromD3dFill(DWORD fill);

// How a texture of a Direct3D format is stored and uploaded: rows in the format's own bytes,
// channels swizzled so that sampling gives Direct3D's (r, g, b, a).
struct GlTextureFormat {
  GLenum internalFormat = 0;  // 0: not a texture format
  GLenum format = 0;
  GLenum type = 0;
  GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};
GlTextureFormat GlTextureFormatFromD3dFormat(D3DFORMAT format);

// Attribute pointer arguments of a declaration data type (D3DVSDT_).
struct GlVertexType {
  GLint size = 4;
  GLenum type = GL_FLOAT;
  GLboolean normalized = GL_FALSE;
};
GlVertexType GlVertexTypeFromD3dDeclType(DWORD type);

}  // namespace d3d8gl
