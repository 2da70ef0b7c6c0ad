// The texture-stage cascade: each operation and argument on a flat quad, bump mapping with a
// known matrix, and the stages the system relies on without setting them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "DeviceFixture.h"

namespace d3d8test {
namespace {

// Channels as fractions from 0 to 1, so the expected results can be computed with the plain
// formulas before anything is rounded to bytes.
struct Color {
  float r, g, b, a;
};

// Clamps before rounding to the nearest byte, as the target saturates. Adding the reds gives 0.8 +
// 0.502 = 1.302 and so 255; subtracting the blues gives 0.2 - 1 = -0.8 and so 0.
int Byte(float v) { return static_cast<int>(std::floor(std::min(std::max(v, 0.0f), 1.0f) * 255.0f + 0.5f)); }

// The macro takes alpha first, unlike the order of the fields in Color. kTex packs to 0x80CC6633.
D3DCOLOR Pack(const Color& c) {
  return D3DCOLOR_ARGB(Byte(c.a), Byte(c.r), Byte(c.g), Byte(c.b));
}

// Texture, vertex colour and factor of every row; values that are exact in 8 bits.
const Color kTex = {204 / 255.0f, 102 / 255.0f, 51 / 255.0f, 128 / 255.0f};
// The three alphas differ (128, 64 and 192), so a blend that takes its weight from the wrong
// source gives another colour.
const Color kDiffuse = {128 / 255.0f, 64 / 255.0f, 255 / 255.0f, 64 / 255.0f};
const Color kFactor = {32 / 255.0f, 160 / 255.0f, 96 / 255.0f, 192 / 255.0f};

// One row: the states for stage 0 and the formula for its result. The formula runs once per colour
// channel; t, d and f are that channel of texture, vertex colour and factor, while ta, da and fa
// are the same alphas each time. A new row must keep this parameter order, as all six are plain
// floats and a swap would compile.
struct OpCase {
  const char* name;
  DWORD op, arg1, arg2, arg0;
  float (*expect)(float t, float d, float f, float ta, float da, float fa);
};

// The formulas may leave the range 0 to 1, since Byte clamps the result. arg0 matters only to the
// operations with three arguments, MULTIPLYADD and LERP: the first adds it to the product, the
// second uses it as the weight of arg1. BLENDCURRENTALPHA expects the same as BLENDDIFFUSEALPHA
// because on stage 0 the current colour is still the vertex colour.
const OpCase kColorOps[] = {
    {"SELECTARG1", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float, float, float, float, float) { return t; }},
    {"SELECTARG2", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float, float d, float, float, float, float) { return d; }},
    {"MODULATE", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float d, float, float, float, float) { return t * d; }},
    {"MODULATE2X", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float d, float, float, float, float) { return 2 * t * d; }},
    {"MODULATE4X", D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float d, float, float, float, float) { return 4 * t * d; }},
    {"ADD", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float d, float, float, float, float) { return t + d; }},
    {"ADDSIGNED", D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float d, float, float, float, float) { return t + d - 0.5f; }},
    {"ADDSIGNED2X", D3DTOP_ADDSIGNED2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float d, float, float, float, float) { return 2 * (t + d - 0.5f); }},
    {"SUBTRACT", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float d, float, float, float, float) { return t - d; }},
    {"ADDSMOOTH", D3DTOP_ADDSMOOTH, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float d, float, float, float, float) { return t + d - t * d; }},
    {"BLENDDIFFUSEALPHA", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float d, float, float, float da, float) { return t * da + d * (1 - da); }},
    {"BLENDTEXTUREALPHA", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float d, float, float ta, float, float) { return t * ta + d * (1 - ta); }},
    {"BLENDFACTORALPHA", D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float d, float, float, float, float fa) { return t * fa + d * (1 - fa); }},
    {"BLENDTEXTUREALPHAPM", D3DTOP_BLENDTEXTUREALPHAPM, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float d, float, float ta, float, float) { return t + d * (1 - ta); }},
    {"BLENDCURRENTALPHA", D3DTOP_BLENDCURRENTALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float d, float, float, float da, float) { return t * da + d * (1 - da); }},
    {"MODULATEALPHA_ADDCOLOR", D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float d, float, float ta, float, float) { return t + ta * d; }},
    {"MODULATEINVALPHA_ADDCOLOR", D3DTOP_MODULATEINVALPHA_ADDCOLOR, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, [](float t, float d, float, float ta, float, float) { return t + (1 - ta) * d; }},
    {"MULTIPLYADD", D3DTOP_MULTIPLYADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, [](float t, float d, float f, float, float, float) { return f + t * d; }},
    {"LERP", D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, [](float t, float d, float f, float, float, float) { return f * t + (1 - f) * d; }},
    // Arguments and their modifiers.
    {"TFACTOR", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0, [](float, float, float f, float, float, float) { return f; }},
    {"COMPLEMENT", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0, [](float t, float, float, float, float, float) { return 1 - t; }},
    {"ALPHAREPLICATE", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE, 0, [](float, float, float, float ta, float, float) { return ta; }},
    {"CURRENT on stage 0 is DIFFUSE", D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE, 0, [](float, float d, float, float, float, float) { return d; }},
    {"SPECULAR absent is black", D3DTOP_ADD, D3DTA_SPECULAR, D3DTA_DIFFUSE, 0, [](float, float d, float, float, float, float) { return d; }},
};

