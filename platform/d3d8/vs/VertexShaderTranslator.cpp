// vs.1.x tokens to GLSL 3.30: each instruction becomes one block that computes all four
// components into t and stores the masked ones, with Direct3D's rules for the special cases
// (rcp and rsq of 0 and 1, log of 0, lit's clamped power, min/max on NaN, a0 rounding).
#include "VertexShaderTranslator.h"

#include <cstdio>
#include <cstring>
#include <map>

#include <d3d8types.h>
#include "VsProgram.h"

namespace d3d8gl {
namespace {

// Turns a vs.1.x token stream into GLSL text. The tokens are decoded into a program first, then
// one pass over its instructions builds the body of main as strings. That pass also records which
// inputs and temporaries were touched and whether the point size was written, so the declarations
// and the epilogue can only be assembled after it. Constants set by def are gathered before the
// pass, because operand text depends on them. A second entry point runs only the decoding, to
// measure a program's length.
const char kComponents[] = "xyzw";

// Helpers every generated shader carries. Infinity and -FLT_MAX are spelt as bit patterns so
// that no compiler folds them differently.
const char kPrelude[] =
    "const float d3d_Inf = uintBitsToFloat(0x7F800000u);\n"
    "const float d3d_MinusMax = uintBitsToFloat(0xFF7FFFFFu);\n"
    "float d3d_Rcp(float f) { return f == 1.0 ? 1.0 : (f == 0.0 ? d3d_Inf : 1.0 / f); }\n"
    "float d3d_Rsq(float f) {\n"
    "  float v = abs(f);\n"
    "  return v == 1.0 ? 1.0 : (v == 0.0 ? d3d_Inf : 1.0 / sqrt(v));\n"
    "}\n"
    "float d3d_Log(float f) { float v = abs(f); return v != 0.0 ? log2(v) : d3d_MinusMax; }\n"
    "vec4 d3d_Logp(float f) {\n"
    "  float v = abs(f);\n"
    "  if (v == 0.0) return vec4(d3d_MinusMax, d3d_MinusMax, d3d_MinusMax, 1.0);\n"
    "  uint bits = floatBitsToUint(v);\n"
    "  return vec4(float(int(bits >> 23) - 127), uintBitsToFloat((bits & 0x7FFFFFu) | 0x3F800000u), log2(v), 1.0);\n"
    "}\n"
    "vec4 d3d_Expp(float w) { float f = floor(w); return vec4(exp2(f), w - f, exp2(w), 1.0); }\n"
    "vec4 d3d_Lit(vec4 s) {\n"
    "  vec4 t = vec4(1.0, 0.0, 0.0, 1.0);\n"
    "  float power = clamp(s.w, -127.9961, 127.9961);\n"
    "  if (s.x > 0.0) {\n"
    "    t.y = s.x;\n"
    "    if (s.y > 0.0) t.z = pow(s.y, power);\n"
    "  }\n"
    "  return t;\n"
    "}\n"
    "vec4 d3d_Min(vec4 a, vec4 b) { return mix(b, a, lessThan(a, b)); }\n"
    "vec4 d3d_Max(vec4 a, vec4 b) { return mix(b, a, greaterThanEqual(a, b)); }\n";

// The bit pattern is copied rather than printed as decimal, so negative zero, infinities and NaN
// reach the shader unchanged. 1.0 gives 0x3F800000u: 11 characters and the terminator, within the
// 16 of text.
std::string FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  char text[16];
  std::snprintf(text, sizeof text, "0x%08Xu", bits);
  return text;
}

std::string DefLiteral(const float (&v)[4]) {
  return "uintBitsToFloat(uvec4(" + FloatBits(v[0]) + ", " + FloatBits(v[1]) + ", " + FloatBits(v[2]) + ", " +
         FloatBits(v[3]) + "))";
}

// One instance serves one program and one Run, since the usage flags only accumulate. It keeps a
// reference, so the program must outlive it.
class Translator {
 public:
  explicit Translator(const VsProgram& program) : program_(program) {
    // def registers hold their values for the whole run, whatever their place in the program;
    // the last def of a register wins.
    for (const VsInstruction& ins : program.instructions)
      if (ins.opcode == D3DSIO_DEF) defs_[ins.dest.index] = DefLiteral(ins.defValue);
  }

