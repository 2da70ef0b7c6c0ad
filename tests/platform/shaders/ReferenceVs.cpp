/*
 * Executes a vs.1.x token stream on the CPU for one vertex. The first pass over the tokens
 * collects def constants, the second runs the instructions in order on a register file held in
 * Machine. An instruction fetches its operands through Read, which applies swizzle and negation,
 * works out a four-component result and stores it through Write, which applies the write mask.
 * When the end token is reached, the output registers are copied out and the two colours are
 * clamped to 0..1.
 */
#include "ReferenceVs.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace shadertest {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct Machine {
  const VsInputs& in;
  Vec4 r[12];
  // These starting values are what a program leaves behind in outputs it does not write; the
  // second colour starts at zero, unlike the first.
  Vec4 oPos{{0, 0, 0, 1}}, oD[2] = {Vec4{{1, 1, 1, 1}}, Vec4{}}, oT[8], oFog{{1, 1, 1, 1}}, oPts;
  int a0 = 0;
  Vec4 defs[96];
  bool defined[96] = {};

  explicit Machine(const VsInputs& inputs) : in(inputs) {
    for (Vec4& t : oT) t = Vec4{{0, 0, 0, 1}};
  }

  // An index outside 0..95 reads as zeros, so a0 = -11 with an offset of 10 is harmless. A def
  // hides the caller's constant of the same index.
  Vec4 Constant(int index) const {
    if (index < 0 || index > 95) return Vec4{};
    return defined[index] ? defs[index] : in.c[index];
  }

  // Bits 28 to 30 hold the register type, 0 to 12 the index, 16 to 23 the swizzle and 24 to 27 the
  // modifier: 0x90E40000 is type 1, index 0, swizzle xyzw. rowOffset steps to the following
  // registers for the matrix macros.
  Vec4 Read(uint32_t token, int rowOffset = 0) const {
    uint32_t type = (token >> 28) & 7;
    int index = int(token & 0x1FFF) + rowOffset;
    Vec4 raw;
    if (type == 0) raw = r[index];
    else if (type == 1) raw = in.v[index];
    else raw = Constant((token & 0x2000) ? a0 + index : index);
    Vec4 out;
    for (int i = 0; i < 4; ++i) {
      out.v[i] = raw.v[(token >> (16 + 2 * i)) & 3];
      if (((token >> 24) & 0xF) == 1) out.v[i] = -out.v[i];
    }
    return out;
  }

  // components: how many of x, y, z, w the instruction produces (the matrix macros fewer).
  void Write(uint32_t token, const Vec4& value, int components = 4) {
    uint32_t type = (token >> 28) & 7;
    uint32_t index = token & 0x1FFF;
    // With components = 3 the second factor is 7, so w keeps its old value even under a full mask.
    uint32_t mask = (token >> 16) & 0xF & ((1u << components) - 1);
    if (type == 3) {
      // Rounds to nearest with halves upwards: 1.6 gives 2, -0.4 gives 0 and -0.6 gives -1.
      a0 = int(std::floor(value.v[0] + 0.5f));
      return;
    }
    Vec4* target = type == 0 ? &r[index]
                   : type == 4 ? (index == 0 ? &oPos : index == 1 ? &oFog : &oPts)
                   : type == 5 ? &oD[index]
                               : &oT[index];
    for (int i = 0; i < 4; ++i)
      if (mask & (1u << i)) target->v[i] = value.v[i];
  }
};

Vec4 Splat(float f) { return Vec4{{f, f, f, f}}; }

float Dot(const Vec4& a, const Vec4& b, int n) {
  float sum = 0;
  for (int i = 0; i < n; ++i) sum += a.v[i] * b.v[i];
  return sum;
}

Vec4 PerComponent(const Vec4& a, const Vec4& b, float (*f)(float, float)) {
  Vec4 out;
  for (int i = 0; i < 4; ++i) out.v[i] = f(a.v[i], b.v[i]);
  return out;
}

// Zero of either sign gives positive infinity, where a plain division of -0.0 would give the
// negative one.
float Rcp(float f) { return f == 1.0f ? 1.0f : f == 0.0f ? kInf : 1.0f / f; }

float Rsq(float f) {
  float v = std::fabs(f);
  return v == 1.0f ? 1.0f : v == 0.0f ? kInf : 1.0f / std::sqrt(v);
}

float Log2Abs(float f) {
  float v = std::fabs(f);
  return v != 0.0f ? std::log2(v) : -FLT_MAX;
}

// Splits |f| into exponent, mantissa in 1..2 and full logarithm: 10 is 1.25 * 8, so the result is
// (3, 1.25, 3.32, 1).
Vec4 Logp(float f) {
  float v = std::fabs(f);
  if (v == 0.0f) return Vec4{{-FLT_MAX, -FLT_MAX, -FLT_MAX, 1}};
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  uint32_t mantissaBits = (bits & 0x7FFFFF) | 0x3F800000;
  float mantissa;
  std::memcpy(&mantissa, &mantissaBits, 4);
  return Vec4{{float(int(bits >> 23) - 127), mantissa, std::log2(v), 1}};
}

Vec4 Lit(const Vec4& s) {
  Vec4 out{{1, 0, 0, 1}};
  float power = std::fmax(-127.9961f, std::fmin(127.9961f, s.v[3]));
  if (s.v[0] > 0) {
    out.v[1] = s.v[0];
    // Nested on purpose of the rule that z stays 0 unless both x and y are positive: (0.5, 0.25,
    // 0, 2) gives (1, 0.5, 0.0625, 1).
    if (s.v[1] > 0) out.v[2] = std::pow(s.v[1], power);
  }
  return out;
}