// Adds a solid texture on stage 0 and the texture factor to the device fixture. Texture, vertex
// colour and factor are all flat, so one pixel in the middle stands for the whole quad, and the
// tests only change stage states and bindings.
class StageTest : public DeviceTest {
 protected:
  // The base set-up has to come first, since the rest works through device_.
  void SetUp() override {
    DeviceTest::SetUp();
    texture_ = SolidTexture(Pack(kTex));
    device_->SetTexture(0, texture_);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, Pack(kFactor));
  }
  // Runs in the reverse order of SetUp: the texture is unbound, then released, and the base goes
  // last because device_ is still needed here. The null check covers a texture that was never
  // made. Only stage 0 is unbound, so a test that binds stage 1 has to clear it itself.
  void TearDown() override {
    device_->SetTexture(0, nullptr);
    if (texture_) texture_->Release();
    DeviceTest::TearDown();
  }
  // The black clear removes the previous result, so a draw that paints nothing cannot pass on a
  // colour left by an earlier case. The stage states must be set before this call.
  void DrawFull() {
    Clear(0xFF000000);
    DrawQuad(0, 0, kSize, kSize, Pack(kDiffuse));
  }
  IDirect3DTexture8* texture_ = nullptr;
};

// Runs the whole table on one device; the trace names the row when a pixel is wrong.
TEST_F(StageTest, EachColorOperationAndArgument) {
  for (const OpCase& c : kColorOps) {
    SCOPED_TRACE(c.name);
    // All four states are written for each row, so no argument of the row before stays in force.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
    device_->SetTextureStageState(0, D3DTSS_COLORARG0, c.arg0);
    DrawFull();
    // The alphas are passed unchanged for each channel. For MODULATE, red is 204 * 128 / 255 =
    // 102, green 102 * 64 / 255 = 26 and blue 51 * 255 / 255 = 51; the tolerance of 2 takes up
    // rounding in the pipeline.
    const float r = c.expect(kTex.r, kDiffuse.r, kFactor.r, kTex.a, kDiffuse.a, kFactor.a);
    const float g = c.expect(kTex.g, kDiffuse.g, kFactor.g, kTex.a, kDiffuse.a, kFactor.a);
    const float b = c.expect(kTex.b, kDiffuse.b, kFactor.b, kTex.a, kDiffuse.a, kFactor.a);
    EXPECT_PIXEL_NEAR(Pixel(32, 32), Byte(r), Byte(g), Byte(b), 2);
  }
}

