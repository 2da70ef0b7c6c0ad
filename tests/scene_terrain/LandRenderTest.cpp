// Drawing the terrain on the layer's headless device: the calls it makes (from the device's
// trace) and the picture of a small terrain whose middle cells blend two layers.
#include <d3dx8math.h>
#include <gtest/gtest.h>

#include "TerrainDeviceTest.h"

namespace terrain_test {
namespace {

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

std::vector<std::string> Draws(const std::vector<std::string>& lines) {
  std::vector<std::string> draws;
  for (const std::string& line : lines)
    if (line.rfind("DrawPrimitive ", 0) == 0 || line.rfind("SetRenderState 27 ", 0) == 0) draws.push_back(line);
  return draws;
}

// 4 x 4 flat points over 90 x 90 units: columns 0 and 1 of layer 1, 2 and 3 of layer 2.
EldFile TwoLayerGround() {
  EldFile file = NominalGrid(
      4, 4, 90, 90, [](int, int) { return 0.0f; }, [](int c, int) { return c < 2 ? 1 : 2; }, 2);
  file.names = {"red.tga", "green.tga"};
  return file;
}

TEST_F(TerrainDeviceTest, DrawsEachNonEmptyListOnceAndLeavesBlendingOff) {
  TraceDevice();
  LoadBytes(land_.get(), device_, TwoLayerGround().Bytes());
  const size_t start = TraceLength();
  land_->Render(device_);
  const std::vector<std::string> lines = TraceSince(start);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "SetRenderState 7 1");
  EXPECT_EQ(lines[1], "SetRenderState 14 1");
  EXPECT_EQ(lines[2], "SetVertexShader 0x152");
  // Opaque layers 0, 1 and 2 (six triangles each), then the blended lists of layers 1 and 2.
  const std::vector<std::string> want = {"SetRenderState 27 0", "DrawPrimitive 4 0 6", "DrawPrimitive 4 0 6",
                                         "DrawPrimitive 4 0 6", "SetRenderState 27 1", "DrawPrimitive 4 0 6",
                                         "DrawPrimitive 4 0 7", "SetRenderState 27 0"};
  EXPECT_EQ(Draws(lines), want);
  EXPECT_EQ(lines.back(), "SetRenderState 27 0") << "the models that follow draw without blending";
  for (const std::string& line : lines) {
    EXPECT_NE(line.rfind("LightEnable", 0), 0u) << line;
    EXPECT_NE(line.rfind("SetRenderState 139 ", 0), 0u) << "no ambient change: " << line;
    if (line.rfind("SetStreamSource", 0) == 0) {
      EXPECT_EQ(line.substr(line.size() - 3), " 36");
    }
  }
}

TEST_F(TerrainDeviceTest, WithoutNamedLayersDrawsUntextured) {
  TraceDevice();
  LoadBytes(land_.get(), device_, NominalGrid(3, 3, 60, 60, [](int, int) { return 0.0f; }).Bytes());
  const size_t start = TraceLength();
  land_->Render(device_);
  const std::vector<std::string> lines = TraceSince(start);
  EXPECT_EQ(Count(lines, "SetTexture 0 (nil)"), 1u);
  EXPECT_EQ(Count(lines, "DrawPrimitive 4 0 8"), 1u);
  EXPECT_EQ(Draws(lines).size(), 4u) << "one draw and three blending switches";
}

// The editor's markers: light 0 off, every point's ambient colour, the marker (here without a
// model file: nothing to draw) moved to each selected point, light 0 on again.
TEST_F(TerrainDeviceTest, EditorMarkersColourTheSelectedPoints) {
  TraceDevice();
  LoadBytes(land_.get(), device_, NominalGrid(3, 2, 60, 30, [](int c, int) { return float(c); }).Bytes());
  land_->showEditorMarkers = 1;
  land_->selection[0] = {2, 1, 1, 0.5f};
  land_->selection[1] = {0, 0, 1, 0.5f};
  land_->selection[2] = {1, 0, 1, 0.5f};  // beyond selectionCount: not selected
  land_->selectionCount = 2;
  const size_t start = TraceLength();
  land_->Render(device_);
  std::vector<std::string> lines = TraceSince(start);
  const auto off = std::find(lines.begin(), lines.end(), "LightEnable 0 0");
  ASSERT_NE(off, lines.end());
  std::vector<std::string> ambient;
  for (auto line = off; line != lines.end(); ++line)
    if (line->rfind("SetRenderState 139 ", 0) == 0) ambient.push_back(line->substr(19));
  const std::string pink = std::to_string(0xFFFF00FFu), white = std::to_string(0xFFFFFFFFu);
  EXPECT_EQ(ambient, (std::vector<std::string>{pink, white, white, white, white, pink}));
  EXPECT_EQ(lines.back(), "LightEnable 0 1");
  EXPECT_EQ(land_->Point(2, 1).markerColour, 0xFFFF00FFu);
  EXPECT_EQ(land_->Point(1, 0).markerColour, 0xFFFFFFFFu);
  EXPECT_EQ(land_->marker.position.x, land_->Point(2, 1).position.x) << "the marker stays at the last selected point";
  EXPECT_EQ(land_->marker.showAxes, 0);
}

TEST_F(TerrainDeviceTest, NoTerrainDrawsNothing) {
  TraceDevice();
  const size_t start = TraceLength();
  land_->Render(device_);
  const std::vector<std::string> draws = Draws(TraceSince(start));
  EXPECT_EQ(std::count_if(draws.begin(), draws.end(), [](const std::string& l) { return l[0] == 'D'; }), 0);
}

// The layer textures come from archive 453; the picture looks straight down on the ground.
class TerrainPicture : public TerrainDeviceTest {
 protected:
  void SetUp() override {
    TerrainDeviceTest::SetUp();
    if (IsSkipped()) return;
    archive_ = std::make_unique<TestSceneArchive>(std::vector<std::pair<std::string, std::vector<uint8_t>>>{
        {"texture\\Terra\\Black.bmp", SolidTga(8, 8, 0xFF000000)},
        {"texture\\Terra\\red.tga", SolidTga(8, 8, 0xFFFF0000)},
        {"texture\\Terra\\green.tga", SolidTga(8, 8, 0xFF00FF00)}});
  }
  void TearDown() override {
    archive_.reset();
    TerrainDeviceTest::TearDown();
  }

