// The sky box and the sun on the headless device: their textures from a scene archive made
// here, and the calls they make, read from the device's trace.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MathUtils.h"
#include "SceneViews.h"
#include "SkyBox.h"
#include "SkyTestSupport.h"
#include "Sun.h"

namespace {

using sky_test::Bmp;
using sky_test::SceneArchive;
using sky_test::Tga;

// The position in this array is the face index k that Face(k) takes, and the faces' vertices
// follow the same order, so an entry moved here shifts every expectation below that is built from
// k.
const char* const kFaceNames[kSkyFaceCount] = {
    "texture/SkyBox/test_bk.jpg", "texture/SkyBox/test_ft.jpg", "texture/SkyBox/test_rt.jpg",
    "texture/SkyBox/test_lf.jpg", "texture/SkyBox/test_up.jpg", "texture/SkyBox/test_dn.jpg",
};

// Builds the binary list for one sky: the count 1 as a little-endian int32, then the six names.
// The + 1 after strlen copies each name's NUL too, without which the names would run together.
std::vector<uint8_t> SkyList() {
  std::vector<uint8_t> bytes = {1, 0, 0, 0};
  for (const char* name : kFaceNames) bytes.insert(bytes.end(), name, name + std::strlen(name) + 1);
  return bytes;
}

// Load takes the buffer over, so it must come from malloc and is not freed here; handing it the
// vector's own memory would end in a double free.
void LoadList(SkyBox& sky, const std::vector<uint8_t>& bytes) {
  auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size()));
  std::memcpy(copy, bytes.data(), bytes.size());
  sky.Load("Data/SkyBox.esb", copy, static_cast<uint32_t>(bytes.size()));
}

// A picture told apart from the others by its width, a power of two (kept as it is).
std::vector<uint8_t> WidePicture(int width) {
  // With widths of 1 << k, face 0 gets a picture 1 texel wide and face 5 one of 32, so a swapped
  // pair shows up in the width alone.
  return Bmp(width, 2, [](int, int) { return 0x808080u; });
}

class SkyOnDevice : public sky_test::SceneDeviceTest {};

TEST_F(SkyOnDevice, FacePicturesComeFromTheArchiveInFaceOrder) {
  SceneArchive archive;
  // Face 2's picture is missing; the archive's names differ in case and separator from the list.
  for (int k = 0; k < kSkyFaceCount; ++k) {
    if (k == 2) continue;
    std::string name = kFaceNames[k];
    // Turns "texture/SkyBox/test_bk.jpg" into "TEXTURE\SKYBOX\TEST_BK.JPG". The cast to unsigned
    // char is needed because toupper is undefined for negative values other than EOF.
    for (char& c : name) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    archive.Add(name, WidePicture(1 << k));
  }
  archive.Install();

  SkyBox sky;
  sky.CreateVertexBuffer(device_);
  LoadList(sky, SkyList());
  sky.LoadTextures(device_);
  ASSERT_EQ(sky.skyCount, 1);
  for (int k = 0; k < kSkyFaceCount; ++k) {
    SCOPED_TRACE("face " + std::to_string(k));
    const TextureSlot& face = sky.skies[0].Face(k);
    if (k == 2) {
      // A picture that is not found leaves the id at -1 but keeps the name, and the faces after it
      // still load.
      EXPECT_EQ(face.textureId, -1);
      EXPECT_STREQ(face.fileName, kFaceNames[k]);
      continue;
    }
    ASSERT_GE(face.textureId, 0);
    EXPECT_EQ(g_textureManager.GetLevelDesc(face).Width, static_cast<UINT>(1 << k));
    EXPECT_STREQ(face.fileName, kFaceNames[k]);
    // The sky keeps the whole path in fileName and leaves folder empty, unlike the sun, whose
    // textures hold the two apart.
    EXPECT_STREQ(face.folder, "");
  }
}

