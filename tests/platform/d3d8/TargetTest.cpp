// Render targets, the gamma ramp at Present, device loss and reset, and the call trace.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "DeviceFixture.h"

namespace d3d8test {
namespace {

using TargetTest = DeviceTest;

// Draws into a texture, shows that texture on the back buffer, then locks it, so both ways of
// getting at the rendered pixels are checked.
TEST_F(TargetTest, RenderToTextureAndBack) {
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
  // The two getters add a reference to what they return, so both surfaces have to be released at
  // the end.
  IDirect3DSurface8 *oldTarget = nullptr, *oldDepth = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(&oldTarget), D3D_OK);
  ASSERT_EQ(device_->GetDepthStencilSurface(&oldDepth), D3D_OK);

  // The null takes the depth buffer away, which is why the Clear below names only the colour
  // target.
  ASSERT_EQ(device_->SetRenderTarget(level, nullptr), D3D_OK);
  D3DVIEWPORT8 vp{};
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 32u);  // the viewport follows the target
  EXPECT_EQ(vp.Height, 32u);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  DrawQuad(0, 0, 16, 16, 0xFFFF0000);  // the top-left quarter red

  // The old target goes back before the texture is bound for reading, so it is never drawn to and
  // sampled at once.
  ASSERT_EQ(device_->SetRenderTarget(oldTarget, oldDepth), D3D_OK);
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, kSize);
  Clear(0xFF000000);
  device_->SetTexture(0, target);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  DrawQuad(0, 0, kSize, kSize, 0xFFFFFFFF);
  // GL counts rows from the bottom. If the image were flipped on the way, the red quarter would
  // show up at (8, 56) instead.
  EXPECT_PIXEL_NEAR(Pixel(8, 8), 255, 0, 0, 2);    // top left stays top left
  EXPECT_PIXEL_NEAR(Pixel(56, 8), 0, 0, 255, 2);
  EXPECT_PIXEL_NEAR(Pixel(8, 56), 0, 0, 255, 2);

  // The target's pixels can be read back through its level too.
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(level->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const uint8_t* p = static_cast<const uint8_t*>(locked.pBits);
  // Bytes lie in the order blue, green, red, unused. p[2] is the red of the first pixel, and the
  // line below reads the blue of the last one, (31, 31), stepping rows by Pitch.
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[31 * locked.Pitch + 31 * 4 + 0], 255);
  level->UnlockRect();

  // The binding and the level must be let go first; only then can the last Release return 0.
  device_->SetTexture(0, nullptr);
  level->Release();
  oldTarget->Release();
  oldDepth->Release();
  EXPECT_EQ(target->Release(), 0u);
}

