// The Direct3D object: adapters, modes, format checks and capabilities.
#include <d3d8.h>
#include <gtest/gtest.h>

namespace {

// Each test gets a new Direct3D object and no device. The final Release must return 0, so a test
// that creates a device has to release it before it ends.
class Direct3D8Test : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
  }
  void TearDown() override {
    if (d3d_) {
      EXPECT_EQ(d3d_->Release(), 0u);
    }
  }
  IDirect3D8* d3d_ = nullptr;
};

// The version must match D3D_SDK_VERSION, which is 220 for Direct3D 8. A refusal gives null, so
// there is nothing to release.
TEST_F(Direct3D8Test, WrongSdkVersionGivesNoObject) { EXPECT_EQ(Direct3DCreate8(120), nullptr); }

TEST_F(Direct3D8Test, HeadlessAdapterAndItsModes) {
  ASSERT_EQ(d3d_->GetAdapterCount(), 1u);
  D3DADAPTER_IDENTIFIER8 id{};
  EXPECT_EQ(d3d_->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_NE(id.Description[0], '\0');
  D3DDISPLAYMODE desktop{};
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);
  // Valid mode indices run from 0 to count - 1; the loop visits them all, and count itself is
  // refused below.
  const UINT count = d3d_->GetAdapterModeCount(0);
  ASSERT_GE(count, 4u);
  bool has32 = false, has16 = false;
  for (UINT m = 0; m < count; ++m) {
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d_->EnumAdapterModes(0, m, &mode), D3D_OK);
    EXPECT_GE(mode.Width, 640u);
    EXPECT_GE(mode.Height, 400u);
    // The flags gather over the whole loop, so a single mode of each depth is enough, in whatever
    // order they are listed.
    has32 |= mode.Format == D3DFMT_X8R8G8B8;
    has16 |= mode.Format == D3DFMT_R5G6B5;
  }
  EXPECT_TRUE(has32 && has16);
  D3DDISPLAYMODE mode{};
  EXPECT_EQ(d3d_->EnumAdapterModes(0, count, &mode), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d_->EnumAdapterModes(1, 0, &mode), D3DERR_INVALIDCALL);
  // This method returns a number and not an HRESULT, so an unknown adapter shows as 0 modes.
  EXPECT_EQ(d3d_->GetAdapterModeCount(1), 0u);
}

TEST_F(Direct3D8Test, FormatChecks) {
  const auto hal = D3DDEVTYPE_HAL;
  EXPECT_EQ(d3d_->CheckDeviceType(0, hal, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
  EXPECT_EQ(d3d_->CheckDeviceType(0, hal, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK);
  // The two refusals differ: an unsupported format is a valid question answered with not
  // available, while the reference device type is an invalid call.
  EXPECT_EQ(d3d_->CheckDeviceType(0, hal, D3DFMT_R8G8B8, D3DFMT_R8G8B8, FALSE), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3DERR_INVALIDCALL);
  // Each depth format must pass both questions: whether it exists as a depth surface, and whether
  // it can be paired with the X8R8G8B8 target.
  for (D3DFORMAT depth : {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32}) {
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, hal, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depth), D3D_OK);
    EXPECT_EQ(d3d_->CheckDepthStencilMatch(0, hal, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, depth), D3D_OK);
  }
  // Agrees with the device, which refuses to create a DXT1 texture, so a program that asks first
  // never gets that far.
  for (D3DFORMAT dxt : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5})
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, hal, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, dxt), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d_->CheckDeviceFormat(0, hal, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE, D3DFMT_A1R5G5B5), D3D_OK);
  EXPECT_EQ(d3d_->CheckDeviceFormat(0, hal, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8),
            D3D_OK);
  EXPECT_EQ(d3d_->CheckDeviceMultiSampleType(0, hal, D3DFMT_X8R8G8B8, FALSE, D3DMULTISAMPLE_NONE), D3D_OK);
}

TEST_F(Direct3D8Test, CapsOfATransformAndLightingDevice) {
  D3DCAPS8 caps{};
  ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  // Capabilities are bit masks, so each flag is tested alone and other bits may be set. The
  // numeric limits further down are minimums, so a device that offers more still passes.
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_TLVERTEXSYSTEMMEMORY);  // what the saver tests for hardware processing
  // The macro puts the major version above the minor one, so a plain numeric comparison accepts
  // 1.1 and anything later.
  EXPECT_GE(caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
  EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP);
  EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_ADDSMOOTH);
  EXPECT_GE(caps.MaxTextureBlendStages, 2u);
  EXPECT_GE(caps.MaxSimultaneousTextures, 2u);
  EXPECT_GE(caps.MaxUserClipPlanes, 1u);
  // 96 constants are registers 0 to 95.
  EXPECT_GE(caps.MaxVertexShaderConst, 96u);
  EXPECT_GE(caps.MaxTextureWidth, 1024u);
}

TEST_F(Direct3D8Test, CreateDeviceRefusesBadParameters) {
  // Windowed stays FALSE from the zeroed structure, so these parameters describe a full-screen
  // device.
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 64;
  p.BackBufferHeight = 64;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
  // A marker that is never dereferenced: the failed creation must replace it with null.
  IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
  // The flags must name a kind of vertex processing, and 0 names none.
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &p, &device), D3DERR_INVALIDCALL);  // no processing flag
  EXPECT_EQ(device, nullptr);
  // There is one adapter, number 0, so 1 is out of range even with good parameters.
  EXPECT_EQ(d3d_->CreateDevice(1, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device),
            D3DERR_INVALIDCALL);
  // Changes a copy, so p stays valid for the creation that must succeed. A colour format cannot
  // serve as the depth buffer.
  D3DPRESENT_PARAMETERS bad = p;
  bad.AutoDepthStencilFormat = D3DFMT_X8R8G8B8;
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &bad, &device),
            D3DERR_INVALIDCALL);
  // Full screen, as the saver creates it: the window's size does not matter headless.
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  D3DCAPS8 caps{};
  EXPECT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
  D3DDISPLAYMODE mode{};
  // In full screen the display mode follows the back buffer, so the width is the 64 asked for and
  // not the desktop's.
  device->GetDisplayMode(&mode);
  EXPECT_EQ(mode.Width, 64u);
  EXPECT_EQ(device->Release(), 0u);
}

}  // namespace
