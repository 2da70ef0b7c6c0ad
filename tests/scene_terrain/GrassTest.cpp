// The grass: counts from "Data/grass.egr", tufts scattered reproducibly for a seed, their
// geometry and cell boxes, the shader from archive 453, and which cells draw for a view.
#include <d3dx8math.h>
#include <gtest/gtest.h>

#include <cmath>

#include "MathUtils.h"
#include "TerrainDeviceTest.h"

namespace terrain_test {
namespace {

// W x H points over extent x extent units, flat at `height`.
std::unique_ptr<Land> FlatGrid(int width, int height, float extent, float ground) {
  auto land = std::make_unique<Land>();
  const std::vector<uint8_t> bytes =
      NominalGrid(width, height, extent, extent, [=](int, int) { return ground; }).Bytes();
  // A grid that fails to load is reported here, but the land is still returned, so the calling
  // test runs on and may fail again further down.
  EXPECT_TRUE(land->LoadGrid(bytes.data(), bytes.size()));
  return land;
}

// Counts in the file's order: columns outer, rows inner.
std::vector<int32_t> FileOrder(int width, int height, const std::function<int32_t(int c, int r)>& count) {
  // The value of (c, r) ends up at index c * height + r, while g_grassPoints is indexed r * width
  // + c. With 3 x 4 points, (1, 2) is number 6 in the file and number 7 in g_grassPoints.
  std::vector<int32_t> values;
  for (int c = 0; c < width; ++c)
    for (int r = 0; r < height; ++r) values.push_back(count(c, r));
  return values;
}

TEST(GrassCounts, ReadColumnsOuterAndClamped) {
  auto land = FlatGrid(3, 4, 60, 2);
  // The values tell the axes apart: (1, 2) holds 11 and (2, 1) holds 20, so swapped loops in the
  // loader would show. The two ends of the range are here too: (0, 0) gives -1 and (2, 3) gives
  // 5000.
  const std::vector<int32_t> values =
      FileOrder(3, 4, [](int c, int r) { return c == 2 && r == 3 ? 5000 : 10 * c + r - 1; });
  const std::vector<uint8_t> bytes = Int32Bytes(values);
  LoadGrassCounts(*land, nullptr, MallocCopy(bytes), static_cast<uint32_t>(bytes.size()));
  ASSERT_EQ(g_grassPoints.size(), 12u);
  EXPECT_EQ(g_grassPoints[0].bladeCount, 0) << "-1 clamped to 0";
  EXPECT_EQ(g_grassPoints[1 * 3 + 0].bladeCount, 0);   // (0, 1)
  EXPECT_EQ(g_grassPoints[2 * 3 + 1].bladeCount, 11);  // (1, 2)
  EXPECT_EQ(g_grassPoints[1 * 3 + 2].bladeCount, 20);  // (2, 1)
  EXPECT_EQ(g_grassPoints[3 * 3 + 2].bladeCount, kMaxBladesPerPoint);
  // Each point also takes its position from the land, so a wrong index would show in x and z even
  // where two counts happen to be equal.
  EXPECT_EQ(g_grassPoints[2 * 3 + 1].position.x, land->Point(1, 2).position.x);
  EXPECT_EQ(g_grassPoints[2 * 3 + 1].position.z, land->Point(1, 2).position.z);
  EXPECT_EQ(g_grassPoints[2 * 3 + 1].position.y, 2.0f);
  // The points are global, so they are emptied for the tests that follow.
  g_grassPoints.clear();
}

TEST(GrassCounts, MissingOrShortFilesGiveNoGrass) {
  auto land = FlatGrid(3, 3, 60, 2);
  // Nine points need 36 bytes. This buffer has 32, a whole number of counts but one too few; the
  // next has 35, so only its last count is incomplete.
  const std::vector<uint8_t> short_ = Int32Bytes(std::vector<int32_t>(8, 4));
  const std::vector<uint8_t> odd = [] {
    std::vector<uint8_t> b = Int32Bytes(std::vector<int32_t>(9, 4));
    b.pop_back();
    return b;
  }();
  struct Case {
    const char* what;
    const std::vector<uint8_t>* bytes;
    const char* path;
  };
  const Case cases[] = {{"no buffer and no path", nullptr, nullptr},
                        {"a path that does not open", nullptr, "/nonexistent-folder/grass.egr"},
                        {"eight counts for nine points", &short_, nullptr},
                        {"a count cut short", &odd, nullptr}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Two stale points with seven blades each go in first. A loader that returned early without
    // resetting the list would leave them behind and fail the size check below.
    g_grassPoints.assign(2, GrassPoint{{}, 7});
    uint8_t* buffer = test.bytes ? MallocCopy(*test.bytes) : nullptr;
    LoadGrassCounts(*land, test.path, buffer, test.bytes ? static_cast<uint32_t>(test.bytes->size()) : 0);
    ASSERT_EQ(g_grassPoints.size(), 9u);
    // A short file counts for nothing at all: the eight complete counts of 4 in it are not kept
    // either.
    for (const GrassPoint& p : g_grassPoints) EXPECT_EQ(p.bladeCount, 0);
    EXPECT_EQ(g_grassPoints[4].position.y, 2.0f) << "the positions are there all the same";
  }
  g_grassPoints.clear();
}

// Quad 0 keeps the template's x, quad 1 turns it into -z; heights scale by 2.25 s; all in
// buffer space, four times the world.
TEST(GrassTufts, TwoCrossedQuadsAtTheFoot) {
  // In buffer space this foot is (40, 8, -12), the offsets used in the checks below. With s =
  // 1.875 the template's heights grow by 2.25 x 1.875 = 4.21875 and its widths by 1.875 alone.
  const D3DXVECTOR3 foot(10, 2, -3);
  const float s = 1.875f;
  GrassVertex v[kGrassVerticesPerTuft];
  WriteGrassTuft(foot, s, v);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const GrassVertex& t = g_grassBladeTemplate[k];
    EXPECT_NEAR(v[k].x, s * t.x + 40, 1e-4);
    EXPECT_NEAR(v[k].y, 2.25f * s * t.y + 8, 1e-4);
    EXPECT_NEAR(v[k].z, -12, 1e-4);
    EXPECT_NEAR(v[6 + k].x, 40, 1e-4);
    EXPECT_NEAR(v[6 + k].y, 2.25f * s * t.y + 8, 1e-4);
    EXPECT_NEAR(v[6 + k].z, -s * t.x - 12, 1e-4);
    EXPECT_EQ(v[k].u, t.u);
    EXPECT_EQ(v[6 + k].v, t.v);
  }
  // Each quad is two triangles, the first with two feet and a tip, the second with one foot and
  // two tips. The second quad repeats the pattern six vertices later.
  for (int k : {0, 1, 3, 6, 7, 9}) EXPECT_EQ(v[k].v, 1.0f) << "feet, which never sway";
  for (int k : {2, 4, 5, 8, 10, 11}) EXPECT_EQ(v[k].v, 0.01f) << "tips";
}

// 5 x 5 points over 400 x 400 units at height 5: tufts lie up to 75 units from their point.
class GrassOnDevice : public TerrainDeviceTest {
 protected:
  void SetUp() override {
    TerrainDeviceTest::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the code
    // below would run on without a device.
    if (IsSkipped()) return;
    UseArchive({{"shaders\\grass.vsh", ReadSourceFile("media/archive453/shaders/grass.vsh")}});
    LoadBytes(&g_app.land, device_, NominalGrid(5, 5, 400, 400, [](int, int) { return 5.0f; }).Bytes());
    ASSERT_EQ(g_app.land.width, 5);
  }
  void TearDown() override {
    archive_.reset();
    TerrainDeviceTest::TearDown();
  }

