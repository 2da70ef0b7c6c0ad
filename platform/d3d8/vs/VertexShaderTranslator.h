// Translation of vs.1.0 / vs.1.1 token programs into GLSL 3.30 vertex shaders.
//
// The device hands CreateVertexShader's function tokens here and compiles the result. The
// generated shader's interface, shared with the device's fixed-function shaders and the
// generated fragment shaders:
//   inputs    layout(location = n) in vec4 v<n>;   one per input register the program reads;
//             the device binds declaration register n to attribute location n, and components
//             a vertex does not carry arrive as GL's defaults (0, 0, 0, 1)
//   constants uniform vec4 c[96];                  all 96 registers; a relative read outside
//             0..95 gives (0, 0, 0, 0); registers set by def take their def values
//   outputs   out vec4 d3d_Diffuse, d3d_Specular   oD0, oD1 saturated to 0..1
//             out vec4 d3d_TexCoord[8]             oT0..oT7
//             out float d3d_Fog                    oFog.x
//             gl_PointSize                         oPts.x, only when the program writes oPts
//   position  uniform vec4 d3d_PositionFixup;      xy: pixel-centre offset in clip units,
//             z: +1, or -1 for a render target stored upside down; depth goes 0..1 -> -1..1
//   clipping  uniform vec4 d3d_ClipPlane[6];       gl_ClipDistance[i] = dot(oPos, plane i)
// Registers the program never writes start as: oPos (0, 0, 0, 1), oD0 (1, 1, 1, 1) as a vertex
// without a colour has under fixed function, oD1 (0, 0, 0, 0), oT (0, 0, 0, 1), oFog 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace d3d8gl {

struct VertexShaderGlsl {
  std::string source;       // a complete "#version 330 core" vertex shader
  uint32_t inputsRead = 0;  // bit n: input register vn is read
};

// tokens: from the version token to the end token (0x0000FFFF), at most maxTokens of them.
// False, with a one-line reason, on a malformed program or one outside vs.1.0/vs.1.1.
bool TranslateVertexShader(const uint32_t* tokens, size_t maxTokens, VertexShaderGlsl* out, std::string* error);

// The length of a well-formed program in tokens, version and end token included (what a device
// copies to keep the function or to key a cache); 0 for a program TranslateVertexShader refuses.
size_t VertexShaderTokenCount(const uint32_t* tokens, size_t maxTokens);

}  // namespace d3d8gl