float Saturate(float f) { return f < 0 ? 0 : f > 1 ? 1 : f; }

}  // namespace

VsOutputs RunReferenceVs(const std::vector<uint32_t>& tokens, const VsInputs& in) {
  Machine m(in);
  // def values hold from the start of the run.
  for (size_t i = 1; i < tokens.size() && tokens[i] != 0xFFFF;) {
    uint32_t op = tokens[i] & 0xFFFF;
    if (op == 81) {
      uint32_t index = tokens[i + 1] & 0x1FFF;
      std::memcpy(m.defs[index].v, &tokens[i + 2], 16);
      m.defined[index] = true;
      i += 6;
      continue;
    }
    static const int kSources[] = {0, 1, 2, 2, 3, 2, 1, 1, 2, 2, 2, 2, 2, 2, 1, 1, 1, 2, 3, 1, 2, 2, 2, 2, 2};
    // Steps over whole instructions, because a source token naming c81 also has 81 in its low bits
    // and would pass for a def.
    i += op == 0 ? 1 : (op == 78 || op == 79) ? 3 : 2 + kSources[op];
  }
  size_t i = 1;
  while (tokens[i] != 0xFFFF) {
    uint32_t op = tokens[i] & 0xFFFF;
    if (op == 0) {
      ++i;
      continue;
    }
    if (op == 81) {
      i += 6;
      continue;
    }
    uint32_t dst = tokens[i + 1];
    const uint32_t* src = &tokens[i + 2];
    Vec4 a, b, c, t;
    // Operands are read in full before the shared Write below, so a destination may also be a
    // source. Scalar instructions take component w, which a replicated swizzle such as .x fills
    // with x.
    switch (op) {
      case 1: t = m.Read(src[0]); i += 3; break;
      case 2: t = PerComponent(m.Read(src[0]), m.Read(src[1]), [](float x, float y) { return x + y; }); i += 4; break;
      case 3: t = PerComponent(m.Read(src[0]), m.Read(src[1]), [](float x, float y) { return x - y; }); i += 4; break;
      case 4:
        a = m.Read(src[0]), b = m.Read(src[1]), c = m.Read(src[2]);
        for (int k = 0; k < 4; ++k) t.v[k] = a.v[k] * b.v[k] + c.v[k];
        i += 5;
        break;
      case 5: t = PerComponent(m.Read(src[0]), m.Read(src[1]), [](float x, float y) { return x * y; }); i += 4; break;
      case 6: t = Splat(Rcp(m.Read(src[0]).v[3])); i += 3; break;
      case 7: t = Splat(Rsq(m.Read(src[0]).v[3])); i += 3; break;
      case 8: t = Splat(Dot(m.Read(src[0]), m.Read(src[1]), 3)); i += 4; break;
      case 9: t = Splat(Dot(m.Read(src[0]), m.Read(src[1]), 4)); i += 4; break;
      case 10: t = PerComponent(m.Read(src[0]), m.Read(src[1]), [](float x, float y) { return x < y ? x : y; }); i += 4; break;
      case 11: t = PerComponent(m.Read(src[0]), m.Read(src[1]), [](float x, float y) { return x >= y ? x : y; }); i += 4; break;
      case 12: t = PerComponent(m.Read(src[0]), m.Read(src[1]), [](float x, float y) { return x < y ? 1.0f : 0.0f; }); i += 4; break;
      case 13: t = PerComponent(m.Read(src[0]), m.Read(src[1]), [](float x, float y) { return x >= y ? 1.0f : 0.0f; }); i += 4; break;
      case 14: t = Splat(std::exp2(m.Read(src[0]).v[3])); i += 3; break;
      case 15: t = Splat(Log2Abs(m.Read(src[0]).v[3])); i += 3; break;
      case 16: t = Lit(m.Read(src[0])); i += 3; break;
      case 17:
        a = m.Read(src[0]), b = m.Read(src[1]);
        t = Vec4{{1, a.v[1] * b.v[1], a.v[2], b.v[3]}};
        i += 4;
        break;
      case 19:
        a = m.Read(src[0]);
        for (int k = 0; k < 4; ++k) t.v[k] = a.v[k] - std::floor(a.v[k]);
        i += 3;
        break;
      case 20: case 21: case 22: case 23: case 24: {
        // m4x4, m4x3, m3x4, m3x3, m3x2: one dot product per matrix row.
        static const int kRows[] = {4, 3, 4, 3, 2}, kWidth[] = {4, 4, 3, 3, 3};
        a = m.Read(src[0]);
        for (int row = 0; row < kRows[op - 20]; ++row) t.v[row] = Dot(a, m.Read(src[1], row), kWidth[op - 20]);
        // Writes here and skips the shared Write, which would also overwrite the components the
        // macro does not produce.
        m.Write(dst, t, kRows[op - 20]);
        i += 4;
        continue;
      }
      case 78: {
        // For w = 2.75 this gives (4, 0.75, 6.73, 1).
        float w = m.Read(src[0]).v[3], f = std::floor(w);
        t = Vec4{{std::exp2(f), w - f, std::exp2(w), 1}};
        i += 3;
        break;
      }
      case 79: t = Logp(m.Read(src[0]).v[3]); i += 3; break;
      default: return VsOutputs{};
    }
    m.Write(dst, t);
  }
  VsOutputs out;
  out.pos = m.oPos;
  for (int k = 0; k < 4; ++k) {
    out.diffuse.v[k] = Saturate(m.oD[0].v[k]);
    out.specular.v[k] = Saturate(m.oD[1].v[k]);
  }
  for (int n = 0; n < 8; ++n) out.tex[n] = m.oT[n];
  out.fog = m.oFog.v[0];
  return out;
}

}  // namespace shadertest
