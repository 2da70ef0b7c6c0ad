// Decoding, encoding and checking of vs.1.x token programs.
#include "VsProgram.h"

#include <cstring>
#include <iterator>

#include <d3d8types.h>

namespace d3d8gl {
namespace {

// After opcode and name come the number of sources, the slots used and, for matrix instructions,
// the rows their second source spans: m4x3 reads 2 sources, costs 3 slots and spans 3 registers.
// def has 0 sources because its four floats are handled apart, and 0 slots, so it does not count
// toward the limit. Names must be lower case for FindVsOpcodeByName.
constexpr VsOpcodeInfo kOpcodes[] = {
    {D3DSIO_NOP, "nop", 0, 1, 0, 0},    {D3DSIO_MOV, "mov", 1, 1, 0, 0},
    {D3DSIO_ADD, "add", 2, 1, 0, 0},    {D3DSIO_SUB, "sub", 2, 1, 0, 0},
    {D3DSIO_MAD, "mad", 3, 1, 0, 0},    {D3DSIO_MUL, "mul", 2, 1, 0, 0},
    {D3DSIO_RCP, "rcp", 1, 1, 0, 0},    {D3DSIO_RSQ, "rsq", 1, 1, 0, 0},
    {D3DSIO_DP3, "dp3", 2, 1, 0, 0},    {D3DSIO_DP4, "dp4", 2, 1, 0, 0},
    {D3DSIO_MIN, "min", 2, 1, 0, 0},    {D3DSIO_MAX, "max", 2, 1, 0, 0},
    {D3DSIO_SLT, "slt", 2, 1, 0, 0},    {D3DSIO_SGE, "sge", 2, 1, 0, 0},
    {D3DSIO_EXP, "exp", 1, 10, 0, 0},   {D3DSIO_LOG, "log", 1, 10, 0, 0},
    {D3DSIO_LIT, "lit", 1, 3, 0, 0},    {D3DSIO_DST, "dst", 2, 1, 0, 0},
    {D3DSIO_FRC, "frc", 1, 3, 0, 0},    {D3DSIO_M4x4, "m4x4", 2, 4, 4, 4},
    {D3DSIO_M4x3, "m4x3", 2, 3, 3, 4},  {D3DSIO_M3x4, "m3x4", 2, 4, 4, 3},
    {D3DSIO_M3x3, "m3x3", 2, 3, 3, 3},  {D3DSIO_M3x2, "m3x2", 2, 2, 2, 3},
    {D3DSIO_EXPP, "expp", 1, 1, 0, 0},  {D3DSIO_LOGP, "logp", 1, 1, 0, 0},
    {D3DSIO_DEF, "def", 0, 0, 0, 0},
};

// Returns false so that a check can record its reason and leave in one statement; a null error
// drops the text.
bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

// Messages name registers that may be invalid, so there is an answer for any type and index.
std::string RegisterName(uint32_t type, uint32_t index) {
  switch (type) {
    case D3DSPR_TEMP: return "r" + std::to_string(index);
    case D3DSPR_INPUT: return "v" + std::to_string(index);
    case D3DSPR_CONST: return "c" + std::to_string(index);
    case D3DSPR_ADDR: return "a" + std::to_string(index);
    case D3DSPR_RASTOUT: return index == 0 ? "oPos" : index == 1 ? "oFog" : index == 2 ? "oPts" : "oRast?";
    case D3DSPR_ATTROUT: return "oD" + std::to_string(index);
    case D3DSPR_TEXCRDOUT: return "oT" + std::to_string(index);
    default: return "register type " + std::to_string(type);
  }
}

bool CheckDest(const VsInstruction& ins, uint32_t minor, std::string* error) {
  const VsDest& d = ins.dest;
  if (d.mask == 0 || d.mask > 0xF) return Fail(error, "empty write mask");
  // def is settled here because a constant register is otherwise not writable and would fall into
  // the default case below.
  if (ins.opcode == D3DSIO_DEF) {
    if (d.type != D3DSPR_CONST || d.index >= kVsConstCount) return Fail(error, "def needs a constant register c0..c95");
    return true;
  }
  switch (d.type) {
    case D3DSPR_TEMP:
      if (d.index >= kVsTempCount) return Fail(error, "temporary register out of range (r0..r11): " + RegisterName(d.type, d.index));
      break;
    case D3DSPR_ADDR:
      if (minor < 1) return Fail(error, "the address register needs vs.1.1");
      // The assembler turns an omitted mask into 0xF, so "mov a0, c0" is refused and the .x has to
      // be written out.
      if (d.index != 0 || ins.opcode != D3DSIO_MOV || d.mask != 0x1)
        return Fail(error, "the address register is written only by mov a0.x");
      break;
    case D3DSPR_RASTOUT:
      if (d.index > D3DSRO_POINT_SIZE) return Fail(error, "bad rasteriser output register");
      break;
    case D3DSPR_ATTROUT:
      if (d.index >= kVsColorCount) return Fail(error, "colour output out of range (oD0, oD1)");
      break;
    case D3DSPR_TEXCRDOUT:
      if (d.index >= kVsTexCoordCount) return Fail(error, "texture coordinate output out of range (oT0..oT7)");
      break;
    default:
      return Fail(error, "cannot write " + RegisterName(d.type, d.index));
  }
  // An omitted mask is 0xF and fails here too, so the source has to name the components, as in frc
  // r0.xy.
  if (ins.opcode == D3DSIO_FRC && d.mask != 0x1 && d.mask != 0x2 && d.mask != 0x3)
    return Fail(error, "frc writes only .x, .y or .xy");
  return true;
}

bool CheckSource(const VsInstruction& ins, const VsSource& s, uint32_t rows, uint32_t minor, std::string* error) {
  switch (s.type) {
    case D3DSPR_TEMP:
      if (s.relative) return Fail(error, "relative addressing works only on constants");
      if (s.index >= kVsTempCount) return Fail(error, "temporary register out of range (r0..r11): " + RegisterName(s.type, s.index));
      break;
    case D3DSPR_INPUT:
      if (s.relative) return Fail(error, "relative addressing works only on constants");
      if (s.index >= kVsInputCount) return Fail(error, "input register out of range (v0..v15): " + RegisterName(s.type, s.index));
      break;
    case D3DSPR_CONST:
      if (s.relative && minor < 1) return Fail(error, "relative addressing needs vs.1.1");
      // The sum covers the last row: an m4x4 matrix at c92 needs 92 + 4 = 96 and fits, at c93 it
      // needs 97 and fails. For a relative source only the written offset is tested, as the value
      // of a0.x is not known here.
      if (s.index + rows > kVsConstCount) return Fail(error, "constant register out of range (c0..c95): " + RegisterName(s.type, s.index));
      break;
    // Output registers and the address register end up here, so "mov r0, a0.x" fails with "cannot
    // read a0".
    default:
      return Fail(error, "cannot read " + RegisterName(s.type, s.index));
  }
  for (uint8_t c : s.swizzle)
    if (c > 3) return Fail(error, "bad swizzle");
  (void)ins;
  return true;
}

// vs.1.x has one read port for constants and one for inputs: an instruction may name one
// constant register and one input register, each as often as it likes.
bool CheckReadPorts(const VsInstruction& ins, const VsOpcodeInfo& info, std::string* error) {
  const VsSource* constant = nullptr;
  const VsSource* input = nullptr;
  for (int i = 0; i < info.sourceCount; ++i) {
    const VsSource& s = ins.source[i];
    // Selects the variable that remembers the first constant or input read; null for temporaries,
    // which are not limited.
    const VsSource** port = s.type == D3DSPR_CONST ? &constant : s.type == D3DSPR_INPUT ? &input : nullptr;
    if (!port) continue;
    // Swizzle and sign are not compared, so "add r0, c1.x, -c1.y" passes. c1 beside c[a0.x+1]
    // fails although both have index 1, because the relative one may reach another register.
    if (*port && ((*port)->index != s.index || (*port)->relative != s.relative))
      return Fail(error, s.type == D3DSPR_CONST ? "more than one constant register read" : "more than one input register read");
    *port = &s;
  }
  return true;
}

// ---- token decoding ----

struct TokenReader {
  const uint32_t* tokens;
  size_t count;
  size_t pos = 0;
  bool Next(uint32_t* token) {
    // pos never passes count, which lets DecodeVsProgram compute count - pos without wrapping
    // below zero.
    if (pos >= count) return false;
    *token = tokens[pos++];
    return true;
  }
};

bool DecodeDest(uint32_t token, VsDest* d, std::string* error) {
  // Bit 31 is set in parameter tokens and clear in opcode tokens, so this catches an instruction
  // with too few parameters.
  if (!(token & 0x80000000u)) return Fail(error, "bad destination parameter token");
  if (token & (D3DSP_DSTMOD_MASK | D3DSP_DSTSHIFT_MASK)) return Fail(error, "destination modifiers are not part of vs.1.x");
  if (token & 0x0000F000u) return Fail(error, "bad destination parameter token");
  d->type = (token & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT;
  d->index = token & D3DSP_REGNUM_MASK;
  d->mask = (token & D3DSP_WRITEMASK_ALL) >> 16;
  return true;
}

bool DecodeSource(uint32_t token, VsSource* s, std::string* error) {
  if (!(token & 0x80000000u)) return Fail(error, "bad source parameter token");
  uint32_t modifier = token & D3DSP_SRCMOD_MASK;
  if (modifier != D3DSPSM_NONE && modifier != D3DSPSM_NEG) return Fail(error, "source modifier outside vs.1.x");
  // 0xD000 covers bits 12, 14 and 15; bit 13 is left out because it carries the relative
  // addressing flag read below.
  if (token & 0x0000D000u) return Fail(error, "bad source parameter token");
  s->type = (token & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT;
  s->index = token & D3DSP_REGNUM_MASK;
  s->relative = (token & D3DVS_ADDRESSMODE_MASK) != 0;
  s->negate = modifier == D3DSPSM_NEG;
  // Two bits per component, x lowest: .xyyy is 0 | 1 << 2 | 1 << 4 | 1 << 6 = 0x54. EncodeSource
  // packs it the same way.
  uint32_t swizzle = (token & D3DVS_SWIZZLE_MASK) >> D3DVS_SWIZZLE_SHIFT;
  for (int i = 0; i < 4; ++i) s->swizzle[i] = static_cast<uint8_t>((swizzle >> (2 * i)) & 3);
  return true;
}

// Reads the parameters behind an opcode token and leaves the reader at the next instruction. On
// failure ins may be half filled, and the caller drops it.
bool DecodeInstruction(uint32_t opcodeToken, TokenReader* in, uint32_t minor, VsInstruction* ins, std::string* error) {
  const VsOpcodeInfo* info = FindVsOpcode(opcodeToken & D3DSI_OPCODE_MASK);
  if (!info) return Fail(error, "unknown instruction opcode " + std::to_string(opcodeToken & D3DSI_OPCODE_MASK));
  // The upper half of an instruction token has to be zero; comment tokens, which keep their length
  // there, are skipped before this call.
  if (opcodeToken & 0xFFFF0000u) return Fail(error, std::string("bad instruction token for ") + info->name);
  ins->opcode = info->opcode;
  uint32_t token = 0;
  if (info->opcode != D3DSIO_NOP) {
    if (!in->Next(&token)) return Fail(error, "program ends inside an instruction");
    if (!DecodeDest(token, &ins->dest, error)) return false;
  }
  if (info->opcode == D3DSIO_DEF) {
    for (float& value : ins->defValue) {
      if (!in->Next(&token)) return Fail(error, "program ends inside def");
      // Copies the bit pattern; an assignment would convert the integer's value instead.
      std::memcpy(&value, &token, sizeof value);
    }
  }
  for (int i = 0; i < info->sourceCount; ++i) {
    if (!in->Next(&token)) return Fail(error, "program ends inside an instruction");
    if (!DecodeSource(token, &ins->source[i], error)) return false;
  }
  return CheckVsInstruction(*ins, minor, error);
}

// The fields are or-ed together unmasked, so the operand must have passed CheckVsInstruction, or a
// large index would spill into the bits above it. r1.xy gives 0x80000000 | 3 << 16 | 1 =
// 0x80030001.
uint32_t EncodeDest(const VsDest& d) {
  return 0x80000000u | (d.type << D3DSP_REGTYPE_SHIFT) | (d.mask << 16) | d.index;
}

uint32_t EncodeSource(const VsSource& s) {
  uint32_t swizzle = 0;
  for (int i = 0; i < 4; ++i) swizzle |= uint32_t(s.swizzle[i] & 3) << (2 * i);
  return 0x80000000u | (s.type << D3DSP_REGTYPE_SHIFT) | (swizzle << D3DVS_SWIZZLE_SHIFT) |
         uint32_t(s.negate ? D3DSPSM_NEG : D3DSPSM_NONE) | (s.relative ? uint32_t(D3DVS_ADDRMODE_RELATIVE) : 0u) | s.index;
}

}  // namespace

// The pointer leads into the constant table, so it stays valid and is not freed; null means the
// opcode is not in it.
const VsOpcodeInfo* FindVsOpcode(uint32_t opcode) {
  for (const VsOpcodeInfo& info : kOpcodes)
    if (info.opcode == opcode) return &info;
  return nullptr;
}

const VsOpcodeInfo* FindVsOpcodeByName(const std::string& name) {
  for (const VsOpcodeInfo& info : kOpcodes) {
    size_t n = std::strlen(info.name);
    // Comparing lengths first keeps exp apart from expp.
    if (name.size() != n) continue;
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) {
      char c = name[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == info.name[i];
    }
    if (same) return &info;
  }
  return nullptr;
}

// DecodeInstruction and the assembler's LineParser both end with this call, so a rule added here
// holds for token programs and source text alike. The first broken rule sets the message:
// destination, then sources in order, then read ports.
bool CheckVsInstruction(const VsInstruction& ins, uint32_t minor, std::string* error) {
  const VsOpcodeInfo* info = FindVsOpcode(ins.opcode);
  if (!info) return Fail(error, "unknown instruction");
  if (ins.opcode == D3DSIO_NOP) return true;
  if (!CheckDest(ins, minor, error)) return false;
  for (int i = 0; i < info->sourceCount; ++i) {
    // The matrix operand of m4x4 and friends spans consecutive registers.
    uint32_t rows = (i == 1 && info->matrixRows) ? info->matrixRows : 1;
    if (!CheckSource(ins, ins.source[i], rows, minor, error)) return false;
  }
  return CheckReadPorts(ins, *info, error);
}

bool DecodeVsProgram(const uint32_t* tokens, size_t maxTokens, VsProgram* out, std::string* error) {
  if (!tokens || maxTokens == 0) return Fail(error, "no shader tokens");
  TokenReader in{tokens, maxTokens};
  uint32_t token = 0;
  // The result can be ignored because maxTokens is not 0.
  in.Next(&token);
  if (token != D3DVS_VERSION(1, 0) && token != D3DVS_VERSION(1, 1))
    return Fail(error, "not a vs.1.0 or vs.1.1 program (version token " + std::to_string(token) + ")");
  VsProgram program;
  program.minorVersion = D3DSHADER_VERSION_MINOR(token);
  uint32_t slots = 0;
  while (true) {
    if (!in.Next(&token)) return Fail(error, "no end token");
    uint32_t opcode = token & D3DSI_OPCODE_MASK;
    // The whole token is compared, so an end opcode with other bits set does not end the program
    // and fails as an unknown instruction.
    if (token == D3DVS_END()) break;
    if (opcode == D3DSIO_COMMENT) {
      uint32_t length = (token & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT;
      // The length, in tokens, is checked against what is left before pos moves, so it cannot
      // carry pos beyond count. A token of 0x0003FFFE skips 3 tokens.
      if (length > in.count - in.pos) return Fail(error, "comment runs past the end of the program");
      in.pos += length;
      continue;
    }
    VsInstruction ins;
    if (!DecodeInstruction(token, &in, program.minorVersion, &ins, error)) return false;
    slots += FindVsOpcode(ins.opcode)->slots;
    if (slots > kVsMaxSlots) return Fail(error, "more than 128 instruction slots");
    program.instructions.push_back(ins);
  }
  // pos now stands just behind the end token, so the count takes in the version token, comments
  // and end token, and maxTokens may exceed it. out is assigned only after this, so a failure
  // leaves it alone.
  program.tokenCount = in.pos;
  *out = std::move(program);
  return true;
}

std::vector<uint32_t> EncodeVsProgram(const VsProgram& program) {
  std::vector<uint32_t> tokens;
  tokens.push_back(D3DVS_VERSION(1, program.minorVersion));
  for (const VsInstruction& ins : program.instructions) {
    const VsOpcodeInfo* info = FindVsOpcode(ins.opcode);
    tokens.push_back(ins.opcode);
    // nop has no parameters and is one token long; mad takes 5 and def 6, its opcode, register and
    // four floats.
    if (ins.opcode == D3DSIO_NOP) continue;
    tokens.push_back(EncodeDest(ins.dest));
    if (ins.opcode == D3DSIO_DEF) {
      for (float value : ins.defValue) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        tokens.push_back(bits);
      }
    }
    // def arrives with a source count of 0, so nothing follows its floats.
    for (int i = 0; info && i < info->sourceCount; ++i) tokens.push_back(EncodeSource(ins.source[i]));
  }
  tokens.push_back(D3DVS_END());
  return tokens;
}

}  // namespace d3d8gl
