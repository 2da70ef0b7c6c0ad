// The cross-fade on the headless device: its target, a captured picture laid over the frame and
// faded out step by step, a device loss in the middle of a fade, and its failure paths.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CrossFade.h"
#include "SkyTestSupport.h"
#include "VertexTypes.h"

namespace {

constexpr D3DCOLOR kBlue = 0xff0000ff;
constexpr D3DCOLOR kRed = 0xffff0000;
constexpr D3DCOLOR kGreen = 0xff00ff00;

class CrossFadeOnDevice : public sky_test::SceneDeviceTest {
 protected:
  void TearDown() override {
    fade.Release();
    SceneDeviceTest::TearDown();
  }

  // The scene's fade: out from full cover at 30 alpha units per unit of dt.
  void CreateFade(D3DFORMAT colour = D3DFMT_X8R8G8B8, D3DFORMAT depth = D3DFMT_D16) {
    fade.Create(device_, colour, depth);
    fade.fadeIn = 0;
    fade.speed = 30;
    fade.alpha = 0;
  }

  // Draws the picture to be captured into the target: left half `left`, right half `right`.
  void Capture(D3DCOLOR left, D3DCOLOR right) {
    IDirect3DSurface8 *kept = nullptr, *keptDepth = nullptr, *level = nullptr;
    device_->GetRenderTarget(&kept);
    device_->GetDepthStencilSurface(&keptDepth);
    ASSERT_EQ(fade.target->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(level, fade.depth), D3D_OK);
    D3DSURFACE_DESC desc{};
    level->GetDesc(&desc);
    const LONG half = static_cast<LONG>(desc.Width / 2), height = static_cast<LONG>(desc.Height);
    const D3DRECT halves[2] = {{0, 0, half, height}, {half, 0, 2 * half, height}};
    device_->Clear(1, &halves[0], D3DCLEAR_TARGET, left, 1.0f, 0);
    device_->Clear(1, &halves[1], D3DCLEAR_TARGET, right, 1.0f, 0);
    device_->SetRenderTarget(kept, keptDepth);
    level->Release();
    keptDepth->Release();
    kept->Release();
  }

  // A frame of plain blue with the fade over it, under the states the scene leaves: alpha
  // blending on, stage 0 modulating texture and vertex colour and alpha.
  void DrawFrame() {
    Clear(kBlue);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    fade.Render(device_);
    device_->EndScene();
  }

  // Left and right of the frame are the captured halves weighed by a over blue.
  void ExpectBlend(float alpha, D3DCOLOR left, D3DCOLOR right) {
    const float a = static_cast<float>(CrossFade::AlphaByte(alpha)) / 255.0f;
    const auto mix = [a](D3DCOLOR c, int shift, int under) {
      return static_cast<int>(std::lround(static_cast<float>((c >> shift) & 0xff) * a + static_cast<float>(under) * (1 - a)));
    };
    EXPECT_PIXEL_NEAR(Pixel(8, 32), mix(left, 16, 0), mix(left, 8, 0), mix(left, 0, 255), 2);
    EXPECT_PIXEL_NEAR(Pixel(56, 32), mix(right, 16, 0), mix(right, 8, 0), mix(right, 0, 255), 2);
  }

  CrossFade fade;
};

TEST_F(CrossFadeOnDevice, CreateMakesASquareTargetAndTheQuad) {
  CreateFade();
  ASSERT_EQ(fade.valid, 1);
  D3DCAPS8 caps{};
  device_->GetDeviceCaps(&caps);
  const UINT side = CrossFade::TargetSide(caps.MaxTextureWidth);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(fade.target->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, side);
  EXPECT_EQ(desc.Height, side);
  EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(fade.target->GetLevelCount(), 1u);
  ASSERT_EQ(fade.depth->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, side);
  EXPECT_EQ(desc.Format, D3DFMT_D16);

  ASSERT_NE(fade.quad, kNoBuffer);
  const auto* v = static_cast<const ScreenVertex*>(g_bufferManager.LockVertexBuffer(fade.quad));
  ASSERT_NE(v, nullptr);
  sky_test::ExpectFreshQuad(v);
  g_bufferManager.UnlockVertexBuffer(fade.quad);
}

TEST_F(CrossFadeOnDevice, CapturedPictureFadesOutStepByStep) {
  CreateFade();
  ASSERT_EQ(fade.valid, 1);
  Capture(kRed, kGreen);
  fade.Reset();
  ASSERT_EQ(fade.alpha, 255.0f);
  // At full cover only the captured picture shows, stretched over the whole frame.
  DrawFrame();
  EXPECT_PIXEL_NEAR(Pixel(8, 32), 255, 0, 0, 2);
  EXPECT_PIXEL_NEAR(Pixel(56, 32), 0, 255, 0, 2);
  for (float expected : {225.0f, 195.0f, 165.0f, 135.0f, 105.0f, 75.0f, 45.0f, 15.0f, 0.0f}) {
    SCOPED_TRACE("alpha " + std::to_string(expected));
    fade.Update(1.0f);
    ASSERT_EQ(fade.alpha, expected);
    DrawFrame();
    ExpectBlend(fade.alpha, kRed, kGreen);
  }
}

TEST_F(CrossFadeOnDevice, RenderLeavesTheScenesStates) {
  CreateFade();
  Capture(kRed, kGreen);
  fade.Reset();
  const size_t mark = TraceMark();
  DrawFrame();
  const std::vector<std::string> draws = Only(TraceSince(mark), "DrawPrimitive");
  EXPECT_EQ(draws, (std::vector<std::string>{"DrawPrimitive 5 0 2", "DrawPrimitive 5 0 2"}));
  DWORD value = 0;
  device_->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(value, 1u);
  device_->GetRenderState(D3DRS_SRCBLEND, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_SRCALPHA));
  device_->GetRenderState(D3DRS_DESTBLEND, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ONE));
  device_->GetTextureStageState(0, D3DTSS_ALPHAOP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
  device_->GetTextureStageState(0, D3DTSS_ALPHAARG2, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTA_DIFFUSE));
  IDirect3DBaseTexture8* bound = nullptr;
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  if (bound != nullptr) bound->Release();
}