  // The scene's terrain states, without lighting so the vertex colours show as they are.
  void DrawFromAbove() {
    const D3DXVECTOR3 eye(0, 100, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoLH(&projection, 90, 90, 1, 200);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Clear(0xFF0000FF);
    device_->BeginScene();
    land_->Render(device_);
    device_->EndScene();
    device_->SetTexture(0, nullptr);
  }

  std::unique_ptr<TestSceneArchive> archive_;
};

// Pixel columns: x = -45 .. 45 maps onto 0 .. 64; the mixed cells span x = -15 .. 15.
TEST_F(TerrainPicture, MixedCellsBlendTheirLayersAcross) {
  LoadBytes(land_.get(), device_, TwoLayerGround().Bytes());
  land_->LoadLayerTextures();
  for (int i = 0; i < 3; ++i) ASSERT_GE(land_->layers[i].texture.textureId, 0) << i;
  DrawFromAbove();
  DWORD blending = TRUE;
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
  EXPECT_EQ(blending, static_cast<DWORD>(FALSE));
  // Layer 1's share falls linearly from 1 at x = -15 to 0 at x = 15, whatever the diagonal.
  // Pixel centres lie on whole screen coordinates, as in Direct3D.
  auto share = [](int px) { return (15.0 - (-45.0 + px * 90.0 / 64.0)) / 30.0; };
  for (int y : {5, 32, 58}) {
    SCOPED_TRACE(y);
    EXPECT_PIXEL_NEAR(Pixel(8, y), 255, 0, 0, 2);   // layer 1 only
    EXPECT_PIXEL_NEAR(Pixel(56, y), 0, 255, 0, 2);  // layer 2 only
    for (int px : {24, 27, 32, 36, 40}) {
      SCOPED_TRACE(px);
      EXPECT_PIXEL_NEAR(Pixel(px, y), int(255 * share(px) + 0.5), int(255 * (1 - share(px)) + 0.5), 0, 3);
    }
  }
  // Nothing of the clear colour shows through the ground.
  for (int x = 0; x < 64; x += 7) EXPECT_LT(Pixel(x, 20).b, 3) << x;
}

TEST_F(TerrainPicture, MissingImagesLeaveLayersUntextured) {
  EldFile file = TwoLayerGround();
  file.names[1] = "absent.jpg";
  LoadBytes(land_.get(), device_, file.Bytes());
  land_->LoadLayerTextures();
  EXPECT_GE(land_->layers[0].texture.textureId, 0);
  EXPECT_GE(land_->layers[1].texture.textureId, 0);
  EXPECT_EQ(land_->layers[2].texture.textureId, -1);
  DrawFromAbove();
  EXPECT_PIXEL_NEAR(Pixel(56, 32), 255, 255, 255, 2);  // untextured: the white vertex colour
}

}  // namespace
}  // namespace terrain_test
