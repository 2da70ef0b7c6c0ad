// A plain CPU interpreter of vs.1.x tokens, written straight from the documented instruction
// semantics, that the translator's GLSL is compared with.
#pragma once

#include <cstdint>
#include <vector>

namespace shadertest {

struct Vec4 {
  float v[4] = {0, 0, 0, 0};
};

struct VsInputs {
  Vec4 v[16];
  Vec4 c[96];
};

struct VsOutputs {
  Vec4 pos{{0, 0, 0, 1}};
  Vec4 diffuse{{1, 1, 1, 1}};  // oD0 saturated
  Vec4 specular{{0, 0, 0, 0}}; // oD1 saturated
  Vec4 tex[8];
  float fog = 1;
  VsOutputs() {
    for (Vec4& t : tex) t = Vec4{{0, 0, 0, 1}};
  }
};

// Runs a well-formed program (as the assembler makes them) on one vertex.
VsOutputs RunReferenceVs(const std::vector<uint32_t>& tokens, const VsInputs& in);

}  // namespace shadertest