  // One archive at a time: the old one gives the program's table back when it goes.
  void UseArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    // The reset has to come first. make_unique builds the new archive before the assignment
    // destroys the old one, so the old destructor would otherwise run last and undo the new
    // installation.
    archive_.reset();
    archive_ = std::make_unique<TestSceneArchive>(entries);
  }

  void Counts(const std::function<int32_t(int c, int r)>& count) {
    const std::vector<uint8_t> bytes = Int32Bytes(FileOrder(5, 5, count));
    LoadGrassCounts(g_app.land, "Data/grass.egr", MallocCopy(bytes), static_cast<uint32_t>(bytes.size()));
  }

  // Both lists run parallel to g_grassCells: the feet of each cell, and the vertices read back
  // from its buffer.
  struct Snapshot {
    std::vector<std::vector<D3DXVECTOR3>> blades;
    std::vector<std::vector<GrassVertex>> vertices;
  };
  Snapshot Take() const {
    Snapshot s;
    for (const GrassCell& cell : g_grassCells) {
      s.blades.push_back(cell.blades);
      // The vertices start as zeros and stay so if the cell has no buffer or the lock fails; an
      // empty cell gives an empty list.
      std::vector<GrassVertex> v(cell.blades.size() * kGrassVerticesPerTuft);
      BYTE* data = nullptr;
      if (cell.buffer != nullptr && cell.buffer->Lock(0, 0, &data, D3DLOCK_READONLY) == D3D_OK) {
        std::memcpy(v.data(), data, v.size() * sizeof(GrassVertex));
        cell.buffer->Unlock();
      }
      s.vertices.push_back(v);
    }
    return s;
  }

