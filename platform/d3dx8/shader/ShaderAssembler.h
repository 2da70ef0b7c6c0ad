// The vs.1.0 / vs.1.1 assembler behind D3DXAssembleShader.
//
// Source syntax: a version line "vs.1.0" or "vs.1.1" before any instruction, then one
// instruction per line, "op dest, src, ..." with registers v0-v15, r0-r11, c0-c95, c[a0.x + n],
// a0, oPos, oD0-oD1, oT0-oT7, oFog, oPts, write masks (.xz), swizzles (.xyzw, shorter ones
// repeat their last component), negated sources, "def cN, f, f, f, f", and comments after ';'
// or "//" and between "/*" and "*/". Mnemonics and register names match without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace d3dx8 {

struct AssembledShader {
  std::vector<uint32_t> tokens;     // version token .. end token
  std::vector<uint32_t> constants;  // D3DVSD_CONST(n, 1) and four floats per def; may be empty
};

// False with "(line N): error: reason" when the source does not assemble.
bool AssembleVertexShader(std::string_view source, AssembledShader* out, std::string* error);

}  // namespace d3dx8
