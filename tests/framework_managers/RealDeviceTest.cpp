// The managers and helpers on the layer's own headless device: a real image and a broken one
// through the texture table, a quad from the buffer table drawn and read back, and frustum
// planes from the device's transforms. Skipped when this build has no Direct3D object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BufferManager.h"
#include "DeviceFixture.h"
#include "MathUtils.h"
#include "TextureManager.h"

namespace {

// Shared by the tests through a plain global, because the message box hook has no context
// argument; SetUp empties it.
std::vector<std::string> g_boxes;

int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text);
  return IDOK;
}

// Leaves the real cursor alone during a test run.
HCURSOR KeepCursor(HCURSOR) { return nullptr; }

// A 24-bit bottom-up BMP of width x height pixels of one colour (0xRRGGBB).
std::vector<BYTE> SolidBmp(int width, int height, DWORD rgb) {
  // BMP rows are padded to a multiple of 4 bytes: width 4 needs 12 and stays 12, width 1 needs 3
  // and becomes 4.
  const int rowBytes = (width * 3 + 3) & ~3;
  const int size = 54 + rowBytes * height;
  std::vector<BYTE> file(static_cast<size_t>(size), 0);
  // BMP fields are little-endian, so the lowest byte is written first, whatever the host's order.
  auto put32 = [&](int at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[static_cast<size_t>(at + i)] = static_cast<BYTE>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(size));
  // The pixels start after the 14-byte file header and the 40-byte info header. Fields not set
  // here stay 0, which also means no compression.
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  file[26] = 1;   // planes
  file[28] = 24;  // bits per pixel
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      BYTE* p = &file[static_cast<size_t>(54 + y * rowBytes + x * 3)];
      // Pixels are stored blue, green, red: 0x2040c0 becomes c0, 40, 20.
      p[0] = static_cast<BYTE>(rgb);
      p[1] = static_cast<BYTE>(rgb >> 8);
      p[2] = static_cast<BYTE>(rgb >> 16);
    }
  }
  return file;
}

class ManagersOnDeviceTest : public d3d8test::DeviceTest {
 protected:
  void SetUp() override {
    // Probed before the base SetUp, which needs a working device. The skip returns from SetUp at
    // once, yet googletest still calls TearDown, so that has to cope with managers that were never
    // initialised.
    IDirect3D8* probe = Direct3DCreate8(D3D_SDK_VERSION);
    if (probe == nullptr) GTEST_SKIP() << "no Direct3D object in this build";
    probe->Release();
    DeviceTest::SetUp();
    g_boxes.clear();
    textures->services.messageBox = &RecordBox;
    textures->services.setCursor = &KeepCursor;
  }
  void TearDown() override {
    // The managers' resources are released before the base class tears down the device that made
    // them.
    textures->ReleaseAll();
    for (int i = 0; i < buffers->vbCount; ++i)
      if (buffers->vertexBuffers[i].buffer != nullptr) buffers->vertexBuffers[i].buffer->Release();
    DeviceTest::TearDown();
  }

  std::unique_ptr<TextureManager> textures = std::make_unique<TextureManager>();
  std::unique_ptr<BufferManager> buffers = std::make_unique<BufferManager>();
};

