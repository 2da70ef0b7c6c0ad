// A headless OpenGL 3.3 core context for the shader tests (EGL on Mesa's surfaceless platform),
// with helpers to compile GLSL and to run a vertex shader through transform feedback.
#pragma once

#include <string>
#include <vector>

namespace shadertest {

// Opens the context once per process and makes it current; false with a reason when the
// machine offers no such context (tests then skip).
bool OpenGlTestContext(std::string* why);

// Compiles and links the vertex shader with a fragment shader that reads every output the
// device's fragment shaders may read. False with the GL info log.
bool LinkWithFragmentShader(const std::string& vertexSource, std::string* log);

// What transform feedback captured for one vertex: gl_Position, d3d_Diffuse, d3d_Specular,
// d3d_TexCoord[0..7], d3d_Fog.
struct CapturedVertex {
  float position[4];
  float diffuse[4];
  float specular[4];
  float tex[8][4];
  float fog;
};

// Runs the vertex shader on vertices whose 16 input registers are given (vertex k's register n
// at inputs[k * 16 + n]), with the 96 constants and the position fixup, and captures the outputs.
bool RunVertexShader(const std::string& vertexSource, const std::vector<float>& inputs, const float* constants,
                     const float fixup[4], std::vector<CapturedVertex>* out, std::string* log);

}  // namespace shadertest
