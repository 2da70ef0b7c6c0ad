// A vs.1.0 / vs.1.1 vertex shader in decoded form, with the rules both the assembler and the
// device's translator apply to it.
//
// The assembler builds a VsProgram from source text and encodes it to Direct3D shader tokens;
// the translator decodes tokens back into a VsProgram and turns that into GLSL. Both sides check
// every instruction with CheckVsInstruction, so whatever assembles also translates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d3d8gl {

// Register file sizes of vs.1.x.
inline constexpr uint32_t kVsInputCount = 16;     // v0..v15
inline constexpr uint32_t kVsTempCount = 12;      // r0..r11
inline constexpr uint32_t kVsConstCount = 96;     // c0..c95
inline constexpr uint32_t kVsTexCoordCount = 8;   // oT0..oT7
inline constexpr uint32_t kVsColorCount = 2;      // oD0, oD1
inline constexpr uint32_t kVsMaxSlots = 128;      // instruction slots, macros counting several

// One instruction's static description.
struct VsOpcodeInfo {
  uint32_t opcode;      // D3DSIO_*
  const char* name;     // assembler mnemonic, lower case
  uint8_t sourceCount;  // source parameters after the destination
  uint8_t slots;        // instruction slots it takes
  uint8_t matrixRows;   // m4x4 and friends: rows read from consecutive registers; else 0
  uint8_t matrixWidth;  // m4xN: 4 (dp4 per row), m3xN: 3 (dp3 per row); else 0
};

// The vs.1.x instruction or nullptr. Names match without regard to case.
const VsOpcodeInfo* FindVsOpcode(uint32_t opcode);
const VsOpcodeInfo* FindVsOpcodeByName(const std::string& name);

struct VsDest {
  uint32_t type = 0;   // D3DSPR_*
  uint32_t index = 0;  // register number
  uint32_t mask = 0xF; // bit i: component i (x, y, z, w) is written
};

struct VsSource {
  uint32_t type = 0;                       // D3DSPR_TEMP, D3DSPR_INPUT or D3DSPR_CONST
  uint32_t index = 0;                      // register number, or the offset n of c[a0.x + n]
  bool relative = false;                   // c[a0.x + index]
  bool negate = false;
  uint8_t swizzle[4] = {0, 1, 2, 3};       // source component feeding x, y, z, w
};

struct VsInstruction {
  uint32_t opcode = 0;  // D3DSIO_*
  VsDest dest;
  VsSource source[3];
  float defValue[4] = {0, 0, 0, 0};  // D3DSIO_DEF only
};

struct VsProgram {
  uint32_t minorVersion = 1;  // vs.1.<minor>
  std::vector<VsInstruction> instructions;
  size_t tokenCount = 0;      // decoded programs: tokens from the version to the end token
};

// The rules of vs.1.x for one instruction: register kinds and ranges, a0 only as "mov a0.x"
// in vs.1.1, relative addressing only on constants in vs.1.1, at most one constant and one
// input register per instruction, frc writing .x, .y or .xy. False with a reason.
bool CheckVsInstruction(const VsInstruction& instruction, uint32_t minorVersion, std::string* error);

// Decodes tokens from the version token to the end token, reading at most maxTokens tokens.
// False with a one-line reason on a malformed program or one outside vs.1.0 / vs.1.1.
bool DecodeVsProgram(const uint32_t* tokens, size_t maxTokens, VsProgram* out, std::string* error);

// Encodes a program (already checked) as Direct3D shader tokens, version to end token.
std::vector<uint32_t> EncodeVsProgram(const VsProgram& program);

}  // namespace d3d8gl