TEST_F(ManagersOnDeviceTest, ImagesLoadAndBrokenOnesWarn) {
  textures->Init(d3d_, device_, D3DFMT_X8R8G8B8, nullptr);
  EXPECT_EQ(textures->compressionSupported, 0) << "the layer offers no DXT";
  EXPECT_GT(textures->maxTextureWidth, 0);

  const std::vector<BYTE> image = SolidBmp(4, 2, 0x2040c0);
  const TextureSlot good = textures->LoadFromMemory(image.data(), static_cast<UINT>(image.size()), "sky.bmp", "Texture\\", 0);
  ASSERT_EQ(good.textureId, 0);
  EXPECT_EQ(textures->entries[0].loaded, 1);
  EXPECT_EQ(textures->GetLevelDesc(good).Width, 4u);
  EXPECT_EQ(textures->GetLevelDesc(good).Height, 2u);

  const BYTE junk[16] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  const TextureSlot bad = textures->LoadFromMemory(junk, sizeof junk, "rock.jpg", "Texture\\", 0);
  // A broken image still uses up an entry, so the ids go on counting.
  EXPECT_EQ(bad.textureId, 1);
  EXPECT_EQ(textures->entries[1].loaded, 0);
  // Exactly one box: the good image caused none.
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Texture rock.jpg not loaded. There why some objects will be white color."});

  textures->SetTexture(0, good);
  IDirect3DBaseTexture8* bound = nullptr;
  ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, textures->GetTexture(good));
  // GetTexture on the device adds a reference, which has to be given back.
  if (bound != nullptr) bound->Release();
  // A default slot unbinds the stage, so the device doesn't keep the texture when TearDown
  // releases it.
  textures->SetTexture(0, TextureSlot{});
}

TEST_F(ManagersOnDeviceTest, ScreenQuadFromTheBufferTableCoversTheViewport) {
  buffers->Init(device_, nullptr);
  EXPECT_EQ(buffers->viewport.Width, kSize);
  BufferId quad = kNoBuffer;
  buffers->CreateVertexBuffer(&quad, kScreenVertexFvf, 4);
  auto* v = static_cast<ScreenVertex*>(buffers->LockVertexBuffer(quad));
  ASSERT_NE(v, nullptr);
  // The creator supplies z and rhw; the fill further down sets the rest.
  for (int i = 0; i < 4; ++i) v[i] = ScreenVertex(D3DXVECTOR3(0, 0, 0.5f), 1.0f, 0, 0, 0);
  ASSERT_EQ(buffers->UnlockVertexBuffer(quad), D3D_OK);

  // The left half in green: pixels of the right half keep the clear colour.
  buffers->FillScreenQuad(quad, 0, 0, 0.5f, 1, 0xff00ff00, 0, 0, 1, 1);
  Clear(0xff000000);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Keeps both triangles of the strip, whichever way they wind.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // With no texture bound, the vertex colour alone decides the pixel.
  device_->SetTexture(0, nullptr);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  buffers->BindVertexBuffer(0, quad);
  // Four strip vertices make two triangles.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  device_->EndScene();
  // Unbinds the buffer before TearDown releases it.
  device_->SetStreamSource(0, nullptr, 0);

  // Columns 31 and 33 lie close to the quad's right edge on either side, so an edge a few pixels
  // off would be noticed.
  EXPECT_PIXEL_NEAR(Pixel(5, 5), 0, 255, 0, 2);
  EXPECT_PIXEL_NEAR(Pixel(31, 60), 0, 255, 0, 2);
  EXPECT_PIXEL_NEAR(Pixel(33, 5), 0, 0, 0, 2);
  EXPECT_PIXEL_NEAR(Pixel(60, 60), 0, 0, 0, 2);
}

TEST_F(ManagersOnDeviceTest, FrustumFromTheDeviceTransforms) {
  D3DXMATRIX view;
  ASSERT_EQ(BuildViewMatrix(&view, D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0)), S_OK);
  const float q = 100.0f / 99.0f;
  const D3DXMATRIX projection(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -q, 0);
  device_->SetTransform(D3DTS_VIEW, &view);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  ExtractFrustumPlanes(device_, g_frustumPlanes);
  D3DXVECTOR3 atOrigin[8], behind[8];
  // The camera stands at z = -10, so the box round the origin is at depth 9 to 11. Moved by -20 it
  // lies at depth -11 to -9, behind the camera.
  for (int i = 0; i < 8; ++i) {
    atOrigin[i] = D3DXVECTOR3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    behind[i] = Vec3Add(atOrigin[i], D3DXVECTOR3(0, 0, -20));
  }
  EXPECT_TRUE(IsBoxInFrustum(atOrigin, g_frustumPlanes));
  EXPECT_FALSE(IsBoxInFrustum(behind, g_frustumPlanes));
}

}  // namespace