  VertexShaderGlsl Run() {
    std::string body;
    // This loop must finish before Header, Locals and Epilogue are called: it sets the flags they
    // read.
    for (const VsInstruction& ins : program_.instructions) body += Instruction(ins);
    VertexShaderGlsl out;
    out.inputsRead = inputsRead_;
    out.source = Header() + "void main() {\n" + Locals() + body + Epilogue() + "}\n";
    return out;
  }

 private:
  std::string Header() const {
    std::string s = "#version 330 core\n";
    // Only inputs that are read get declared, and the location equals the register number, so bit
    // n of inputsRead names attribute location n.
    for (uint32_t n = 0; n < kVsInputCount; ++n)
      if (inputsRead_ & (1u << n)) s += "layout(location = " + std::to_string(n) + ") in vec4 v" + std::to_string(n) + ";\n";
    s += "uniform vec4 c[96];\n"
         "uniform vec4 d3d_PositionFixup;\n"
         "uniform vec4 d3d_ClipPlane[6];\n"
         "out vec4 d3d_Diffuse;\n"
         "out vec4 d3d_Specular;\n"
         "out vec4 d3d_TexCoord[8];\n"
         "out float d3d_Fog;\n";
    s += kPrelude;
    // Relative addressing picks its register at run time, so the def values have to be tested here
    // before the uniform array. An index outside 0..95 yields zero: with a0 = 90, c[a0.x + 10]
    // asks for 100 and gets vec4(0.0).
    s += "vec4 d3d_Const(int i) {\n";
    for (const auto& [index, literal] : defs_) s += "  if (i == " + std::to_string(index) + ") return " + literal + ";\n";
    s += "  if (i < 0 || i > 95) return vec4(0.0);\n  return c[i];\n}\n";
    return s;
  }

  // Temporaries and outputs start with defined values, so a program that writes only some
  // components, or skips an output, still passes on something predictable, such as a white oD0.
  std::string Locals() const {
    std::string s;
    for (uint32_t n = 0; n < kVsTempCount; ++n)
      if (tempsUsed_ & (1u << n)) s += "  vec4 r" + std::to_string(n) + " = vec4(0.0);\n";
    s += "  int a0 = 0;\n"
         "  vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n"
         "  vec4 oD0 = vec4(1.0);\n"
         "  vec4 oD1 = vec4(0.0);\n"
         "  vec4 oT[8];\n"
         "  for (int i = 0; i < 8; ++i) oT[i] = vec4(0.0, 0.0, 0.0, 1.0);\n"
         "  vec4 oFog = vec4(1.0);\n"
         "  vec4 oPts = vec4(1.0);\n"
         "  vec4 t;\n";
    return s;
  }

  std::string Epilogue() const {
    std::string s =
        "  d3d_Diffuse = clamp(oD0, 0.0, 1.0);\n"
        "  d3d_Specular = clamp(oD1, 0.0, 1.0);\n"
        "  for (int i = 0; i < 8; ++i) d3d_TexCoord[i] = oT[i];\n"
        "  d3d_Fog = oFog.x;\n";
    // Written only when the program stores to oPts; otherwise the shader leaves gl_PointSize
    // alone.
    if (writesPointSize_) s += "  gl_PointSize = oPts.x;\n";
    // The xy offset is multiplied by w so that it is constant after the perspective divide. It is
    // added before the y scale, which therefore applies to it too. The last line maps Direct3D's
    // depth range 0..w to OpenGL's -w..w: with w = 2, z = 0 becomes -2, 1 becomes 0 and 2 stays 2.
    s += "  gl_Position = oPos;\n"
         "  gl_Position.xy += d3d_PositionFixup.xy * oPos.w;\n"
         "  gl_Position.y *= d3d_PositionFixup.z;\n"
         "  gl_Position.z = 2.0 * oPos.z - oPos.w;\n";
    // Distances use oPos, not the adjusted gl_Position, so the planes are in Direct3D clip space.
    for (int i = 0; i < 6; ++i)
      s += "  gl_ClipDistance[" + std::to_string(i) + "] = dot(oPos, d3d_ClipPlane[" + std::to_string(i) + "]);\n";
    return s;
  }

