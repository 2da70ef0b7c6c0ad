// Multisampled back buffers: what is offered, edge coverage in the shown frame, render targets
// and Reset on a multisampled device.
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DeviceFixture.h"

namespace d3d8test {
namespace {

constexpr D3DMULTISAMPLE_TYPE kNone = D3DMULTISAMPLE_NONE;

// Works out which sample count to test with, then draws and checks frames through the capture
// files: CreateCapturingDevice first, DrawTriangle next, PresentAndCapture last. SetUp makes no
// device, so each test creates the one it needs.
class MultisampleTest : public DeviceTest {
 protected:
  void SetUp() override {
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    dir_ = TempDir();
    // Counts from 2 up, keeping the first type offered; only 4 may replace it. With 2, 4 and 8
    // offered the result is 4, with only 8 it is 8, and with none it stays kNone.
    for (int t = 2; t <= 16; ++t) {
      const auto type = static_cast<D3DMULTISAMPLE_TYPE>(t);
      if (d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE, type) == D3D_OK &&
          (offered_ == kNone || t == 4))
        offered_ = type;
    }
  }

  // A device whose every presented frame is written to dir_.
  void CreateCapturingDevice(D3DMULTISAMPLE_TYPE type) {
    // The variable is set only while the device is created, so devices made through TryCreate are
    // not asked to capture.
    setenv("FENMARROW_CAPTURE", dir_.c_str(), 1);
    CreateDevice(kSize, kSize, D3DFMT_X8R8G8B8, true, type);
    unsetenv("FENMARROW_CAPTURE");
    // File numbers start over with each device: a second device's first frame is read under the
    // same name as the first device's.
    frames_ = 0;
  }

  // Black, with a white triangle whose long edge is neither level nor diagonal.
  void DrawTriangle() {
    Clear(D3DCOLOR_XRGB(0, 0, 0));
    const TlVertex tri[3] = {{2, 2, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                             {62, 2, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                             {2, 50.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    EXPECT_EQ(device_->SetVertexShader(kTlFvf), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(TlVertex)), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
  }

  // Presents and reads back the frame as shown.
  std::vector<uint8_t> PresentAndCapture() {
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    char name[32];
    // Follows the device's own frame count, so a capturing device must present only through here.
    // A Present made elsewhere would leave later reads one file behind.
    std::snprintf(name, sizeof name, "/frame%06u.png", frames_++);
    std::vector<uint8_t> rgb;
    UINT w = 0, h = 0;
    EXPECT_TRUE(ReadPngRgb(dir_ + name, &rgb, &w, &h)) << name;
    EXPECT_EQ(w, kSize);
    EXPECT_EQ(h, kSize);
    return rgb;
  }

  // Pixels whose green lies strictly between black and white (beyond rounding).
  static int Intermediate(const std::vector<uint8_t>& rgb) {
    // Counts on green alone, the middle byte of each three, which is enough for a picture of
    // black, white and greys.
    int n = 0;
    for (size_t i = 1; i < rgb.size(); i += 3) n += rgb[i] > 2 && rgb[i] < 253;
    return n;
  }

  // Flat areas: inside the triangle, outside it.
  static void ExpectFlatAreas(const std::vector<uint8_t>& rgb) {
    // A capture that could not be read may leave too few bytes, so the size is settled before
    // indexing.
    ASSERT_EQ(rgb.size(), static_cast<size_t>(kSize) * kSize * 3);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(rgb[(6 * kSize + 6) * 3 + c], 255, 2);
      EXPECT_NEAR(rgb[(60 * kSize + 60) * 3 + c], 0, 2);
    }
  }

  // A failed assertion here ends only this helper; the calling test carries on.
  void ResetTo(D3DMULTISAMPLE_TYPE type) {
    D3DPRESENT_PARAMETERS p = WindowedParameters(kSize, kSize, D3DFMT_X8R8G8B8, true, type);
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
  }

  // Takes the parameters by value because CreateDevice may write to the ones it is given; callers
  // change one field and try again. The zero count on Release shows that nothing still holds the
  // device before the next attempt.
  HRESULT TryCreate(D3DPRESENT_PARAMETERS p) {
    IDirect3DDevice8* device = nullptr;
    const HRESULT hr =
        d3d_->CreateDevice(0, D3DDEVTYPE_HAL, p.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
    if (device != nullptr) {
      EXPECT_EQ(device->Release(), 0u);
    }
    return hr;
  }

  std::string dir_;
  UINT frames_ = 0;
  D3DMULTISAMPLE_TYPE offered_ = kNone;  // 4 samples when offered, else the fewest offered
};

TEST_F(MultisampleTest, CheckAnswersAgreeWithCreateDevice) {
  const auto hal = D3DDEVTYPE_HAL;
  std::string list;
  for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
    list += (format == D3DFMT_X8R8G8B8 ? " X8R8G8B8:" : " R5G6B5:");
    // Runs one past each end of the sample counts 2 to 16: 0 is no multisampling, while 1 and 17
    // must be refused.
    for (int t = 0; t <= 17; ++t) {
      const auto type = static_cast<D3DMULTISAMPLE_TYPE>(t);
      const HRESULT full = d3d_->CheckDeviceMultiSampleType(0, hal, format, FALSE, type);
      EXPECT_EQ(d3d_->CheckDeviceMultiSampleType(0, hal, format, TRUE, type), full) << "type " << t;
      if (t == 1 || t == 17) {
        EXPECT_EQ(full, D3DERR_NOTAVAILABLE) << "type " << t;
      }
      const bool depthToo = d3d_->CheckDeviceMultiSampleType(0, hal, D3DFMT_D24S8, FALSE, type) == D3D_OK;
      if (full == D3D_OK) list += " " + std::to_string(t);
      // The depth buffer has to share the back buffer's sample count, so creation needs both
      // formats. A type that the colour format takes but D24S8 does not must fail with
      // INVALIDCALL.
      const HRESULT wanted = full == D3D_OK && depthToo ? D3D_OK : D3DERR_INVALIDCALL;
      EXPECT_EQ(TryCreate(WindowedParameters(16, 16, format, true, type)), wanted) << "format " << format << " type " << t;
    }
  }
  std::printf("multisample types offered:%s\n", list.c_str());
  RecordProperty("offered", list);
  // Direct3D's conditions on a multisampled swap chain.
  if (offered_ == kNone) return;
  D3DPRESENT_PARAMETERS p = WindowedParameters(16, 16, D3DFMT_X8R8G8B8, true, offered_);
  p.SwapEffect = D3DSWAPEFFECT_FLIP;
  EXPECT_EQ(TryCreate(p), D3DERR_INVALIDCALL);
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  EXPECT_EQ(TryCreate(p), D3DERR_INVALIDCALL);
  p.Flags = 0;
  // Success with the same type shows that the two refusals came from the swap effect and the
  // lockable flag.
  EXPECT_EQ(TryCreate(p), D3D_OK);
}

TEST_F(MultisampleTest, EdgesGetIntermediateCoverageOnlyWhenMultisampled) {
  if (offered_ == kNone) GTEST_SKIP() << "GL offers no multisampling here";
  CreateCapturingDevice(kNone);
  DrawTriangle();
  const std::vector<uint8_t> single = PresentAndCapture();
  EXPECT_EQ(Intermediate(single), 0);
  ExpectFlatAreas(single);
  ReleaseDevice();

  CreateCapturingDevice(offered_);
  DrawTriangle();
  const std::vector<uint8_t> multi = PresentAndCapture();
  EXPECT_GE(Intermediate(multi), 20) << "the long edge is about 70 pixels";
  ExpectFlatAreas(multi);
  // The switch off draws aliased edges into the same buffer.
  EXPECT_EQ(device_->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE), D3D_OK);
  DrawTriangle();
  EXPECT_EQ(Intermediate(PresentAndCapture()), 0);
  EXPECT_EQ(device_->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE), D3D_OK);
  DrawTriangle();
  // Compared byte for byte with the first multisampled frame, so switching off and on again must
  // leave nothing behind.
  EXPECT_EQ(PresentAndCapture(), multi);
}

TEST_F(MultisampleTest, RenderTargetsAndResetOnAMultisampledDevice) {
  if (offered_ == kNone) GTEST_SKIP() << "GL offers no multisampling here";
  CreateCapturingDevice(kNone);
  ResetTo(offered_);
  IDirect3DSurface8 *back = nullptr, *autoDepth = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(device_->GetDepthStencilSurface(&autoDepth), D3D_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.MultiSampleType, offered_);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);

