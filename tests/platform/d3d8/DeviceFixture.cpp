/*
 * Gives each test its own Direct3D object and device, draws simple shapes with them, and reads the
 * results back from the back buffer or from PNG files. The object is created before the device and
 * released after it, and both releases must bring the count to 0, so a test that leaks a reference
 * fails at its end. Drawing and reading work on the current device and need one to exist.
 */
#include "DeviceFixture.h"

#include <png.h>
#include <stdlib.h>

#include <cstring>

namespace d3d8test {

// A fatal failure here or in CreateDevice makes googletest skip the test body but still run
// TearDown, so the release code has to accept null pointers.
void DeviceTest::SetUp() {
  d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d_, nullptr);
  CreateDevice(kSize, kSize, D3DFMT_X8R8G8B8, true);
}

D3DPRESENT_PARAMETERS WindowedParameters(UINT width, UINT height, D3DFORMAT format, bool depth,
                                         D3DMULTISAMPLE_TYPE multiSample) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.BackBufferFormat = format;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = depth ? TRUE : FALSE;
  p.AutoDepthStencilFormat = D3DFMT_D24S8;
  p.MultiSampleType = multiSample;
  p.hDeviceWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
  return p;
}

// Overwrites device_ without releasing what it held, so a test that wants another device calls
// ReleaseDevice first.
void DeviceTest::CreateDevice(UINT width, UINT height, D3DFORMAT format, bool depth, D3DMULTISAMPLE_TYPE multiSample) {
  D3DPRESENT_PARAMETERS p = WindowedParameters(width, height, format, depth, multiSample);
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, p.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device_),
            D3D_OK);
}

// Clearing the pointer makes a second call harmless, so a test may release the device early and
// leave the rest to TearDown.
void DeviceTest::ReleaseDevice() {
  if (device_ != nullptr) {
    EXPECT_EQ(device_->Release(), 0u) << "something still holds the device";
  }
  device_ = nullptr;
}

void DeviceTest::TearDown() {
  // The device goes first because it holds a reference to its Direct3D object, whose count could
  // not reach 0 before that.
  ReleaseDevice();
  if (d3d_ != nullptr) {
    EXPECT_EQ(d3d_->Release(), 0u);
  }
  d3d_ = nullptr;
}

Rgba DeviceTest::Pixel(int x, int y) {
  IDirect3DSurface8* back = nullptr;
  EXPECT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DLOCKED_RECT locked{};
  // Stays at -1, which no colour byte can give, when the buffer cannot be fetched or locked.
  Rgba result{-1, -1, -1, -1};
  if (back != nullptr && back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    // Rows are Pitch bytes apart, which may be more than the width needs. The 4 bytes per pixel
    // fit 32-bit back buffers only.
    const uint8_t* p = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4;
    // Memory order is blue, green, red, alpha, so the indices are swapped to fill r, g, b, a.
    result = {p[2], p[1], p[0], p[3]};
    back->UnlockRect();
  }
  if (back != nullptr) back->Release();
  return result;
}

void DeviceTest::Clear(D3DCOLOR color) {
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0), D3D_OK);
}

void DeviceTest::DrawQuad(float x1, float y1, float x2, float y2, D3DCOLOR color, float u1, float v1, float u2,
                          float v2) {
  // Corners go top left, top right, bottom left, bottom right, as a two-triangle strip needs.
  // Depth 0.5 passes the default less-or-equal test against a buffer cleared to 1.0.
  const TlVertex quad[4] = {{x1, y1, 0.5f, 1.0f, color, u1, v1},
                            {x2, y1, 0.5f, 1.0f, color, u2, v1},
                            {x1, y2, 0.5f, 1.0f, color, u1, v2},
                            {x2, y2, 0.5f, 1.0f, color, u2, v2}};
  EXPECT_EQ(device_->SetVertexShader(kTlFvf), D3D_OK);
  // The quad has a scene of its own, so the caller must not have one open.
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TlVertex)), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
}

IDirect3DTexture8* DeviceTest::MakeTexture(UINT width, UINT height, D3DFORMAT format,
                                           const std::function<void(UINT, UINT, uint8_t*)>& texel) {
  IDirect3DTexture8* t = nullptr;
  EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
  if (t == nullptr) return nullptr;
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
  D3DSURFACE_DESC desc{};
  t->GetLevelDesc(0, &desc);
  // Works out the texel size from the level's byte size: 4 by 4 in A8R8G8B8 is 64 bytes for 16
  // texels, so 4.
  const UINT bpp = desc.Size / (width * height);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x) texel(x, y, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * bpp);
  EXPECT_EQ(t->UnlockRect(0), D3D_OK);
  return t;
}

IDirect3DTexture8* DeviceTest::SolidTexture(D3DCOLOR color) {
  return MakeTexture(4, 4, D3DFMT_A8R8G8B8, [color](UINT, UINT, uint8_t* p) { std::memcpy(p, &color, 4); });
}

std::string TempDir() {
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char pattern[] = "/tmp/d3d8testXXXXXX";
  const char* dir = mkdtemp(pattern);
  return dir != nullptr ? dir : "/tmp";
}

bool ReadPngRgb(const std::string& path, std::vector<uint8_t>* rgb, UINT* width, UINT* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  // The size depends on the format chosen just above: 3 bytes per pixel, so 64 by 64 takes 12288
  // bytes.
  rgb->assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) return false;
  *width = image.width;
  *height = image.height;
  return true;
}

bool PngPixel(const std::string& path, int x, int y, int rgb[3]) {
  std::vector<uint8_t> pixels;
  UINT w = 0, h = 0;
  // Negative coordinates are ruled out before the casts, which would turn them into huge unsigned
  // numbers. On false, rgb is left untouched.
  if (!ReadPngRgb(path, &pixels, &w, &h) || x < 0 || y < 0 || static_cast<UINT>(x) >= w || static_cast<UINT>(y) >= h)
    return false;
  // Rows are packed without padding: in a 64-wide image, pixel (2, 1) starts at (64 + 2) * 3 =
  // 198.
  const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 3;
  for (int i = 0; i < 3; ++i) rgb[i] = p[i];
  return true;
}

}  // namespace d3d8test
