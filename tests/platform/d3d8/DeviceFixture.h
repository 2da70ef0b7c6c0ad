// A small headless device for the d3d8 tests: a 64 x 64 back buffer with a depth buffer,
// pixel readback through the back buffer's lock, and quad drawing with pre-transformed
// vertices. Every test ends by checking that nothing is left holding the device.
#pragma once

#include <d3d8.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace d3d8test {

struct TlVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  float u, v;
};
constexpr DWORD kTlFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct Rgba {
  int r, g, b, a;
};

// Present parameters of the fixture's devices: a windowed swap chain with a D24S8 depth buffer
// when `depth`, on a window handle that is no real window (headless drawing).
D3DPRESENT_PARAMETERS WindowedParameters(UINT width, UINT height, D3DFORMAT format, bool depth,
                                         D3DMULTISAMPLE_TYPE multiSample = D3DMULTISAMPLE_NONE);

class DeviceTest : public ::testing::Test {
 protected:
  static constexpr UINT kSize = 64;

  void SetUp() override;
  void TearDown() override;

  // Creates the device with the given back-buffer parameters (called by SetUp with defaults).
  void CreateDevice(UINT width, UINT height, D3DFORMAT format, bool depth,
                    D3DMULTISAMPLE_TYPE multiSample = D3DMULTISAMPLE_NONE);
  void ReleaseDevice();

  // Pixel (x, y) of the back buffer, row 0 at the top.
  Rgba Pixel(int x, int y);
  // Clears the back buffer and draws a pre-transformed quad inside BeginScene / EndScene.
  void DrawQuad(float x1, float y1, float x2, float y2, D3DCOLOR color, float u1 = 0, float v1 = 0, float u2 = 1,
                float v2 = 1);
  void Clear(D3DCOLOR color);
  // A managed texture whose texel (x, y) is texel(x, y), written in the format's own bytes.
  IDirect3DTexture8* MakeTexture(UINT width, UINT height, D3DFORMAT format,
                                 const std::function<void(UINT x, UINT y, uint8_t* texel)>& texel);
  // A one-colour A8R8G8B8 texture.
  IDirect3DTexture8* SolidTexture(D3DCOLOR color);

  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};

// A new empty folder under /tmp (for frame captures).
std::string TempDir();
// Red, green and blue of every pixel of a PNG file, rows from the top; false when unreadable.
bool ReadPngRgb(const std::string& path, std::vector<uint8_t>* rgb, UINT* width, UINT* height);
// Red, green and blue of pixel (x, y) of a PNG file.
bool PngPixel(const std::string& path, int x, int y, int rgb[3]);

// Expects pixel channels within `tolerance` of the wanted colour, naming the caller's line.
#define EXPECT_PIXEL_NEAR(pixel, r_, g_, b_, tolerance)                                                \
  do {                                                                                                 \
    const ::d3d8test::Rgba p_ = (pixel);                                                               \
    EXPECT_NEAR(p_.r, (r_), (tolerance)) << "red";                                                     \
    EXPECT_NEAR(p_.g, (g_), (tolerance)) << "green";                                                   \
    EXPECT_NEAR(p_.b, (b_), (tolerance)) << "blue";                                                    \
  } while (0)

}  // namespace d3d8test