TEST_F(StageTest, TextureWorkBetweenDrawsLeavesTheBoundTexturesAlone) {
  // The texture sits on stage 1, the last unit bound, where new textures would be set up.
  device_->SetTexture(0, nullptr);
  // This draw runs with stage 0 empty and before stage 1 gets its texture, so the binding that
  // follows is a change between two draws.
  DrawFull();
  device_->SetTexture(1, texture_);
  // Stage 0 only hands on the vertex colour and stage 1 ignores it, so the pixel shows nothing but
  // the texture of stage 1.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  DrawFull();
  EXPECT_PIXEL_NEAR(Pixel(32, 32), Byte(kTex.r), Byte(kTex.g), Byte(kTex.b), 2);
  // Creating and filling another texture, and reading the target back, between two draws.
  IDirect3DTexture8* other = SolidTexture(0xFF00FF00);
  // The returned colour is dropped; the read-back itself is what matters. No state is set again
  // before the next draw, so if the green texture had taken the place of the bound one, the pixel
  // would be 0, 255, 0 instead of 204, 102, 51.
  Pixel(1, 1);
  DrawFull();
  EXPECT_PIXEL_NEAR(Pixel(32, 32), Byte(kTex.r), Byte(kTex.g), Byte(kTex.b), 2);
  // Unbound by hand, since TearDown clears stage 0 only.
  device_->SetTexture(1, nullptr);
  other->Release();
}

TEST_F(StageTest, DotProduct3ReplicatesTheSignedDot) {
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  DrawFull();
  // Both arguments are expanded from 0..1 to -1..1 before the dot product. (2a - 1) * (2b - 1)
  // equals 4 * (a - 0.5) * (b - 0.5), which is where the 4 comes from. The one sum goes to red,
  // green and blue alike.
  const float dot = 4 * ((kTex.r - 0.5f) * (kDiffuse.r - 0.5f) + (kTex.g - 0.5f) * (kDiffuse.g - 0.5f) +
                         (kTex.b - 0.5f) * (kDiffuse.b - 0.5f));
  EXPECT_PIXEL_NEAR(Pixel(32, 32), Byte(dot), Byte(dot), Byte(dot), 2);
}

TEST_F(StageTest, AlphaOperationsReachTheTarget) {
  // Alpha is a single channel, so each row holds a finished number instead of a formula: MODULATE
  // gives 128 * 64 / 255 = 32 and ADD 128 + 64 = 192.
  struct AlphaCase {
    const char* name;
    DWORD op, arg1, arg2;
    float expect;
  } cases[] = {
      {"SELECTARG1", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, kTex.a},
      {"SELECTARG2", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, kDiffuse.a},
      {"MODULATE", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, kTex.a * kDiffuse.a},
      {"ADD", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, kTex.a + kDiffuse.a},
      {"TFACTOR", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, kFactor.a},
  };
  for (const AlphaCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the alpha states change here; the colour operation stays as it was, and only the alpha
    // of the pixel is compared.
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, c.op);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.arg1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.arg2);
    DrawFull();
    EXPECT_NEAR(Pixel(32, 32).a, Byte(c.expect), 2);
  }
}

TEST_F(StageTest, StageWithoutItsTexturePassesItsInputThrough) {
  // Stage 0 reads a texture it does not have; stage 1 modulates with a missing one too.
  device_->SetTexture(0, nullptr);
  // A missing texture that counted as black would turn both products black. The vertex colour has
  // to come through both stages unchanged, as 128, 64, 255.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  DrawFull();
  EXPECT_PIXEL_NEAR(Pixel(32, 32), Byte(kDiffuse.r), Byte(kDiffuse.g), Byte(kDiffuse.b), 2);
  // With the texture on stage 1, stage 1 modulates what stage 0 passed on.
  device_->SetTexture(1, texture_);
  DrawFull();
  // Stage 0 still has no texture, so CURRENT is the vertex colour here: red 204 * 128 / 255 = 102,
  // green 26, blue 51.
  EXPECT_PIXEL_NEAR(Pixel(32, 32), Byte(kTex.r * kDiffuse.r), Byte(kTex.g * kDiffuse.g), Byte(kTex.b * kDiffuse.b), 2);
  device_->SetTexture(1, nullptr);
}

