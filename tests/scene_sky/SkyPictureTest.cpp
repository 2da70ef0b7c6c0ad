// A picture of the sky box with the sun's glow and lens flare, drawn as the scene draws them,
// compared with a reference. Each face's picture has its own colour, a dark corner at its top
// left and as many white dots as its face number plus one, so the faces' order and
// orientation show; the flare pictures are a soft glow, a disc and a ring.
//
// FENMARROW_UPDATE_REFERENCES=1 writes the reference from this run instead of comparing. The
// picture of every run is left in the build folder as tests/scene_sky_picture.png.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MathUtils.h"
#include "PngFiles.h"
#include "SceneViews.h"
#include "SkyBox.h"
#include "SkyTestSupport.h"
#include "Sun.h"

namespace {

using device_test::Picture;
using sky_test::Bmp;
using sky_test::Tga;

constexpr UINT kWidth = 512;
constexpr UINT kHeight = 320;
constexpr int kFacePicture = 64;
constexpr int kFlarePicture = 32;

const uint32_t kFaceColours[kSkyFaceCount] = {0xc83c3c, 0x3caa3c, 0x465ac8, 0xc8be3c, 0x5aaadc, 0x785a3c};

std::vector<uint8_t> FacePicture(int k) {
  return Bmp(kFacePicture, kFacePicture, [k](int x, int y) -> uint32_t {
    if (x + y < 16) return 0x202020;  // the top-left corner
    const int dots = k + 1;
    const int spacing = kFacePicture / (dots + 1);
    for (int d = 1; d <= dots; ++d) {
      const int dx = x - d * spacing, dy = y - kFacePicture / 2;
      if (dx * dx + dy * dy <= 12) return 0xffffff;
    }
    return kFaceColours[k];
  });
}

// Light of the strength `shape` gives at the distance r (0 centre, 1 edge) from the centre, in
// the colour and in the alpha.
template <class Shape>
std::vector<uint8_t> FlarePicture(Shape shape) {
  return Tga(kFlarePicture, kFlarePicture, [shape](int x, int y) -> uint32_t {
    const float half = kFlarePicture / 2.0f;
    const float r = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
    const float a = std::fmin(1.0f, std::fmax(0.0f, shape(r)));
    const uint32_t level = static_cast<uint32_t>(std::lround(a * 255.0f));
    return level << 24 | level << 16 | level << 8 | level;
  });
}

class SkyPicture : public sky_test::SceneDeviceTest {
 protected:
  void SetUp() override {
    SceneDeviceTest::SetUp();
    if (IsSkipped()) return;
    RecreateDevice(kWidth, kHeight);
    std::vector<uint8_t> list = {1, 0, 0, 0};
    for (int k = 0; k < kSkyFaceCount; ++k) {
      const std::string name = "texture/SkyBox/test" + std::to_string(k) + ".bmp";
      archive_.Add(name, FacePicture(k));
      list.insert(list.end(), name.begin(), name.end());
      list.push_back(0);
    }
    archive_.Add("Texture/corona.tga", FlarePicture([](float r) { return (1 - r) * (1 - r); }))
        .Add("Texture/coronacircle.tga", FlarePicture([](float r) { return (0.8f - r) * 10; }))
        .Add("Texture/coronaringa.tga", FlarePicture([](float r) { return 1 - std::fabs(r - 0.75f) * 8; }));
    archive_.Install();

    sky_.CreateVertexBuffer(device_);
    auto* copy = static_cast<uint8_t*>(std::malloc(list.size()));
    std::memcpy(copy, list.data(), list.size());
    sky_.Load("Data/SkyBox.esb", copy, static_cast<uint32_t>(list.size()));
    sky_.LoadTextures(device_);
    sun_.CreateVertexBuffer(device_);
    sun_.Load();
    sun_.azimuth = -28;
    sun_.elevation = 25;
    sun_.distance = 100;
    SetSceneStates();
  }
  void TearDown() override {
    sun_.InvalidateDeviceObjects();
    SceneDeviceTest::TearDown();
  }

  // The scene's resting states and light.
  void SetSceneStates() {
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    for (D3DTEXTURESTAGESTATETYPE filter : {D3DTSS_MINFILTER, D3DTSS_MAGFILTER, D3DTSS_MIPFILTER})
      device_->SetTextureStageState(0, filter, D3DTEXF_LINEAR);
    D3DMATERIAL8 material{};
    material.Diffuse = {0.95f, 0.95f, 0.95f, 1.0f};
    material.Ambient = {0.75f, 0.75f, 0.75f, 1.0f};
    material.Specular = {1, 1, 1, 1};
    material.Power = 200;
    device_->SetMaterial(&material);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {-0.5f, -0.75f, -0.5f};
    light.Diffuse = {0.95f, 0.95f, 0.95f, 0};
    light.Ambient = {0.95f, 0.95f, 0.95f, 0};
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
  }

  // Looking from the origin along direction, then moved to the translation row `moved` (three
  // floats; null keeps the origin) without turning.
  static D3DXMATRIX View(D3DXVECTOR3 direction, D3DXVECTOR3 up, const float* moved) {
    D3DXMATRIX view;
    BuildViewMatrix(&view, D3DXVECTOR3(0, 0, 0), direction, up);
    if (moved != nullptr) {
      view._41 = moved[0];
      view._42 = moved[1];
      view._43 = moved[2];
    }
    return view;
  }