  // The view from `eye` towards `at` through an orthographic window of w x h units; refreshes
  // the frustum planes as the frame update does.
  void View(D3DXVECTOR3 eye, D3DXVECTOR3 at, float w, float h) {
    // Looking straight down, the usual +y up vector would be parallel to the line of sight and the
    // look-at matrix would have no sideways axis, so +z serves as up there.
    const D3DXVECTOR3 up =
        std::fabs(at.x - eye.x) + std::fabs(at.z - eye.z) < 1e-3f ? D3DXVECTOR3(0, 0, 1) : D3DXVECTOR3(0, 1, 0);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoLH(&projection, w, h, 1, 5000);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    // The planes are worked out from the device, so both transforms have to be set before this
    // call.
    ExtractFrustumPlanes(device_, g_frustumPlanes);
  }

  std::vector<std::string> DrawsOfRenderGrass() {
    // Only calls made after this mark are searched, so draws from earlier renders in the same test
    // are not counted.
    const size_t start = TraceLength();
    g_app.RenderGrass(device_);
    std::vector<std::string> draws;
    for (const std::string& line : TraceSince(start))
      if (line.rfind("DrawPrimitive", 0) == 0) draws.push_back(line);
    return draws;
  }

  std::unique_ptr<TestSceneArchive> archive_;
};

TEST_F(GrassOnDevice, PlacementRepeatsForASeed) {
  // The 25 points add up to 6 + 8 + 6 + 8 + 6 = 34 tufts, row by row. The nine inner ones hold 14
  // of them; they lie at least 100 units from the edge and a tuft strays at most 75.
  Counts([](int c, int r) { return (c + 2 * r) % 4; });
  srand(1234);
  g_app.BuildGrass(device_);
  const Snapshot first = Take();
  // The placement draws from rand(), so the same seed has to be set again right before the second
  // build.
  srand(1234);
  g_app.BuildGrass(device_);
  const Snapshot again = Take();
  ASSERT_EQ(first.blades.size(), 16u);
  size_t blades = 0;
  for (size_t i = 0; i < 16; ++i) {
    ASSERT_EQ(first.blades[i].size(), again.blades[i].size()) << i;
    blades += first.blades[i].size();
    EXPECT_TRUE(first.blades[i] == again.blades[i]) << i;
    EXPECT_TRUE(std::equal(
        first.vertices[i].begin(), first.vertices[i].end(), again.vertices[i].begin(), again.vertices[i].end(),
        [](const GrassVertex& a, const GrassVertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }))
        << i;
  }
  EXPECT_GE(blades, 14u) << "the 14 of the inner points stay on the terrain";
  EXPECT_LT(blades, 34u) << "34 counted; those carried beyond the terrain are dropped";
  // Height is left out because the ground is flat and would be the same for any seed.
  auto feet = [](const Snapshot& s) {
    std::vector<float> all;
    for (const auto& cell : s.blades)
      for (const D3DXVECTOR3& foot : cell) all.insert(all.end(), {foot.x, foot.z});
    return all;
  };
  srand(99);
  g_app.BuildGrass(device_);
  EXPECT_NE(feet(Take()), feet(first)) << "another seed, another meadow";
}

