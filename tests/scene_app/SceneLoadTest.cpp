// Loading the scene on the headless device, seen through the device trace: the steps in their
// order, what each water path loads, and the saver running on with each data file of archive
// 453 taken out in turn.
#include <cmath>

#include "Grass.h"
#include "SceneAppTestSupport.h"
#include "TextureManager.h"

namespace {

using scene_test::SceneAppTest;
using scene_test::SceneArchiveWithout;

constexpr char kReflectionTarget[] = "CreateTexture 512 512 1 0x1 ";
constexpr char kReflectionDepth[] = "CreateDepthStencilSurface 512 512 ";
constexpr char kWaterBuffer[] = "CreateVertexBuffer 2636352 0x8 0x112 1";
constexpr char kShader[] = "CreateVertexShader";
constexpr char kSunQuad[] = "CreateVertexBuffer 112 0x8 0x144 1";
constexpr char kFadeTarget[] = "CreateTexture 1024 1024 1 0x1 ";
constexpr char kFadeDepth[] = "CreateDepthStencilSurface 1024 1024 ";
constexpr char kTreeBuffer[] = "CreateVertexBuffer 1008000 0x0 0x252 1";

// A few frames as the loop runs them; false when one fails.
bool RunFrames(int count) {
  for (int i = 0; i < count; ++i)
    if (FAILED(g_app.FrameStep())) return false;
  return true;
}

TEST_F(SceneAppTest, LoadsInItsFixedOrder) {
  ASSERT_TRUE(StartDevice(true));
  const size_t mark = TraceMark();
  ASSERT_EQ(g_app.LoadScene(g_app.device), 0);
  const std::vector<std::string> load = TraceSince(mark);

  // Reflection target and depth, water buffer, water shader, the grass's shader, the sun, the
  // two tree shaders, the cross-fade's pair, then the ten tree buffers.
  const int target = Find(load, kReflectionTarget), depth = Find(load, kReflectionDepth);
  const int water = Find(load, kWaterBuffer), waterShader = Find(load, kShader);
  const int grassShader = Find(load, kShader, waterShader + 1), sun = Find(load, kSunQuad);
  const int tree = Find(load, kShader, grassShader + 1), treeInverse = Find(load, kShader, tree + 1);
  const int fade = Find(load, kFadeTarget), fadeDepth = Find(load, kFadeDepth), trees = Find(load, kTreeBuffer);
  const int order[] = {target, depth, water, waterShader, grassShader, sun, tree, treeInverse, fade, fadeDepth, trees};
  for (size_t i = 0; i < std::size(order); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    ASSERT_GE(order[i], 0);
    if (i > 0) {
      EXPECT_GT(order[i], order[i - 1]);
    }
  }
  EXPECT_EQ(Count(load, kTreeBuffer), 10);
  EXPECT_EQ(Count(load, kShader), 4);

  EXPECT_NE(g_reflectionTexture, nullptr);
  EXPECT_NE(g_reflectionDepth, nullptr);
  EXPECT_NE(g_waterVertexBuffer, nullptr);
  EXPECT_EQ(g_waterTriangleCount, 27462);
  EXPECT_NE(g_waterShader, 0u);
  EXPECT_NE(g_billboardShader, 0u);
  EXPECT_NE(g_billboardInverseShader, 0u);
  EXPECT_GT(g_billboardCount, 0);
  EXPECT_GE(g_bumpTexture.textureId, 0) << "the bump path loads its texture";
  EXPECT_TRUE(g_app.crossFade.valid);
  EXPECT_EQ(g_app.crossFade.speed, 30.0f);
  EXPECT_EQ(g_app.crossFade.alpha, 0.0f);
  EXPECT_GT(g_app.playlistCount, 0);
  EXPECT_EQ(g_app.playlistPosition, 0);
  EXPECT_TRUE(g_app.sceneMap.followTracks);
  EXPECT_TRUE(std::isfinite(g_app.cameraYaw) && std::isfinite(g_app.cameraPitch));
  EXPECT_GT(g_boatModel.meshCount, 0);
  EXPECT_GT(g_bellModel.meshCount, 0);
  // The boat is 38.4 high and the bell 45, standing where they always stood.
  EXPECT_NEAR(g_boatModel.position.x, -298.714f, 1e-3f);
  EXPECT_NEAR(g_bellModel.position.y, 232.18f, 1e-3f);
  EXPECT_GE(g_grassTexture.textureId, 0);
  for (int i = 0; i < kTreeTypesDrawn; ++i) EXPECT_GE(g_treeTypes[i].vertexBuffer, 0) << "tree type " << i;
  EXPECT_TRUE(RunFrames(3));
}

TEST_F(SceneAppTest, PlainWaterPathLoadsNoBumpTexture) {
  ASSERT_TRUE(StartDevice(false));
  const int before = g_textureManager.count;
  ASSERT_EQ(g_app.LoadScene(g_app.device), 0);
  EXPECT_EQ(g_bumpTexture.textureId, -1);
  EXPECT_NE(g_waterShader, 0u) << "shaders\\Project2.vsh";
  for (int i = before; i < g_textureManager.count; ++i)
    EXPECT_STRNE(g_textureManager.entries[i].name, "wave_bumpDOT3.tga");
  EXPECT_TRUE(RunFrames(3));
}

// Each data file missing in turn: its part of the scene stays empty and the saver runs on.
struct MissingEntry {
  const char* entry;
  void (*check)();
};

void PrintTo(const MissingEntry& e, std::ostream* out) { *out << e.entry; }

const MissingEntry kMissing[] = {
    {"Data/Cam_Tracks.evd",
     [] {
       // No shot at all: the camera holds still.
       EXPECT_EQ(g_app.playlistCount, 0);
     }},
    {"Data/Land.eld", [] { EXPECT_EQ(g_app.land.width, 0); }},
    {"Data/grass.egr",
     [] {
       for (const GrassCell& cell : g_grassCells) EXPECT_TRUE(cell.blades.empty());
     }},
    {"Data/Billboard.ebl", [] { EXPECT_EQ(g_billboardCount, 0); }},
    {"Data/Map.emp", [] { EXPECT_EQ(g_app.sceneMap.instanceCount, 0); }},
    {"Data/SkyBox.esb", [] { EXPECT_EQ(g_app.skyBox.skyCount, 0); }},
    {"shaders/Project.vsh", [] { EXPECT_EQ(g_waterShader, 0u); }},
    {"shaders/BillBoard.vsh", [] { EXPECT_EQ(g_billboardShader, 0u); }},
    {"shaders/BillBoardInverse.vsh", [] { EXPECT_EQ(g_billboardInverseShader, 0u); }},
    {"shaders/grass.vsh", [] { EXPECT_EQ(g_grassShader, 0u); }},
    {"texture/wave_bumpDOT3.tga", [] { EXPECT_EQ(g_bumpTexture.textureId, -1); }},
    {"texture/grass5.tga", [] { EXPECT_EQ(g_grassTexture.textureId, -1); }},
    {"texture/tree03.tga", [] { EXPECT_EQ(g_treeTypes[3].texture.textureId, -1); }},
    {"texture/spheremap2.bmp", [] { EXPECT_EQ(g_sphereMapTexture.textureId, -1); }},
    {"Models/Boat.emd", [] { EXPECT_EQ(g_boatModel.meshCount, 0); }},
    {"Models/kolokol.EMD", [] { EXPECT_EQ(g_bellModel.meshCount, 0); }},
};

class SceneWithoutEntry : public SceneAppTest, public ::testing::WithParamInterface<MissingEntry> {};

TEST_P(SceneWithoutEntry, LeavesItsPartOutAndRunsOn) {
  SceneArchiveWithout archive({GetParam().entry});
  ASSERT_GT(archive.Entries(), 10);
  ASSERT_TRUE(StartScene(true));
  GetParam().check();
  const D3DXVECTOR3 eye = g_app.cameraEye;
  const size_t mark = TraceMark();
  ASSERT_TRUE(RunFrames(5));
  EXPECT_EQ(Count(TraceSince(mark), "Present"), 5);
  if (g_app.playlistCount == 0) {
    EXPECT_EQ(g_app.cameraEye.x, eye.x);
    EXPECT_EQ(g_app.cameraEye.z, eye.z);
  }
}

INSTANTIATE_TEST_SUITE_P(EachDataFile, SceneWithoutEntry, ::testing::ValuesIn(kMissing),
                         [](const ::testing::TestParamInfo<MissingEntry>& info) {
                           std::string name;
                           for (const char* c = info.param.entry; *c != '\0'; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// A water grid that could not be made leaves the water out of every frame; nothing locks it.
TEST_F(SceneAppTest, FramesRunWithoutTheWaterBuffer) {
  ASSERT_TRUE(StartScene(true));
  g_waterVertexBuffer->Release();
  g_waterVertexBuffer = nullptr;
  const size_t mark = TraceMark();
  ASSERT_TRUE(RunFrames(3));
  for (const std::string& line : TraceSince(mark)) EXPECT_NE(line, "DrawPrimitive 4 0 27462");
}

}  // namespace