  void SetViewport(DWORD x, DWORD y, DWORD w, DWORD h) {
    const D3DVIEWPORT8 viewport = {x, y, w, h, 0.0f, 1.0f};
    device_->SetViewport(&viewport);
  }

  // The states the previous frame's flare left for the sky and the glow.
  void FlareStates() {
    device_->SetRenderState(D3DRS_AMBIENT, 0xffffffff);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  }

  void SkyStates() {
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  }

  // Tiles of 128 x 128, each looking from the centre at one face with a field of view that
  // holds the whole face: faces 0 to 3 (the sides) in the top row, 4 (top) and 5 (bottom, both
  // with +z up) below. Then the scene's view, at (256, 128) and 256 x 192: sky, glow and flare.
  Picture Draw(float yaw, float pitch, const float* moved = nullptr) {
    const struct {
      D3DXVECTOR3 direction, up;
      DWORD x, y;
    } tiles[kSkyFaceCount] = {
        {{0, 0, 1}, {0, 1, 0}, 0, 0},   {{0, 0, -1}, {0, 1, 0}, 128, 0}, {{-1, 0, 0}, {0, 1, 0}, 256, 0},
        {{1, 0, 0}, {0, 1, 0}, 384, 0}, {{0, 1, 0}, {0, 0, 1}, 0, 128},  {{0, -1, 0}, {0, 0, 1}, 128, 128},
    };
    D3DXMATRIX wide;
    D3DXMatrixIdentity(&wide);
    wide._11 = wide._22 = 0.75f;  // 2 atan(4/3): 1000 units aside at 750 away
    wide._33 = 1.0002f;
    wide._34 = 1.0f;
    wide._43 = -1.0f;
    wide._44 = 0.0f;

    SetViewport(0, 0, kWidth, kHeight);
    device_->BeginScene();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff202030, 1.0f, 0);
    FlareStates();
    SkyStates();
    device_->SetTransform(D3DTS_PROJECTION, &wide);
    for (const auto& tile : tiles) {
      SetViewport(tile.x, tile.y, 128, 128);
      const D3DXMATRIX view = View(tile.direction, tile.up, moved);
      device_->SetTransform(D3DTS_VIEW, &view);
      sky_.Render(device_, 0);
    }

    SetViewport(256, 128, 256, 192);
    const D3DXMATRIX projection = sky_test::SceneProjection();
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    const D3DXMATRIX view = View(sky_test::ViewDirection(yaw, pitch), D3DXVECTOR3(0, 1, 0), moved);
    device_->SetTransform(D3DTS_VIEW, &view);
    sky_.Render(device_, 0);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    sun_.RenderGlow(device_, 1.0f);
    FlareStates();
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    sun_.RenderGlowAndFlare(device_, 1.0f);
    device_->SetRenderState(D3DRS_ZENABLE, TRUE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->EndScene();
    return BackBuffer();
  }

  Picture BackBuffer() {
    Picture picture;
    picture.width = static_cast<int>(kWidth);
    picture.height = static_cast<int>(kHeight);
    IDirect3DSurface8* back = nullptr;
    device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DLOCKED_RECT locked{};
    if (back != nullptr && back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      for (UINT y = 0; y < kHeight; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + y * static_cast<UINT>(locked.Pitch);
        for (UINT x = 0; x < kWidth; ++x) {
          picture.rgb.push_back(row[x * 4 + 2]);
          picture.rgb.push_back(row[x * 4 + 1]);
          picture.rgb.push_back(row[x * 4 + 0]);
        }
      }
      back->UnlockRect();
    }
    if (back != nullptr) back->Release();
    return picture;
  }

  sky_test::SceneArchive archive_;
  SkyBox sky_;
  Sun sun_;
};

TEST_F(SkyPicture, SkyWithSunAndFlareMatchesTheReference) {
  // Looking into the corner of faces 1 and 3, up into face 4, the sun 19 degrees off centre.
  const Picture picture = Draw(-45, 15);
  ASSERT_EQ(picture.rgb.size(), static_cast<size_t>(kWidth * kHeight * 3));
  device_test::WritePng(std::string(FENMARROW_BINARY_DIR) + "/tests/scene_sky_picture.png", picture);

  const std::string reference = std::string(FENMARROW_SOURCE_DIR) + "/tests/scene_sky/reference/sky_sun.png";
  const char* update = std::getenv("FENMARROW_UPDATE_REFERENCES");
  if (update != nullptr && *update == '1') {
    ASSERT_TRUE(device_test::WritePng(reference, picture));
    return;
  }
  Picture expected;
  ASSERT_TRUE(device_test::ReadPng(reference, &expected)) << reference;
  ASSERT_EQ(expected.rgb.size(), picture.rgb.size());
  long total = 0;
  int worst = 0;
  for (size_t i = 0; i < picture.rgb.size(); ++i) {
    const int d = std::abs(static_cast<int>(picture.rgb[i]) - static_cast<int>(expected.rgb[i]));
    total += d;
    worst = std::max(worst, d);
  }
  EXPECT_LT(static_cast<double>(total) / static_cast<double>(picture.rgb.size()), 1.5);
  EXPECT_LT(worst, 48);
}

TEST_F(SkyPicture, MovingTheCameraChangesNothing) {
  const Picture here = Draw(-45, 15);
  const float elsewhere[3] = {900, -300, 700};
  const Picture there = Draw(-45, 15, elsewhere);
  EXPECT_TRUE(here.rgb == there.rgb);
  // Turning it does.
  EXPECT_FALSE(Draw(135, 15).rgb == here.rgb);
}

}  // namespace
