// The translator: malformed programs, the GLSL interface, and its results on known inputs
// against the CPU reference interpreter, run on GL through transform feedback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "GlTestContext.h"
#include "ReferenceVs.h"
#include "TestShaders.h"
#include "VertexShaderTranslator.h"

namespace shadertest {

namespace {

using d3d8gl::TranslateVertexShader;
using d3d8gl::VertexShaderGlsl;

// Each case breaks a rule of the token format and must be refused with a message that is neither
// empty nor longer than one line.
TEST(VertexShaderTranslator, RejectsMalformedPrograms) {
  // The operands are spelled out as tokens: 0x800F0000 is r0 with all four components written,
  // 0x90E40000 is v0 with the swizzle xyzw.
  const uint32_t kMov = 0x00000001, kR0 = 0x800F0000, kV0 = 0x90E40000, kEnd = 0x0000FFFF;
  struct Case {
    const char* what;
    std::vector<uint32_t> tokens;
  };
  // The range cases sit one past the last register: 0x0C is r12 of 12 temporaries, 0x10 is v16 of
  // 16 inputs, 0x60 is c96 of 96 constants.
  const Case cases[] = {
      {"no end token", {0xFFFE0101, kMov, kR0, kV0}},
      {"end only past maxTokens", {0xFFFE0101, kMov, kR0}},
      {"pixel shader", {0xFFFF0101, kEnd}},
      {"vs.2.0", {0xFFFE0200, kEnd}},
      {"unknown opcode", {0xFFFE0101, 0x00000012, kR0, kV0, kV0, kV0, kEnd}},  // lrp is not vs.1.x
      {"write to an input", {0xFFFE0101, kMov, 0x900F0000, kV0, kEnd}},
      {"temp out of range", {0xFFFE0101, kMov, 0x800F000C, kV0, kEnd}},
      {"input out of range", {0xFFFE0101, kMov, kR0, 0x90E40010, kEnd}},
      {"constant out of range", {0xFFFE0101, kMov, kR0, 0xA0E40060, kEnd}},
      {"relative temp", {0xFFFE0101, kMov, kR0, 0x80E42000, kEnd}},
      {"relative in vs.1.0", {0xFFFE0100, kMov, kR0, 0xA0E42000, kEnd}},
      {"source modifier outside vs.1.x", {0xFFFE0101, kMov, kR0, 0x92E40000, kEnd}},
      {"saturating destination", {0xFFFE0101, kMov, 0x801F0000, kV0, kEnd}},
      {"parameter without bit 31", {0xFFFE0101, kMov, 0x000F0000, kV0, kEnd}},
      {"empty write mask", {0xFFFE0101, kMov, 0x80000000, kV0, kEnd}},
      {"comment past the end", {0xFFFE0101, 0x0010FFFE, 1, 2, kEnd}},
      {"truncated def", {0xFFFE0101, 0x00000051, 0xA00F0000, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The "past maxTokens" case hands over one token less than the array holds.
    size_t count = c.tokens.size();
    std::vector<uint32_t> tokens = c.tokens;
    // count was taken before this push, so the translator is told of three tokens while the end
    // token lies in the fourth.
    if (std::string(c.what) == "end only past maxTokens") tokens.push_back(kEnd);
    VertexShaderGlsl glsl;
    std::string error;
    EXPECT_FALSE(TranslateVertexShader(tokens.data(), count, &glsl, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  std::string error;
  // A null program and a length of zero must fail as well, the latter even though the token it
  // points to is a valid version.
  EXPECT_FALSE(TranslateVertexShader(nullptr, 10, nullptr, &error));
  const uint32_t version = 0xFFFE0101;
  EXPECT_FALSE(TranslateVertexShader(&version, 0, nullptr, &error));
}

TEST(VertexShaderTranslator, SkipsCommentsAndReportsInputsRead) {
  std::vector<uint32_t> tokens = AssembleOrDie("vs.1.1\nmov oPos, v0\nmad oT0, v3, c1, r0\nmov oD0, v15.x\n");
  ASSERT_FALSE(tokens.empty());
  // The low half 0xFFFE marks a comment and the high half gives its length, here two tokens. A
  // translator that looked inside would take the 0xFFFF for the end and lose the whole program.
  tokens.insert(tokens.begin() + 1, {0x0002FFFE, 0xFFFF, 0x12345678});  // a comment holding an end token
  VertexShaderGlsl glsl;
  std::string error;
  ASSERT_TRUE(TranslateVertexShader(tokens.data(), tokens.size(), &glsl, &error)) << error;
  // One bit per input register named as a source: v0, v3 and v15.
  EXPECT_EQ(glsl.inputsRead, (1u << 0) | (1u << 3) | (1u << 15));
  EXPECT_NE(glsl.source.find("layout(location = 3) in vec4 v3;"), std::string::npos);
  EXPECT_EQ(glsl.source.find("in vec4 v1;"), std::string::npos);
  EXPECT_EQ(glsl.source.find("gl_PointSize"), std::string::npos);
  // The device hands over a pointer without a length: the end token ends the program, and
  // whatever follows it is never read.
  size_t length = tokens.size();
  tokens.insert(tokens.end(), {0xDEADBEEF, 0xFFFFFFFF});
  // The count includes the end token. With a limit one token short the end is not found and the
  // count is 0.
  EXPECT_EQ(d3d8gl::VertexShaderTokenCount(tokens.data(), tokens.size()), length);
  EXPECT_EQ(d3d8gl::VertexShaderTokenCount(tokens.data(), length - 1), 0u);

  std::vector<uint32_t> points = AssembleOrDie("vs.1.1\nmov oPos, v0\nmov oPts.x, c0.x\n");
  ASSERT_TRUE(TranslateVertexShader(points.data(), points.size(), &glsl, &error)) << error;
  EXPECT_NE(glsl.source.find("gl_PointSize = oPts.x;"), std::string::npos);
}

// ---- on GL ----

class TranslatorOnGl : public ::testing::Test {
 protected:
  // Skipping in SetUp keeps the test bodies from running where there is no GL context.
  void SetUp() override {
    std::string why;
    if (!OpenGlTestContext(&why)) GTEST_SKIP() << "no headless OpenGL 3.3 core context: " << why;
  }

  static std::string Translate(const std::vector<uint32_t>& tokens) {
    VertexShaderGlsl glsl;
    std::string error;
    EXPECT_TRUE(TranslateVertexShader(tokens.data(), tokens.size(), &glsl, &error)) << error;
    return glsl.source;
  }
};

// NaN matches NaN alone and an infinity must agree in sign. Otherwise the tolerance is absolute up
// to a magnitude of 1 and relative above it: 1e-4 allows 0.01 around a wanted 100.
bool Close(float got, float want, float relative) {
  if (std::isnan(want)) return std::isnan(got);
  if (std::isinf(want)) return got == want;
  return std::fabs(got - want) <= relative * std::fmax(1.0f, std::fabs(want));
}

void ExpectVec(const float* got, const Vec4& want, float tolerance, const std::string& what) {
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(Close(got[i], want.v[i], tolerance))
        << what << "[" << i << "]: GL " << got[i] << ", reference " << want.v[i];
}

// Runs tokens on GL and on the reference for each vertex and compares every output.
void CompareWithReference(const std::string& glsl, const std::vector<uint32_t>& tokens,
                          const std::vector<VsInputs>& vertices, float tolerance = 2e-5f) {
  // Each vertex contributes its 16 input registers in order, 64 floats in all.
  std::vector<float> inputs;
  for (const VsInputs& in : vertices)
    for (const Vec4& v : in.v) inputs.insert(inputs.end(), v.v, v.v + 4);
  std::vector<float> constants;
  // GL gets the constants of the first vertex, while the reference uses each vertex's own. The
  // vertices of one call must therefore share the same constants, which is why the tests build
  // them as copies.
  for (const Vec4& c : vertices[0].c) constants.insert(constants.end(), c.v, c.v + 4);
  const float fixup[4] = {0.25f, -0.5f, -1.0f, 0.0f};
  std::vector<CapturedVertex> captured;
  std::string log;
  ASSERT_TRUE(RunVertexShader(glsl, inputs, constants.data(), fixup, &captured, &log)) << log << "\n" << glsl;
  ASSERT_EQ(captured.size(), vertices.size());
  for (size_t k = 0; k < vertices.size(); ++k) {
    SCOPED_TRACE("vertex " + std::to_string(k));
    VsOutputs want = RunReferenceVs(tokens, vertices[k]);
    const Vec4& p = want.pos;
    // The reference yields the position as the program wrote it, so the translated shader's
    // adjustment is repeated here: x and y shift by a share of w, y is flipped, and depth goes
    // from 0..w to -w..w. (1, 2, 3, 1) becomes (1.25, -1.5, 5, 1).
    Vec4 fixed{{p.v[0] + 0.25f * p.v[3], -(p.v[1] - 0.5f * p.v[3]), 2.0f * p.v[2] - p.v[3], p.v[3]}};
    ExpectVec(captured[k].position, fixed, tolerance, "position");
    ExpectVec(captured[k].diffuse, want.diffuse, tolerance, "oD0");
    ExpectVec(captured[k].specular, want.specular, tolerance, "oD1");
    for (int n = 0; n < 8; ++n) ExpectVec(captured[k].tex[n], want.tex[n], tolerance, "oT" + std::to_string(n));
    EXPECT_TRUE(Close(captured[k].fog, want.fog, tolerance)) << "oFog " << captured[k].fog << " vs " << want.fog;
  }
}

// Constants with a value of their own in every component: c[i] = (i, i + 0.25, -i, 100 + i).
VsInputs NumberedConstants() {
  VsInputs in;
  // A wrong register or component shows up as a wrong number: c12 is (12, 12.25, -12, 112).
  for (int i = 0; i < 96; ++i) in.c[i] = Vec4{{float(i), i + 0.25f, -float(i), 100.0f + i}};
  return in;
}

TEST_F(TranslatorOnGl, ScalarInstructionsAtTheirEdges) {
  // r2 takes a copy of v2 because a vs.1.1 instruction may read just one input register, and the
  // comparisons need two. The second frc replaces the y of the first, so oT5.y is the fraction of
  // -v2.z.
  std::vector<uint32_t> tokens = AssembleOrDie(
      "vs.1.1\n"
      "rcp oT0.x, v0.x\n"
      "rcp oT0.y, v0.y\n"
      "rsq oT0.z, v0.z\n"
      "rsq oT0.w, v0.w\n"
      "expp oT1, v1.x\n"
      "logp oT2, v1.y\n"
      "exp oT3, v1.z\n"
      "log oT4, v1.w\n"
      "mov r2, v2\n"
      "frc oT5.xy, r2\n"
      "frc oT5.y, -r2.z\n"
      "sge oT6, r2, v3\n"
      "slt oT7, r2, v3\n"
      "mov oPos, v0\n"
      "mov oFog.x, v1.x\n");
  VsInputs a = NumberedConstants(), b = a, c = a;
  // rcp and rsq of 0 and 1, expp/logp/exp/log on ordinary values and on 0.
  a.v[0] = Vec4{{0, 1, 0, 1}};
  a.v[1] = Vec4{{2.75f, 10, -1.5f, 0}};
  a.v[2] = Vec4{{1.25f, -1.25f, 3, -0.0f}};
  // Against v2 this covers both equal and unequal pairs: x is 1.25 on both sides, so sge gives 1
  // and slt 0, and -0 against 0 in w counts as equal too.
  a.v[3] = Vec4{{1.25f, 0, 2, 0}};
  // rsq works on the magnitude, so -16 gives 0.25 just as 16 would.
  b.v[0] = Vec4{{-4, 0.5f, -16, 4}};
  // expp of -0.25 takes the floor -1 and gives (0.5, 0.75, 0.84, 1); logp gets the zero; log of -8
  // is 3.
  b.v[1] = Vec4{{-0.25f, 0, 3, -8}};
  b.v[2] = Vec4{{-0.75f, 5.5f, 1, 2}};
  b.v[3] = Vec4{{-0.5f, 5.5f, 2, 1}};
  // rcp of -0 is expected to be positive infinity, as in the reference.
  c.v[0] = Vec4{{-0.0f, 3, 1e-6f, 1e6f}};
  c.v[1] = Vec4{{-3.0f, 1.5e-30f, 0.5f, 0.75f}};  // a normal tiny value: GPUs flush denormals
  c.v[2] = Vec4{{100.125f, -100.125f, 0, 0}};
  c.v[3] = Vec4{{100.125f, -100.25f, 0, 1}};
  CompareWithReference(Translate(tokens), tokens, {a, b, c});
}

TEST_F(TranslatorOnGl, VectorInstructionsLitDstAndSaturation) {
  // The def replaces the numbered c90 for this program. The add into r1.xw leaves y and z from the
  // mul before it: for the first vertex r1 goes from (-0.5, 0.25, 1, 0.5) to (1, 0.25, 1, 3), and
  // oT7 is that minus 8.
  std::vector<uint32_t> tokens = AssembleOrDie(
      "vs.1.1\n"
      "def c90, 0.5, -2, 8, 1\n"
      "lit oT0, v4\n"
      "lit oT1, v5\n"
      "mov r0, v5\n"
      "dst oT2, v4, r0\n"
      "min oT3, v4, c90\n"
      "max oT4, -v4.wzyx, c90.y\n"
      "mul r1, v6, c90.x\n"
      "mad oT5, r1, v4.yxwz, -r0\n"
      "dp3 oT6.xz, v4, c90\n"
      "dp4 oT6.yw, v4, -c3\n"
      "add r1.xw, v4, c90\n"
      "sub oT7, r1, c90.zzzz\n"
      "mov oD0, v6\n"
      "mov oD1, -v6\n"
      "m4x4 oPos, v0, c4\n");
  VsInputs a = NumberedConstants(), b = a;
  a.v[0] = Vec4{{1, 2, 3, 1}};
  a.v[4] = Vec4{{0.5f, 0.25f, 0, 2}};   // lit: ordinary
  a.v[5] = Vec4{{-1, 0.5f, 0, 3}};      // lit: x <= 0
  // oD0 must come out as (0, 0.5, 1, 1), and oD1, which gets the negated value, as (1, 0, 0, 0).
  a.v[6] = Vec4{{-1, 0.5f, 2, 1}};      // colours beyond 0..1
  b.v[0] = Vec4{{-1, 0, 0.5f, 2}};
  b.v[4] = Vec4{{1, 0, 0, 5}};          // lit: y <= 0
  // 2 to the power 127.9961 still fits in a float, whereas 2 to the power 200 would be infinite.
  b.v[5] = Vec4{{2, 2, 0, 200}};        // lit: power clamped to 127.9961
  b.v[6] = Vec4{{0.25f, 1.5f, -0.5f, 0}};
  CompareWithReference(Translate(tokens), tokens, {a, b}, 1e-4f);
}

TEST_F(TranslatorOnGl, RelativeAddressingRoundsAndStaysInRange) {
  // a0 keeps its value until the next mov to it, so v7.w serves the last relative mov and both
  // matrix macros. The macros add the row number after a0, which makes each row a separate
  // relative read.
  std::vector<uint32_t> tokens = AssembleOrDie(
      "vs.1.1\n"
      "def c12, 7, 7, 7, 7\n"
      "mov a0.x, v7.x\n"
      "mov oT0, c[a0.x + 10]\n"
      "mov a0.x, v7.y\n"
      "mov oT1, c[a0.x + 10]\n"
      "mov a0.x, v7.z\n"
      "mov oT2, c[a0.x]\n"
      "mov a0.x, v7.w\n"
      "mov oT3, -c[a0.x + 90].yxzw\n"
      "m4x4 oT4, v0, c[a0.x + 4]\n"
      "m3x2 oT5.xy, v0, c[a0.x + 20]\n"
      "mov oPos, v0\n");
  VsInputs a = NumberedConstants(), b = a, c = a;
  a.v[0] = Vec4{{1, -2, 3, 1}};
  a.v[7] = Vec4{{1.4f, 1.6f, -0.6f, 0}};     // rounds to 1, 2 (the def), -1 (out of range), 0
  b.v[0] = Vec4{{0.5f, 0.5f, 0.5f, 1}};
  // With a0 at 6 the rows of the m4x4 are c10 to c13, so its third row must come from the def in
  // c12.
  b.v[7] = Vec4{{-0.4f, 85.6f, 96, 6}};      // 0, 86 + 10 and 96 out of range, rows past c95 read 0
  c.v[0] = Vec4{{2, 0, -1, 1}};
  c.v[7] = Vec4{{-11, -10.4f, 95.2f, 2}};    // -1 out of range, c0, c95, c92 and rows c6..c9
  CompareWithReference(Translate(tokens), tokens, {a, b, c});
}

TEST_F(TranslatorOnGl, MatrixMacrosLeaveUnwrittenComponents) {
  // r0 and r1 are filled first so that the w the macros leave alone can be seen: 190 from c90 and
  // 191 from c91. The m4x4 reads and writes r2; its first result is 75.75, and storing that before
  // the other rows were worked out would spoil them.
  std::vector<uint32_t> tokens = AssembleOrDie(
      "vs.1.1\n"
      "mov r0, c90\n"
      "m4x3 r0, v0, c4\n"
      "mov oT0, r0\n"
      "mov r1, c91\n"
      "m3x3 r1, v0, c8\n"
      "mov oT1, r1\n"
      "m3x4 oT2, v0, c12\n"
      "mov r2, v0\n"
      "m4x4 r2, r2, c16\n"
      "mov oT3, r2\n"
      "mov oPos, v0\n");
  VsInputs a = NumberedConstants();
  a.v[0] = Vec4{{0.5f, -1, 2, 1}};
  CompareWithReference(Translate(tokens), tokens, {a});
}

// The shipped media shaders: assemble, translate, link with a fragment shader and agree with the
// reference on inputs and constants like the scene's.
TEST_F(TranslatorOnGl, MediaShadersRunLikeTheReference) {
  const char* const names[] = {"Project.vsh", "Project2.vsh", "BillBoard.vsh", "BillBoardInverse.vsh",
                               "grass.vsh", "Ondrel.vsh"};
  VsInputs scene;
  // The list fills c0 to c2 and the sine fill below starts at c4, so c3 stays at zero.
  const float constants[][4] = {{0, 0.5f, 1, 2}, {1.75f, 0, 0, 0}, {0.2f, 0.4f, 0.6f, 0.8f}};
  for (int i = 0; i < 3; ++i) std::memcpy(scene.c[i].v, constants[i], 16);
  for (int i = 4; i < 96; ++i)
    for (int k = 0; k < 4; ++k) scene.c[i].v[k] = std::sin(float(i * 4 + k)) * 1.5f;
  std::vector<VsInputs> vertices;
  for (int n = 0; n < 4; ++n) {
    VsInputs in = scene;
    // The factor 64 is the number of components in a vertex, so no two components share an
    // argument and the values are the same on every run.
    for (int r = 0; r < 16; ++r)
      for (int k = 0; k < 4; ++k) in.v[r].v[k] = std::cos(float(n * 64 + r * 4 + k)) * 3.0f;
    in.v[0].v[3] = 1;
    vertices.push_back(in);
  }
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string source = ReadMediaShader(name);
    std::vector<uint32_t> tokens = AssembleOrDie(source);
    // Stops the whole test at a shader that does not assemble, since the steps below need its
    // tokens.
    ASSERT_FALSE(tokens.empty());
    std::string glsl = Translate(tokens);
    std::string log;
    EXPECT_TRUE(LinkWithFragmentShader(glsl, &log)) << log;
    CompareWithReference(glsl, tokens, vertices, 1e-4f);
  }
}

}  // namespace
}  // namespace shadertest
