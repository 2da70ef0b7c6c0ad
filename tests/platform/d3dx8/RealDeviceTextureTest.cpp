// Texture creation through the layer's own headless device: the texture manager's two calls
// (an image with its full chain, a render target) end to end. Skipped while the layer cannot
// make a device here.
#include <d3dx8.h>

#include "ImageFiles.h"

#include <gtest/gtest.h>

namespace {

class RealDeviceTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) {
      GTEST_SKIP() << "no Direct3D object in this build";
    }
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                 &device))) {
      GTEST_SKIP() << "the layer cannot create a device without a window here";
    }
  }

  void TearDown() override {
    if (device) {
      EXPECT_EQ(0u, device->Release()) << "a texture kept the device alive";
    }
    if (d3d) d3d->Release();
  }

  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
};

TEST_F(RealDeviceTextureTest, ImageWithFullChainReadsBackBoxFiltered) {
  const d3dx8test::Pixels ramp{4, 2, {0xff000000u, 0xff000004u, 0xff000008u, 0xff00000cu,  //
                                      0xff000010u, 0xff000014u, 0xff000018u, 0xff00001cu}};
  const d3dx8test::Bytes file = d3dx8test::MakeTga(ramp, 32);
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<UINT>(file.size()), 0, 0, 0,
                                                        0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                        0, nullptr, nullptr, &texture));
  EXPECT_EQ(3u, texture->GetLevelCount());
  D3DSURFACE_DESC desc;
  ASSERT_EQ(D3D_OK, texture->GetLevelDesc(1, &desc));
  EXPECT_EQ(2u, desc.Width);
  EXPECT_EQ(1u, desc.Height);
  EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(D3D_OK, texture->LockRect(1, &locked, nullptr, D3DLOCK_READONLY));
  const DWORD* row = static_cast<const DWORD*>(locked.pBits);
  EXPECT_EQ(0xff00000au, row[0]);
  EXPECT_EQ(0xff000012u, row[1]);
  texture->UnlockRect(1);
  texture->Release();
}

TEST_F(RealDeviceTextureTest, RenderTargetGivesItsTopLevelSurface) {
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(D3D_OK, D3DXCreateTexture(device, 128, 128, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                      &target));
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(D3D_OK, target->GetSurfaceLevel(0, &surface));
  D3DSURFACE_DESC desc;
  ASSERT_EQ(D3D_OK, surface->GetDesc(&desc));
  EXPECT_EQ(128u, desc.Width);
  EXPECT_EQ(DWORD(D3DUSAGE_RENDERTARGET), desc.Usage);
  surface->Release();
  target->Release();
}

}  // namespace