TEST_F(GrassOnDevice, TuftsStandOnTheGroundInsideTheirCells) {
  Counts([](int, int) { return 6; });
  srand(7);
  g_app.BuildGrass(device_);
  ASSERT_EQ(g_grassCells.size(), 16u);
  size_t blades = 0;
  for (size_t i = 0; i < g_grassCells.size(); ++i) {
    const GrassCell& cell = g_grassCells[i];
    // Cells are numbered with x outer and z inner, four to a column. Cell 6 has i / 4 = 1 and i %
    // 4 = 2, so it starts at x = -100, z = 0.
    const float x0 = -200 + 100.0f * float(i / 4), z0 = -200 + 100.0f * float(i % 4);
    for (const D3DXVECTOR3& foot : cell.blades) {
      EXPECT_EQ(foot.y, 5.075f);
      EXPECT_TRUE(x0 < foot.x && foot.x < x0 + 100 && z0 < foot.z && foot.z < z0 + 100) << "cell " << i;
      const float gx = std::round(foot.x / 100) * 100, gz = std::round(foot.z / 100) * 100;
      EXPECT_LE(std::hypot(foot.x - gx, foot.z - gz), 75.001f) << "within 0.75 cellZ of a grid point";
    }
    blades += cell.blades.size();
    EXPECT_EQ(cell.buffer != nullptr, !cell.blades.empty());
    if (cell.blades.empty()) continue;
    // The box holds y = 0 and every vertex with room for the sway.
    EXPECT_LE(cell.boxMin.y, 0.0f);
    std::vector<GrassVertex> v = Take().vertices[i];
    for (const GrassVertex& vertex : v) {
      // Vertices are stored at four times world size and the box is in world units, hence the
      // factor 0.25.
      EXPECT_GE(cell.boxMax.y, vertex.y * 0.25f + kGrassSwayMargin);
      EXPECT_LE(cell.boxMin.x, vertex.x * 0.25f - kGrassSwayMargin);
      EXPECT_GE(cell.boxMax.z, vertex.z * 0.25f + kGrassSwayMargin);
    }
    EXPECT_GT(cell.boxMax.y, 5 + 29.5f) << "the tips of the tufts, not just their feet";
  }
  EXPECT_LT(blades, 150u) << "the border points lose tufts beyond the edge";
  // The nine inner points alone keep 9 x 6 = 54 tufts, so more than 60 means that border points
  // contribute as well.
  EXPECT_GT(blades, 60u);
}

// One tuft: its radius, angle and size take three numbers; points without tufts take none.
TEST_F(GrassOnDevice, OnlyTuftsDrawRandomNumbers) {
  Counts([](int c, int r) { return c == 2 && r == 2 ? 1 : 0; });
  srand(42);
  for (int i = 0; i < 3; ++i) rand();
  const int fourth = rand();
  srand(42);
  g_app.BuildGrass(device_);
  // The next number has to be the fourth of the sequence. One draw too many, or one spent on a
  // point without tufts, would shift it.
  EXPECT_EQ(rand(), fourth);
}

TEST_F(GrassOnDevice, WithoutCountsThereIsNoGrass) {
  TraceDevice();
  LoadBytes(&g_app.land, device_, NominalGrid(5, 5, 400, 400, [](int, int) { return 5.0f; }).Bytes());
  g_grassPoints.clear();
  g_app.BuildGrass(device_);
  ASSERT_EQ(g_grassCells.size(), 16u);
  for (const GrassCell& cell : g_grassCells) EXPECT_EQ(cell.buffer, nullptr);
  // The window takes in the whole terrain, so it is the lack of grass and not the culling that
  // leaves the trace without draws.
  View(D3DXVECTOR3(0, 1000, 0), D3DXVECTOR3(0, 0, 0), 1000, 1000);
  EXPECT_TRUE(DrawsOfRenderGrass().empty());
}

TEST_F(GrassOnDevice, CellsOutsideTheViewDoNotDraw) {
  TraceDevice();
  LoadBytes(&g_app.land, device_, NominalGrid(5, 5, 400, 400, [](int, int) { return 5.0f; }).Bytes());
  Counts([](int, int) { return 20; });
  srand(5);
  g_app.BuildGrass(device_);
  // Without a shader RenderGrass draws nothing, and the checks for empty results below would pass
  // for the wrong reason.
  ASSERT_NE(g_grassShader, 0u);
  int withBlades = 0;
  for (const GrassCell& cell : g_grassCells) withBlades += !cell.blades.empty();
  ASSERT_EQ(withBlades, 16);

  View(D3DXVECTOR3(0, 1000, 0), D3DXVECTOR3(0, 0, 0), 1000, 1000);
  EXPECT_EQ(DrawsOfRenderGrass().size(), 16u) << "all of it from high above";

  // Cell 0 spans -200 to -100 in x and z, so a window of 10 x 10 units around (-150, -150) stays
  // well away from its neighbours.
  View(D3DXVECTOR3(-150, 1000, -150), D3DXVECTOR3(-150, 0, -150), 10, 10);
  const std::vector<std::string> one = DrawsOfRenderGrass();
  ASSERT_EQ(one.size(), 1u) << "only the middle of cell 0 in view";
  // The trace gives the primitive type, the first vertex and the primitive count. Type 4 is a
  // triangle list, and a tuft's twelve vertices make four triangles.
  EXPECT_EQ(one[0], "DrawPrimitive 4 0 " + std::to_string(4 * g_grassCells[0].blades.size()));

  View(D3DXVECTOR3(0, 50, 10000), D3DXVECTOR3(0, 50, 20000), 1000, 1000);
  EXPECT_TRUE(DrawsOfRenderGrass().empty()) << "looking away";

  // A window that sees only y = 30 .. 40, above every foot but below the tips.
  View(D3DXVECTOR3(0, 35, -1000), D3DXVECTOR3(0, 35, 0), 1000, 10);
  EXPECT_FALSE(DrawsOfRenderGrass().empty()) << "tips in view, feet not";

  // RenderGrass has to leave these states as the rest of the scene expects them. D3DBLEND_ONE is
  // the scene's own resting value, not Direct3D's default of D3DBLEND_ZERO.
  DWORD value = 0;
  device_->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
  device_->GetRenderState(D3DRS_ALPHATESTENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(FALSE));
  device_->GetRenderState(D3DRS_DESTBLEND, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ONE));
}