// Render targets released and made again, as around a reset: GL hands out the old names again.
TEST_F(TargetTest, RecreatedRenderTargetsDrawIntoTheNewTexture) {
  IDirect3DSurface8 *oldTarget = nullptr, *oldDepth = nullptr;
  device_->GetRenderTarget(&oldTarget);
  device_->GetDepthStencilSurface(&oldDepth);
  // Two different colours tell the rounds apart: in round two, a draw or lookup that still used
  // the first texture could not give green.
  const D3DCOLOR colors[2] = {0xFFFF0000, 0xFF00FF00};
  for (D3DCOLOR color : colors) {
    SCOPED_TRACE(testing::Message() << std::hex << color);
    IDirect3DTexture8* target = nullptr;
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
    ASSERT_EQ(device_->CreateDepthStencilSurface(16, 16, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    IDirect3DSurface8* level = nullptr;
    target->GetSurfaceLevel(0, &level);
    ASSERT_EQ(device_->SetRenderTarget(level, depth), D3D_OK);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0), D3D_OK);
    // Puts the old surfaces back so the device no longer uses level and depth when they are
    // released below.
    device_->SetRenderTarget(oldTarget, oldDepth);
    device_->SetTexture(0, target);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Clear(0xFF000000);
    DrawQuad(0, 0, kSize, kSize, 0xFFFFFFFF);
    EXPECT_PIXEL_NEAR(Pixel(32, 32), (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, 1);
    device_->SetTexture(0, nullptr);
    level->Release();
    depth->Release();
    // A count of 0 means the texture is gone before the next round creates its own.
    EXPECT_EQ(target->Release(), 0u);
  }
  oldTarget->Release();
  oldDepth->Release();
}

TEST_F(TargetTest, SixteenBitBackBufferOfTheSafeSetUp) {
  // The fixture's device is given up first, because this test needs another size and format.
  ReleaseDevice();
  CreateDevice(640, 480, D3DFMT_R5G6B5, true);
  Clear(D3DCOLOR_XRGB(255, 0, 255));
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(desc.Width, 640u);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  uint16_t pixel = 0;
  // The last pixel of the last row, at two bytes per pixel, shows that the clear reached the far
  // corner.
  std::memcpy(&pixel, static_cast<const uint8_t*>(locked.pBits) + 479 * locked.Pitch + 639 * 2, 2);
  // 5-6-5 bits: red 31 << 11 is 0xF800, green is 0 and blue 31 is 0x001F.
  EXPECT_EQ(pixel, 0xF81F);
  back->UnlockRect();
  back->Release();
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(TargetTest, SetRenderTargetRefusesWhatIsNoColourTarget) {
  IDirect3DTexture8* plain = SolidTexture(0xFFFFFFFF);
  IDirect3DSurface8* level = nullptr;
  plain->GetSurfaceLevel(0, &level);
  // A valid 16 x 16 depth surface, used below both as a wrong colour target and as a depth buffer
  // that is too small.
  IDirect3DSurface8* depth = nullptr;
  ASSERT_EQ(device_->CreateDepthStencilSurface(16, 16, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
  EXPECT_EQ(device_->SetRenderTarget(level, nullptr), D3DERR_INVALIDCALL);   // not a render target
  EXPECT_EQ(device_->SetRenderTarget(depth, nullptr), D3DERR_INVALIDCALL);   // a depth surface
  // A null target keeps the current one, so the depth surface is measured against the back buffer.
  EXPECT_EQ(device_->SetRenderTarget(nullptr, depth), D3DERR_INVALIDCALL);   // depth smaller than the target
  D3DVIEWPORT8 vp{};
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, kSize);  // nothing changed
  level->Release();
  depth->Release();
  plain->Release();
}

TEST_F(TargetTest, GammaRampAppliesToTheShownFrameOnly) {
  const std::string dir = TempDir();
  ReleaseDevice();
  // The variable is in place only while the device is created, and is removed at once so that
  // later devices do not pick it up.
  setenv("FENMARROW_CAPTURE", dir.c_str(), 1);
  CreateDevice(kSize, kSize, D3DFMT_X8R8G8B8, true);
  unsetenv("FENMARROW_CAPTURE");
  D3DGAMMARAMP ramp;
  // A factor of 257 spreads 0..255 over the full 16 bits, as 255 * 257 = 65535. Each channel gets
  // its own curve, so swapped channels would show.
  for (int i = 0; i < 256; ++i) {
    ramp.red[i] = static_cast<WORD>((255 - i) * 257);  // inverted red
    ramp.green[i] = static_cast<WORD>(i * 257);
    ramp.blue[i] = static_cast<WORD>((i / 2) * 257);   // halved blue
  }
  device_->SetGammaRamp(D3DSGR_CALIBRATE, &ramp);
  Clear(D3DCOLOR_XRGB(200, 100, 200));
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_PIXEL_NEAR(Pixel(5, 5), 200, 100, 200, 1);  // the back buffer keeps its colours
  int rgb[3] = {};
  ASSERT_TRUE(PngPixel(dir + "/frame000000.png", 5, 5, rgb));
  // Red 255 - 200 = 55, green stays 100, blue 200 / 2 = 100.
  EXPECT_NEAR(rgb[0], 55, 1);
  EXPECT_NEAR(rgb[1], 100, 1);
  EXPECT_NEAR(rgb[2], 100, 1);
  D3DGAMMARAMP back{};
  device_->GetGammaRamp(&back);
  // An untouched ramp would start at 0; the inverted red one starts at 255 * 257.
  EXPECT_EQ(back.red[0], 65535);
}

TEST_F(TargetTest, LostDeviceComesBackAfterReset) {
  ReleaseDevice();
  setenv("FENMARROW_LOSE_DEVICE", "2", 1);
  CreateDevice(kSize, kSize, D3DFMT_X8R8G8B8, true);
  unsetenv("FENMARROW_LOSE_DEVICE");
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);  // frame 2: lost after it
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS p{};
  // A size other than kSize, so the viewport shows later that the reset took effect.
  p.BackBufferWidth = 32;
  p.BackBufferHeight = 32;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  EXPECT_EQ(device_->Reset(&p), D3DERR_DEVICELOST);  // too early
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  // The same question gets a new answer on the next call, so an extra TestCooperativeLevel above
  // could shift the results expected here.
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // A default-pool resource still alive blocks the reset; managed ones do not.
  IDirect3DTexture8 *target = nullptr, *managed = SolidTexture(0xFF00FF00);
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
  EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);
  // The parameters stay the same and only this texture goes away, so it alone was what blocked the
  // reset.
  target->Release();
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  D3DVIEWPORT8 vp{};
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 32u);
  // The managed texture survived and draws.
  device_->SetTexture(0, managed);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  Clear(0xFF000000);
  DrawQuad(0, 0, 32, 32, 0xFFFFFFFF);
  EXPECT_PIXEL_NEAR(Pixel(16, 16), 0, 255, 0, 1);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  device_->SetTexture(0, nullptr);
  managed->Release();
}

TEST_F(TargetTest, TraceWritesOneLinePerCall) {
  const std::string path = TempDir() + "/trace.txt";
  ReleaseDevice();
  setenv("FENMARROW_TRACE", path.c_str(), 1);
  CreateDevice(kSize, kSize, D3DFMT_X8R8G8B8, true);
  unsetenv("FENMARROW_TRACE");
  // The trace is expected to hold the numeric values: D3DRS_ZENABLE is 7 and FALSE is 0.
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  device_->BeginScene();
  device_->EndScene();
  // The device goes before the file is read, so its writing is over by then.
  ReleaseDevice();
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Stops here on a short file, since size() - 3 would wrap round to a huge index. Only the last
  // three lines are compared, as creating the device may log calls too.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "SetRenderState 7 0");
  EXPECT_EQ(lines[lines.size() - 2], "BeginScene");
  EXPECT_EQ(lines[lines.size() - 1], "EndScene");
}

}  // namespace
}  // namespace d3d8test