  // A single-sampled texture target with its own depth, as the scene's reflections use.
  IDirect3DTexture8* texture = nullptr;
  IDirect3DSurface8 *level = nullptr, *depth = nullptr;
  ASSERT_EQ(device_->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture),
            D3D_OK);
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  ASSERT_EQ(device_->CreateDepthStencilSurface(32, 32, D3DFMT_D16, kNone, &depth), D3D_OK);
  ASSERT_EQ(device_->SetRenderTarget(level, depth), D3D_OK);
  EXPECT_EQ(device_->SetRenderTarget(level, autoDepth), D3DERR_INVALIDCALL);  // sample counts differ
  EXPECT_EQ(device_->SetRenderTarget(back, depth), D3DERR_INVALIDCALL);
  // Both refused calls must have left the texture bound. This clear turns it green, which the quad
  // drawn later makes visible.
  Clear(D3DCOLOR_XRGB(0, 255, 0));
  ASSERT_EQ(device_->SetRenderTarget(back, autoDepth), D3D_OK);
  IDirect3DSurface8* current = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(&current), D3D_OK);
  EXPECT_EQ(current, back);
  current->Release();
  DrawTriangle();
  // Bound only after the triangle is drawn, which stays plain white. The quad then takes its
  // colour from the texture alone.
  device_->SetTexture(0, texture);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  const TlVertex quad[4] = {{40, 40, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                            {64, 40, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                            {40, 64, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                            {64, 64, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TlVertex)), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  // Unbinding drops the device's hold on the texture, which would otherwise outlive the Release
  // below.
  device_->SetTexture(0, nullptr);
  const std::vector<uint8_t> frame = PresentAndCapture();
  ASSERT_EQ(frame.size(), static_cast<size_t>(kSize) * kSize * 3);
  // Pixel (50, 50) lies in the quad and beyond the triangle's long edge, so its green can only
  // come from the texture. Pixel (6, 6) checks that the triangle survived.
  const uint8_t* green = &frame[(50 * kSize + 50) * 3];
  EXPECT_NEAR(green[0], 0, 2);
  EXPECT_NEAR(green[1], 255, 2);
  EXPECT_NEAR(green[2], 0, 2);
  EXPECT_NEAR(frame[(6 * kSize + 6) * 3], 255, 2);
  // Direct3D refuses Reset while default-pool resources are still held, so all these references
  // must go before the ResetTo below.
  depth->Release();
  level->Release();
  texture->Release();
  autoDepth->Release();
  back->Release();

  // And back to a single-sampled swap chain, readable again.
  ResetTo(kNone);
  DrawTriangle();
  EXPECT_PIXEL_NEAR(Pixel(6, 6), 255, 255, 255, 2);
  // Reset does not restart the file numbers: this reads frame 1, after frame 0 from the
  // multisampled chain.
  EXPECT_EQ(Intermediate(PresentAndCapture()), 0);
}

}  // namespace
}  // namespace d3d8test