TEST_F(GrassOnDevice, ConstantsAndShaderBeforeTheDraws) {
  TraceDevice();
  LoadBytes(&g_app.land, device_, NominalGrid(5, 5, 400, 400, [](int, int) { return 5.0f; }).Bytes());
  Counts([](int, int) { return 1; });
  g_app.BuildGrass(device_);
  View(D3DXVECTOR3(0, 1000, 0), D3DXVECTOR3(0, 0, 0), 1000, 1000);
  const size_t start = TraceLength();
  g_app.RenderGrass(device_);
  const std::vector<std::string> lines = TraceSince(start);
  std::vector<std::string> constants;
  // The name and the space after it are 24 characters, which leaves the first register and the
  // number of registers.
  for (const std::string& line : lines)
    if (line.rfind("SetVertexShaderConstant", 0) == 0) constants.push_back(line.substr(24));
  // The comparison is exact, so the constants are set once for the whole meadow and not again for
  // each cell. The last entry fills registers 4 to 7 in one call.
  const std::vector<std::string> want = {"0 1",  "1 1",  "8 1",  "10 1", "11 1", "12 1", "13 1",
                                         "14 1", "15 1", "16 1", "17 1", "18 1", "19 1", "4 4"};
  EXPECT_EQ(constants, want);
  char shader[32];
  std::snprintf(shader, sizeof shader, "SetVertexShader 0x%x", g_grassShader);
  const auto set = std::find(lines.begin(), lines.end(), shader);
  const auto draw =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Draw", 0) == 0; });
  // If the shader were never set, `set` would be the end of the list and this would fail. If
  // nothing were drawn it could still pass, which is why the next check is needed.
  EXPECT_TRUE(set < draw);
  EXPECT_NE(draw, lines.end());
}

TEST_F(GrassOnDevice, WithoutTheShaderNothingIsDrawnOrChanged) {
  UseArchive({{"shaders\\grass.vsh", std::vector<uint8_t>{'v', 's', '.', '9', '.', '9', '\n'}}});
  TraceDevice();
  LoadBytes(&g_app.land, device_, NominalGrid(5, 5, 400, 400, [](int, int) { return 5.0f; }).Bytes());
  Counts([](int, int) { return 2; });
  g_app.BuildGrass(device_);
  EXPECT_EQ(g_grassShader, 0u) << "the source does not assemble";
  View(D3DXVECTOR3(0, 1000, 0), D3DXVECTOR3(0, 0, 0), 1000, 1000);
  const size_t start = TraceLength();
  g_app.RenderGrass(device_);
  // The whole trace must be empty, not just the draws: RenderGrass has to give up before it
  // touches any device state.
  EXPECT_TRUE(TraceSince(start).empty());

  UseArchive({});
  g_app.BuildGrass(device_);
  EXPECT_EQ(g_grassShader, 0u) << "no source at all";
}