// A target with alpha (here 0 everywhere) must not weaken the fade: only the quad's alpha
// counts, whatever stage 0's alpha was left doing.
TEST_F(CrossFadeOnDevice, CapturedAlphaDoesNotWeighTheFade) {
  CreateFade(D3DFMT_A8R8G8B8);
  ASSERT_EQ(fade.valid, 1);
  Capture(0x00ff0000, 0x0000ff00);
  fade.Reset();
  DrawFrame();
  EXPECT_PIXEL_NEAR(Pixel(8, 32), 255, 0, 0, 2);
  EXPECT_PIXEL_NEAR(Pixel(56, 32), 0, 255, 0, 2);
}

TEST_F(CrossFadeOnDevice, DeviceLossInTheMiddleOfAFade) {
  RecreateDevice(kSize, kSize, 1);  // lost once the first frame is shown
  CreateFade();
  Capture(kRed, kGreen);
  fade.Reset();
  for (int i = 0; i < 3; ++i) fade.Update(1.0f);
  DrawFrame();
  ExpectBlend(165, kRed, kGreen);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  while (device_->TestCooperativeLevel() == D3DERR_DEVICELOST) {
  }
  ASSERT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

  // The target and its depth surface must go before the reset, or the reset fails.
  fade.InvalidateDeviceObjects();
  EXPECT_EQ(fade.valid, 0);
  EXPECT_EQ(fade.target, nullptr);
  fade.Update(1.0f);  // no frames move the fade while it has no target
  D3DPRESENT_PARAMETERS p = d3d8test::WindowedParameters(kSize, kSize, D3DFMT_X8R8G8B8, true);
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  fade.RestoreDeviceObjects(device_);
  ASSERT_EQ(fade.valid, 1);
  ASSERT_NE(fade.target, nullptr);
  EXPECT_EQ(fade.alpha, 165.0f);

  // The captured picture went with the reset; the fade goes on from black.
  const struct {
    float dt, alpha;
  } steps[] = {{1, 135}, {2, 75}, {2, 15}, {1, 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE("alpha " + std::to_string(step.alpha));
    fade.Update(step.dt);
    ASSERT_EQ(fade.alpha, step.alpha);
    DrawFrame();
    ExpectBlend(fade.alpha, 0xff000000, 0xff000000);
  }
  // A second restore without a release in between changes nothing.
  IDirect3DTexture8* target = fade.target;
  fade.RestoreDeviceObjects(device_);
  EXPECT_EQ(fade.target, target);
}

TEST_F(CrossFadeOnDevice, FailedDepthSurfaceLeavesNothingBehind) {
  // A colour format is no depth format: the depth surface fails after the target was made.
  CreateFade(D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8);
  EXPECT_EQ(fade.valid, 0);
  EXPECT_EQ(fade.target, nullptr);
  EXPECT_EQ(fade.depth, nullptr);
  // Nothing of the default pool is left, so the device can still be reset.
  D3DPRESENT_PARAMETERS p = d3d8test::WindowedParameters(kSize, kSize, D3DFMT_X8R8G8B8, true);
  EXPECT_EQ(device_->Reset(&p), D3D_OK);
  // The fade never starts and never draws.
  fade.Reset();
  EXPECT_EQ(fade.alpha, 0.0f);
  const size_t mark = TraceMark();
  fade.Render(device_);
  EXPECT_TRUE(TraceSince(mark).empty());
  // And a later reset does not bring a pair back that never existed.
  fade.InvalidateDeviceObjects();
  fade.RestoreDeviceObjects(device_);
  EXPECT_EQ(fade.valid, 0);
}

TEST_F(CrossFadeOnDevice, ReleaseEndsTheFade) {
  CreateFade();
  Capture(kRed, kGreen);
  fade.Reset();
  fade.Release();
  EXPECT_EQ(fade.valid, 0);
  EXPECT_EQ(fade.target, nullptr);
  EXPECT_EQ(fade.depth, nullptr);
  const size_t mark = TraceMark();
  fade.Render(device_);
  fade.Update(1.0f);
  EXPECT_TRUE(TraceSince(mark).empty());
  EXPECT_EQ(fade.alpha, 255.0f);
  fade.Release();  // twice is harmless
}

}  // namespace