TEST_F(SkyOnDevice, RenderDrawsSixFacesAroundTheCameraAndRestoresTheView) {
  SceneArchive archive;
  for (int k = 0; k < kSkyFaceCount; ++k)
    if (k != 4) archive.Add(kFaceNames[k], WidePicture(1 << k));
  archive.Install();
  SkyBox sky;
  sky.CreateVertexBuffer(device_);
  LoadList(sky, SkyList());
  sky.LoadTextures(device_);

  D3DXMATRIX view;
  ASSERT_EQ(BuildViewMatrix(&view, D3DXVECTOR3(123.4f, 5.6f, -789.1f), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 1, 0)),
            S_OK);
  // A view matrix normally has 1 here, so a Render that rebuilt the view instead of saving and
  // restoring it would fail the comparison below.
  view._44 = 0.75f;  // whatever the caller had, it gets back
  device_->SetTransform(D3DTS_VIEW, &view);

  size_t mark = TraceMark();
  sky.Render(device_, 0);
  char stream[64];
  // The stride of 36 is nine 4-byte values: position, normal, colour and one pair of texture
  // coordinates, the same layout that vertex shader code 0x152 declares.
  std::snprintf(stream, sizeof stream, "SetStreamSource 0 %p 36",
                static_cast<void*>(g_bufferManager.vertexBuffers[sky.boxBuffer].buffer));
  std::vector<std::string> expected = {"GetTransform 2", "SetTransform 2", "SetVertexShader 0x152", stream};
  for (int k = 0; k < kSkyFaceCount; ++k) {
    // Face 4 has no picture: its stage is emptied, so it draws untextured.
    expected.push_back(SetTextureLine(g_textureManager.GetTexture(sky.skies[0].Face(k))));
    // Primitive type 4 is a triangle list. Each face takes two triangles from its own six
    // vertices, so face 5 starts at vertex 30 and ends at 35, the last of the box.
    expected.push_back("DrawPrimitive 4 " + std::to_string(6 * k) + " 2");
  }
  expected.push_back("SetTransform 2");
  EXPECT_EQ(TraceSince(mark), expected);
  // The expected lines come from the texture manager itself, so this pins down that face 4 really
  // has a null texture. Four opening lines and two for each of faces 0 to 3 put its SetTexture at
  // index 12.
  EXPECT_EQ(SetTextureLine(nullptr), expected[4 + 2 * 4]);

  D3DXMATRIX after;
  device_->GetTransform(D3DTS_VIEW, &after);
  EXPECT_EQ(std::memcmp(&after, &view, sizeof view), 0);

  // Only sky 0 exists.
  mark = TraceMark();
  // With one sky, 1 is the first index past the end and -1 lies before the start. Both must return
  // before the first device call, as even a GetTransform would show in the trace.
  sky.Render(device_, 1);
  sky.Render(device_, -1);
  EXPECT_TRUE(TraceSince(mark).empty());
}

TEST_F(SkyOnDevice, AnEmptyListDrawsNothing) {
  SkyBox sky;
  sky.CreateVertexBuffer(device_);
  LoadList(sky, {0, 0, 0, 0});
  EXPECT_EQ(sky.skyCount, 0);
  const size_t mark = TraceMark();
  sky.Render(device_, 0);
  EXPECT_TRUE(TraceSince(mark).empty());
}

// --- The sun ---------------------------------------------------------------------------------

class SunOnDevice : public sky_test::SceneDeviceTest {
 protected:
  // The scene's sun with its quad, its textures from an archive.
  void MakeSun() {
    // The widths 8, 4 and 2 tell the three pictures apart once they are loaded.
    archive_.Add("Texture\\corona.tga", Tga(8, 1, [](int, int) { return 0xffffffffu; }))
        .Add("Texture\\coronacircle.tga", Tga(4, 1, [](int, int) { return 0xffffffffu; }))
        .Add("Texture\\coronaringa.tga", Tga(2, 1, [](int, int) { return 0xffffffffu; }));
    archive_.Install();
    sun_.CreateVertexBuffer(device_);
    sun_.Load();
    sun_.azimuth = -28;
    sun_.elevation = 25;
    sun_.distance = 100;
    sun_.InitDeviceObjects(device_);
  }
  void TearDown() override {
    // The quad is a device buffer, so it is let go before the base class tears down its part. A
    // test may have done this already, so a second call has to be harmless.
    sun_.InvalidateDeviceObjects();
    SceneDeviceTest::TearDown();
  }

  // Looks along yaw and pitch (degrees) from somewhere, with the scene's projection.
  void Look(float yaw, float pitch) {
    // The eye is well away from the origin, yet looking along the sun's own yaw and pitch must
    // give an angle near 0, which holds only if the sun is placed relative to the camera.
    const D3DXMATRIX view = sky_test::ViewAlong(D3DXVECTOR3(40, 3, -60), yaw, pitch);
    const D3DXMATRIX projection = sky_test::SceneProjection();
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
  }

  // Runs draw inside a scene; the trace lines it wrote.
  template <class Draw>
  std::vector<std::string> Traced(Draw draw) {
    device_->BeginScene();
    // The mark is set after BeginScene and the lines are read before EndScene, so neither call can
    // spoil a check for an empty trace.
    const size_t mark = TraceMark();
    draw();
    std::vector<std::string> lines = TraceSince(mark);
    device_->EndScene();
    return lines;
  }

  SceneArchive archive_;
  Sun sun_;
};