// Over a million tufts in one cell are more than a vertex buffer may hold: that cell has no
// buffer and never draws, the others draw as ever.
TEST_F(GrassOnDevice, ACellWhoseBufferCannotBeMadeIsSkipped) {
  TraceDevice();
  // 34 x 34 points at 1000 tufts each put 1,155,000 tufts in cell 0. At 12 vertices of 20 bytes a
  // tuft takes 240 bytes, about 277 million in all, just over the 268 million of 256 MiB; 33 x 33
  // points would not be enough.
  const int W = 34, H = 34;
  EldFile file = NominalGrid(W, H, 400, 400, [](int, int) { return 0.0f; });
  for (EldPoint& p : file.points) p.x = p.z = -150;         // all in the middle of cell 0
  file.At(W - 1, H - 1).x = file.At(W - 1, H - 1).z = 150;  // but one, in cell 15
  LoadBytes(&g_app.land, device_, file.Bytes());
  // All counts are equal, so the order of the file does not matter here.
  const std::vector<uint8_t> bytes = Int32Bytes(std::vector<int32_t>(W * H, kMaxBladesPerPoint));
  LoadGrassCounts(g_app.land, nullptr, MallocCopy(bytes), static_cast<uint32_t>(bytes.size()));
  g_app.BuildGrass(device_);
  ASSERT_GT(g_grassCells[0].blades.size() * 240, size_t{256} << 20);
  EXPECT_EQ(g_grassCells[0].buffer, nullptr);
  ASSERT_EQ(g_grassCells[15].blades.size(), size_t{kMaxBladesPerPoint});
  EXPECT_NE(g_grassCells[15].buffer, nullptr);
  View(D3DXVECTOR3(0, 1000, 0), D3DXVECTOR3(0, 0, 0), 1000, 1000);
  // Every cell is in view, yet the only draw is that of cell 15: 1000 tufts of four triangles.
  EXPECT_EQ(DrawsOfRenderGrass(), std::vector<std::string>{"DrawPrimitive 4 0 4000"});
}

// From the side, the swaying tufts draw through the shader and its declaration: green over the
// blue clear colour where the grass stands, nothing above the tallest tip.
TEST_F(GrassOnDevice, TuftsShowThroughTheShader) {
  UseArchive({{"shaders\\grass.vsh", ReadSourceFile("media/archive453/shaders/grass.vsh")},
              {"texture\\grass5.tga", SolidTga(8, 8, 0xFF00FF00)}});
  uint8_t* image = nullptr;
  uint32_t size = 0;
  MemoryStream archive;
  LoadMediaArchive(&archive, 453);
  // The entry was stored as "texture" and is asked for as "Texture", so the lookup has to ignore
  // case. The extracted image belongs to the test, which frees it once the texture is made.
  ASSERT_EQ(ArchiveExtractFile(&image, &size, "Texture\\grass5.tga", &archive, "ZJ"), 1);
  g_grassTexture = g_textureManager.LoadFromMemory(image, size, "grass5.tga", "Texture\\", 0);
  std::free(image);
  Counts([](int c, int r) { return c == 2 && r == 2 ? 40 : 0; });
  srand(3);
  g_app.BuildGrass(device_);
  ASSERT_NE(g_grassShader, 0u);
  // Side view along +z at the middle point: 100 units wide, y from -20 to 80.
  View(D3DXVECTOR3(0, 30, -1000), D3DXVECTOR3(0, 30, 0), 100, 100);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device_->SetRenderState(D3DRS_ZENABLE, TRUE);
  Clear(0xFF0000FF);
  device_->BeginScene();
  // A fixed time keeps the sway, and so the picture, the same in every run.
  g_animationClock = 2.5f;
  g_app.RenderGrass(device_);
  device_->EndScene();
  // The device holds a reference to a bound texture, so it is unbound; the plain vertex format
  // puts the device back on the fixed-function pipeline.
  device_->SetTexture(0, nullptr);
  device_->SetVertexShader(D3DFVF_XYZ);
  int green = 0, greenHigh = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const d3d8test::Rgba p = Pixel(x, y);
      // The clear colour has no green, so a pixel above this threshold can only be grass.
      if (p.g > 40) {
        ++green;
        // A pixel is 100 / 64 = 1.5625 units high, so row 20 starts at 80 - 31.25 = 48.75. Tufts
        // of at most 38 units on ground at 5 end near 43, below that row.
        greenHigh += y < 20;  // above y = 49 in the world: tips only
      }
    }
  }
  EXPECT_GT(green, 100);
  EXPECT_EQ(greenHigh, 0) << "no tuft is taller than 38 units";
  EXPECT_PIXEL_NEAR(Pixel(2, 2), 0, 0, 255, 2);
}

}  // namespace
}  // namespace terrain_test