  // The register itself, rowOffset registers further on for the rows of a matrix operand.
  std::string SourceRegister(const VsSource& s, uint32_t rowOffset) {
    // For a matrix operand starting at c4, rows 0 to 3 read c4 to c7.
    uint32_t index = s.index + rowOffset;
    switch (s.type) {
      case D3DSPR_TEMP: tempsUsed_ |= 1u << index; return "r" + std::to_string(index);
      case D3DSPR_INPUT: inputsRead_ |= 1u << index; return "v" + std::to_string(index);
      default: break;
    }
    // This test comes before the def lookup because the index here is only an offset from a0;
    // d3d_Const handles def registers itself.
    if (s.relative) return "d3d_Const(a0 + " + std::to_string(index) + ")";
    // A def register read directly becomes its literal, so whatever the uniform c holds at that
    // index has no effect.
    auto def = defs_.find(index);
    if (def != defs_.end()) return def->second;
    return "c[" + std::to_string(index) + "]";
  }

  std::string Source(const VsSource& s, uint32_t rowOffset = 0) {
    std::string text = SourceRegister(s, rowOffset);
    // The identity swizzle is left out. A negated r1.x becomes (-r1.xxxx); the parentheses let
    // callers append .w or .xyz to the whole operand.
    if (!(s.swizzle[0] == 0 && s.swizzle[1] == 1 && s.swizzle[2] == 2 && s.swizzle[3] == 3)) {
      text += '.';
      for (uint8_t c : s.swizzle) text += kComponents[c];
    }
    return s.negate ? "(-" + text + ")" : text;
  }

  // A scalar operation reads the w component of its swizzled source (the replicated one).
  std::string Scalar(const VsSource& s) { return Source(s) + ".w"; }

  // Each row is a dot product of the first source with the next register of the second, whose
  // swizzle and sign apply to every row. Rows beyond matrixRows are filled with 0.0 only to
  // complete the vec4; Instruction masks them off.
  std::string Matrix(const VsInstruction& ins, const VsOpcodeInfo& info) {
    std::string s0 = Source(ins.source[0]);
    std::string t = "vec4(";
    for (uint32_t row = 0; row < 4; ++row) {
      if (row) t += ", ";
      if (row >= info.matrixRows) {
        t += "0.0";
        continue;
      }
      std::string r = Source(ins.source[1], row);
      t += info.matrixWidth == 4 ? "dot(" + s0 + ", " + r + ")" : "dot((" + s0 + ").xyz, (" + r + ").xyz)";
    }
    return t + ")";
  }

  // The value of the instruction, all four components; empty for instructions without one.
  std::string Value(const VsInstruction& ins) {
    // The opcode must be one that FindVsOpcode knows, as the result is dereferenced unchecked.
    const VsOpcodeInfo& info = *FindVsOpcode(ins.opcode);
    // Matrix macros leave here because the switch has no cases for them.
    if (info.matrixRows) return Matrix(ins, info);
    const VsSource* s = ins.source;
    switch (ins.opcode) {
      case D3DSIO_MOV: return Source(s[0]);
      case D3DSIO_ADD: return Source(s[0]) + " + " + Source(s[1]);
      case D3DSIO_SUB: return Source(s[0]) + " - " + Source(s[1]);
      case D3DSIO_MAD: return Source(s[0]) + " * " + Source(s[1]) + " + " + Source(s[2]);
      case D3DSIO_MUL: return Source(s[0]) + " * " + Source(s[1]);
      case D3DSIO_RCP: return "vec4(d3d_Rcp(" + Scalar(s[0]) + "))";
      case D3DSIO_RSQ: return "vec4(d3d_Rsq(" + Scalar(s[0]) + "))";
      // Scalar results are replicated to all four components, so any write mask picks up the same
      // value.
      case D3DSIO_DP3: return "vec4(dot((" + Source(s[0]) + ").xyz, (" + Source(s[1]) + ").xyz))";
      case D3DSIO_DP4: return "vec4(dot(" + Source(s[0]) + ", " + Source(s[1]) + "))";
      // A comparison with NaN is false, so d3d_Min and d3d_Max then return the second source.
      case D3DSIO_MIN: return "d3d_Min(" + Source(s[0]) + ", " + Source(s[1]) + ")";
      case D3DSIO_MAX: return "d3d_Max(" + Source(s[0]) + ", " + Source(s[1]) + ")";
      // Converting the boolean vector gives 1.0 for true and 0.0 for false, per component.
      case D3DSIO_SLT: return "vec4(lessThan(" + Source(s[0]) + ", " + Source(s[1]) + "))";
      case D3DSIO_SGE: return "vec4(greaterThanEqual(" + Source(s[0]) + ", " + Source(s[1]) + "))";
      case D3DSIO_EXP: return "vec4(exp2(" + Scalar(s[0]) + "))";
      case D3DSIO_LOG: return "vec4(d3d_Log(" + Scalar(s[0]) + "))";
      // For w = 2.5 this gives 4.0, 0.5, about 5.657 and 1.0.
      case D3DSIO_EXPP: return "d3d_Expp(" + Scalar(s[0]) + ")";
      // For 6.0 this gives exponent 2, mantissa 1.5, log2 of about 2.585 and 1.0.
      case D3DSIO_LOGP: return "d3d_Logp(" + Scalar(s[0]) + ")";
      case D3DSIO_LIT: return "d3d_Lit(" + Source(s[0]) + ")";
      case D3DSIO_DST: {
        std::string a = Source(s[0]), b = Source(s[1]);
        return "vec4(1.0, (" + a + ").y * (" + b + ").y, (" + a + ").z, (" + b + ").w)";
      }
      case D3DSIO_FRC: {
        std::string a = Source(s[0]);
        return a + " - floor(" + a + ")";
      }
      default: return "";
    }
  }