TEST_F(StageTest, DisabledStageEndsTheCascade) {
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  // Stage 2 is set up to give a clearly different colour. If the cascade went past the disabled
  // stage 1, the pixel would be the factor, 32, 160, 96, instead of 128, 64, 255.
  device_->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  DrawFull();
  EXPECT_PIXEL_NEAR(Pixel(32, 32), Byte(kDiffuse.r), Byte(kDiffuse.g), Byte(kDiffuse.b), 2);
}

TEST_F(StageTest, TempResultFeedsALaterStage) {
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // The result goes to the temporary register and leaves CURRENT unwritten.
  device_->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEMP);
  // As stage 0 wrote only TEMP, CURRENT still holds the vertex colour at this point. The sum is
  // texture plus vertex colour: green 102 + 64 = 166, while red and blue saturate at 255.
  device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  DrawFull();
  EXPECT_PIXEL_NEAR(Pixel(32, 32), Byte(kTex.r + kDiffuse.r), Byte(kTex.g + kDiffuse.g), Byte(kTex.b + kDiffuse.b), 2);
}

TEST_F(StageTest, BumpEnvMapMovesTheNextStagesCoordinates) {
  // du = 64/127 everywhere; the matrix halves it, so the next stage reads 0.252 further right.
  IDirect3DTexture8* bump = MakeTexture(4, 4, D3DFMT_V8U8, [](UINT, UINT, uint8_t* p) {
    // V8U8 keeps du in the low byte and dv in the high one, both signed. A dv of 0 leaves only a
    // sideways shift.
    p[0] = 64;
    p[1] = 0;
  });
  // Four texels, each a quarter of u wide: red up to 0.25, green to 0.5, blue to 0.75, then white.
  // The colour read thus tells where the lookup landed.
  const D3DCOLOR columns[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  IDirect3DTexture8* env = MakeTexture(4, 1, D3DFMT_A8R8G8B8, [&](UINT x, UINT, uint8_t* p) { std::memcpy(p, &columns[x], 4); });
  device_->SetTexture(0, bump);
  device_->SetTexture(1, env);
  const float half = 0.5f, zero = 0.0f;
  // SetTextureStageState takes a DWORD, so the matrix entries travel as the bits of their floats.
  // A cast would convert the value and turn 0.5 into 0.
  DWORD halfBits, zeroBits;
  std::memcpy(&halfBits, &half, 4);
  std::memcpy(&zeroBits, &zero, 4);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  // The shift in u is M00 * du + M10 * dv = 0.5 * 0.504 + 0 = 0.252; the shift in v is M01 * du +
  // M11 * dv = 0.
  device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, halfBits);
  device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, zeroBits);
  device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, zeroBits);
  device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, halfBits);
  // Stage 1 uses coordinate set 1 by default. With 0 it reads the same set as stage 0, so the two
  // lookups differ by the bump shift alone.
  device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  DrawFull();
  EXPECT_PIXEL_NEAR(Pixel(4, 32), 0, 255, 0, 2);     // u 0.07 + 0.25: column 1
  EXPECT_PIXEL_NEAR(Pixel(36, 32), 255, 255, 255, 2);  // u 0.57 + 0.25: column 3
  // Without the bump stage the same pixels read their own columns.
  device_->SetTexture(0, nullptr);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  DrawFull();
  // Unshifted, u 0.07 falls in column 0, red, and u 0.57 in column 2, blue.
  EXPECT_PIXEL_NEAR(Pixel(4, 32), 255, 0, 0, 2);
  EXPECT_PIXEL_NEAR(Pixel(36, 32), 0, 0, 255, 2);
  device_->SetTexture(1, nullptr);
  bump->Release();
  env->Release();
}

}  // namespace
}  // namespace d3d8test
