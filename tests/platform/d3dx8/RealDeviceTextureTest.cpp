// Texture creation through the layer's own headless device: the texture manager's two calls
// (an image with its full chain, a render target) end to end. Skipped while the layer cannot
// make a device here.
#include <d3dx8.h>

#include "ImageFiles.h"

#include <gtest/gtest.h>

namespace {

// Runs the D3DX texture calls against a real device and reads the finished textures back through
// the Direct3D 8 interfaces. Each test gets its own Direct3D object and device from SetUp, creates
// textures, inspects levels, formats and locked pixels, and releases what it obtained. TearDown
// then expects the device's reference count to drop to zero, so a reference left on a texture or
// surface can make an otherwise passing test fail.
class RealDeviceTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) {
      GTEST_SKIP() << "no Direct3D object in this build";
    }
    // Zeroed first, so each field not set below is passed as 0.
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    // Headless, the layer's device needs no real window behind the handle.
    pp.hDeviceWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, pp.hDeviceWindow,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device))) {
      // Skipping in SetUp bypasses the test body but not TearDown, which therefore has to cope
      // with a null device.
      GTEST_SKIP() << "the layer cannot create a device here";
    }
  }

  void TearDown() override {
    if (device) {
      // Release returns the count that remains. The device goes before the Direct3D object that
      // created it.
      EXPECT_EQ(0u, device->Release()) << "a texture kept the device alive";
    }
    if (d3d) d3d->Release();
  }

  // Both start as null so that TearDown can tell how far SetUp came.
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
  // 4 x 2, 2 x 1 and 1 x 1.
  EXPECT_EQ(3u, texture->GetLevelCount());
  D3DSURFACE_DESC desc;
  ASSERT_EQ(D3D_OK, texture->GetLevelDesc(1, &desc));
  EXPECT_EQ(2u, desc.Width);
  EXPECT_EQ(1u, desc.Height);
  EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(D3D_OK, texture->LockRect(1, &locked, nullptr, D3DLOCK_READONLY));
  const DWORD* row = static_cast<const DWORD*>(locked.pBits);
  // Each level 1 pixel is the mean of a 2 x 2 block of the ramp: 40 / 4 = 0x0a and 72 / 4 = 0x12.
  // This level has a single row, so the pitch is not needed.
  EXPECT_EQ(0xff00000au, row[0]);
  EXPECT_EQ(0xff000012u, row[1]);
  texture->UnlockRect(1);
  texture->Release();
}

TEST_F(RealDeviceTextureTest, EveryFileKindAndTheSmallerRetryGetAFormatTheDeviceHas) {
  // Neither side is a power of two, so a load without a requested side must grow the image to 8 x
  // 4.
  const d3dx8test::Pixels flat{6, 3, std::vector<uint32_t>(18, 0xff4080c0u)};
  struct Case {
    const char* name;
    d3dx8test::Bytes file;
    // 0 takes the size from the file; any other value is requested for both width and height.
    UINT side;
    D3DFORMAT asked, made, orMade;  // 24-bit files: their own format, or X8R8G8B8 without it
  };
  const Case cases[] = {
      {"jpeg", d3dx8test::MakeJpeg(flat), 0, D3DFMT_UNKNOWN, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8},
      {"bmp 24", d3dx8test::MakeBmp(flat, 24), 0, D3DFMT_UNKNOWN, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8},
      {"tga 24", d3dx8test::MakeTga(flat, 24), 0, D3DFMT_UNKNOWN, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8},
      {"png alpha", d3dx8test::MakePng(flat, true), 0, D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
      {"retry", d3dx8test::MakeJpeg(flat), 128, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_R5G6B5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(device, c.file.data(), static_cast<UINT>(c.file.size()), c.side,
                                                          c.side, 0, 0, c.asked, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                          D3DX_DEFAULT, 0, nullptr, nullptr, &texture));
    D3DSURFACE_DESC desc;
    ASSERT_EQ(D3D_OK, texture->GetLevelDesc(0, &desc));
    // Devices differ in whether they offer 24-bit textures, so either format passes. Where there
    // is no choice, both entries are the same.
    EXPECT_TRUE(desc.Format == c.made || desc.Format == c.orMade) << desc.Format;
    if (desc.Format != D3DFMT_R5G6B5) {  // blue, green, red are the first three bytes in all others
      D3DLOCKED_RECT locked;
      ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
      // Step by the reported pitch, since rows may be padded beyond width times pixel size.
      const BYTE* p = static_cast<const BYTE*>(locked.pBits) + locked.Pitch;  // row 1, pixel 0
      // JPEG is lossy, so a small deviation is allowed. The shared check also covers 24-bit and
      // 32-bit textures because only the first three bytes are read.
      EXPECT_NEAR(0xc0, p[0], 2);
      EXPECT_NEAR(0x80, p[1], 2);
      EXPECT_NEAR(0x40, p[2], 2);
      texture->UnlockRect(0);
    }
    // Without a requested side, 6 x 3 rounds up to 8 x 4.
    EXPECT_EQ(c.side ? c.side : 8u, desc.Width);
    EXPECT_EQ(c.side ? c.side : 4u, desc.Height);
    texture->Release();
  }
}

TEST_F(RealDeviceTextureTest, RenderTargetGivesItsTopLevelSurface) {
  IDirect3DTexture8* target = nullptr;
  // Render targets have to live in the default pool, unlike the managed textures loaded from files
  // above.
  ASSERT_EQ(D3D_OK, D3DXCreateTexture(device, 128, 128, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                      &target));
  IDirect3DSurface8* surface = nullptr;
  // GetSurfaceLevel adds a reference, so the surface needs its own Release besides the one for the
  // texture.
  ASSERT_EQ(D3D_OK, target->GetSurfaceLevel(0, &surface));
  D3DSURFACE_DESC desc;
  ASSERT_EQ(D3D_OK, surface->GetDesc(&desc));
  EXPECT_EQ(128u, desc.Width);
  EXPECT_EQ(DWORD(D3DUSAGE_RENDERTARGET), desc.Usage);
  surface->Release();
  target->Release();
}

}  // namespace