  // Marks a written temporary as used, so Locals declares it even if nothing reads it.
  std::string DestRegister(const VsDest& d) {
    switch (d.type) {
      case D3DSPR_TEMP: tempsUsed_ |= 1u << d.index; return "r" + std::to_string(d.index);
      case D3DSPR_RASTOUT:
        if (d.index == D3DSRO_POINT_SIZE) writesPointSize_ = true;
        return d.index == D3DSRO_POSITION ? "oPos" : d.index == D3DSRO_FOG ? "oFog" : "oPts";
      case D3DSPR_ATTROUT: return "oD" + std::to_string(d.index);
      case D3DSPR_TEXCRDOUT: return "oT[" + std::to_string(d.index) + "]";
      default: return "";
    }
  }

  std::string Instruction(const VsInstruction& ins) {
    if (ins.opcode == D3DSIO_NOP || ins.opcode == D3DSIO_DEF) return "";
    // Building the value also marks its source registers, even if the empty mask below drops the
    // instruction. In the address case, 2.5 becomes 3 and -2.5 becomes -2.
    std::string value = Value(ins);
    // mov a0.x rounds to the nearest integer, as vs.1.1 does.
    if (ins.dest.type == D3DSPR_ADDR) return "  t = " + value + ";\n  a0 = int(floor(t.x + 0.5));\n";
    // The matrix macros write one component per row and leave the others alone.
    uint32_t rows = FindVsOpcode(ins.opcode)->matrixRows;
    // With three rows the limit is (1 << 3) - 1 = 7, so a full mask of 15 shrinks to xyz and w
    // keeps its old value.
    uint32_t writeMask = rows ? ins.dest.mask & ((1u << rows) - 1) : ins.dest.mask;
    if (writeMask == 0) return "";
    std::string mask;
    for (int i = 0; i < 4; ++i)
      if (writeMask & (1u << i)) mask += kComponents[i];
    // The value is taken in full before the store, so a destination that is also a source
    // (m4x4 r0, r0, c4) reads its old contents throughout.
    return "  t = " + value + ";\n  " + DestRegister(ins.dest) + "." + mask + " = t." + mask + ";\n";
  }

  const VsProgram& program_;
  // Register number to GLSL literal; filled by the constructor and only read afterwards.
  std::map<uint32_t, std::string> defs_;
  // Bit n stands for vn here and for rn in tempsUsed_.
  uint32_t inputsRead_ = 0;
  uint32_t tempsUsed_ = 0;
  bool writesPointSize_ = false;
};

}  // namespace

// On failure out is left untouched. A null out makes this a pure check of the program.
bool TranslateVertexShader(const uint32_t* tokens, size_t maxTokens, VertexShaderGlsl* out, std::string* error) {
  VsProgram program;
  if (!DecodeVsProgram(tokens, maxTokens, &program, error)) return false;
  if (out) *out = Translator(program).Run();
  return true;
}

// Returns 0 for a program that does not decode; the reason is not reported.
size_t VertexShaderTokenCount(const uint32_t* tokens, size_t maxTokens) {
  VsProgram program;
  return DecodeVsProgram(tokens, maxTokens, &program, nullptr) ? program.tokenCount : 0;
}

}  // namespace d3d8gl