TEST_F(SunOnDevice, TexturesAndQuadAsLoaded) {
  MakeSun();
  // Slots 2 and 3 both come from coronaringa.tga, hence the repeated width of 2.
  const UINT widths[4] = {8, 4, 2, 2};
  const char* const names[4] = {"corona.tga", "coronacircle.tga", "coronaringa.tga", "coronaringa.tga"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_GE(sun_.textures[i].textureId, 0) << i;
    EXPECT_EQ(g_textureManager.GetLevelDesc(sun_.textures[i]).Width, widths[i]) << i;
    EXPECT_STREQ(sun_.textures[i].fileName, names[i]);
    EXPECT_STREQ(sun_.textures[i].folder, "Texture\\");
  }
  EXPECT_NE(sun_.textures[2].textureId, sun_.textures[3].textureId) << "the ring is loaded twice";

  ASSERT_NE(sun_.quadBuffer, nullptr);
  BYTE* bytes = nullptr;
  ASSERT_EQ(sun_.quadBuffer->Lock(0, 0, &bytes, 0), D3D_OK);
  sky_test::ExpectFreshQuad(reinterpret_cast<const ScreenVertex*>(bytes));
  sun_.quadBuffer->Unlock();
}

TEST_F(SunOnDevice, GlowAndFlareDrawsWithTheirTextures) {
  MakeSun();
  Look(-28, 25);  // straight at the sun
  const std::vector<std::string> glow = Traced([&] { sun_.RenderGlow(device_, 1.0f); });
  EXPECT_EQ(Only(glow, "DrawPrimitive"), std::vector<std::string>{"DrawPrimitive 5 0 2"});
  EXPECT_EQ(Only(glow, "SetTexture"), std::vector<std::string>{SetTextureLine(g_textureManager.GetTexture(sun_.textures[0]))});
  EXPECT_NEAR(sun_.angleFromView, 0.0f, 1e-3);

  // The glow's quad: 1.1 viewport heights tall, 0.825 wide, centred, in the glow's colour.
  BYTE* bytes = nullptr;
  // RenderGlow writes its corners into this shared buffer before drawing, so they can be read back
  // afterwards. The flare pass reuses the buffer, so this check has to come before it.
  ASSERT_EQ(sun_.quadBuffer->Lock(0, 0, &bytes, 0), D3D_OK);
  const auto* v = reinterpret_cast<const ScreenVertex*>(bytes);
  const float size = static_cast<float>(kSize);
  EXPECT_NEAR(v[1].x, size * (0.5f - 0.4125f), 1e-2);  // top-left
  // Half of 1.1 is 0.55, so the top edge lies at -0.05 of the frame's height: the glow reaches
  // past the frame above and below.
  EXPECT_NEAR(v[1].y, size * (0.5f - 0.55f), 1e-2);
  EXPECT_NEAR(v[2].x, size * (0.5f + 0.4125f), 1e-2);  // bottom-right
  EXPECT_NEAR(v[2].y, size * (0.5f + 0.55f), 1e-2);
  EXPECT_EQ(v[0].colour, 0xffe6b437u);
  EXPECT_EQ(v[0].z, 0.99f);
  EXPECT_EQ(v[0].rhw, 0.5f);
  sun_.quadBuffer->Unlock();

  const std::vector<std::string> flare = Traced([&] { sun_.RenderGlowAndFlare(device_, 1.0f); });
  EXPECT_EQ(Only(flare, "DrawPrimitive").size(), 7u);
  std::vector<std::string> textures = {SetTextureLine(g_textureManager.GetTexture(sun_.textures[0]))};
  // After the glow come six flare quads, and each sets its texture anew even where an earlier one
  // used the same.
  for (int t : {3, 2, 1, 2, 3, 1}) textures.push_back(SetTextureLine(g_textureManager.GetTexture(sun_.textures[t])));
  EXPECT_EQ(Only(flare, "SetTexture"), textures);
  EXPECT_TRUE(Only(flare, "SetRenderState").empty()) << "the sun sets no render state";
}

TEST_F(SunOnDevice, NothingOutsideTheConeOrWithoutAQuad) {
  MakeSun();
  const struct {
    const char* what;
    float yaw, pitch;
    size_t draws;
  } views[] = {
      {"31 degrees below", -28, 25 - 31, 7},
      {"33 degrees below", -28, 25 - 33, 0},
      {"straight behind", 152, -25, 0},
  };
  // The limit lies between 31 and 33 degrees off the view direction. With a vertical field of 44
  // degrees the sun has left the frame beyond 22, so flares are still drawn for a sun just out of
  // sight.
  for (const auto& view : views) {
    SCOPED_TRACE(view.what);
    Look(view.yaw, view.pitch);
    EXPECT_EQ(Only(Traced([&] { sun_.RenderGlowAndFlare(device_, 1.0f); }), "DrawPrimitive").size(), view.draws);
  }

  // Without its quad (as when its creation failed) the sun draws nothing and asks the device
  // for nothing.
  sun_.InvalidateDeviceObjects();
  // Aims straight at the sun, so only the missing quad can keep it from drawing. It stays outside
  // Traced because its SetTransform calls would be traced as well.
  Look(-28, 25);
  EXPECT_TRUE(Traced([&] {
                sun_.RenderGlow(device_, 1.0f);
                sun_.RenderGlowAndFlare(device_, 1.0f);
              }).empty());
}

}  // namespace
