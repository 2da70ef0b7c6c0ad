// The terrain's triangle lists as they land in the device's buffers: which list every
// triangle and copy goes to, with which corners and alphas; normals; texture coordinates.
#include <gtest/gtest.h>

#include <cmath>

#include "LandCorners.h"
#include "MathUtils.h"
#include "TerrainDeviceTest.h"

namespace terrain_test {
namespace {

using Kind = Land::TriangleKind;
// A and B are the halves of a cell whose c + r is even, C and D those of an odd one, unless
// forceOneDiagonal is set.
constexpr Kind A = Land::kKindA, B = Land::kKindB, C = Land::kKindC, D = Land::kKindD;

// One triangle of a list: its kind, the column and row of its cell, and the alpha of each corner
// in the order of kCellCorners.
struct Expected {
  Kind kind;
  int c, r;
  int alpha[3];
};

// Compares a whole list in order, so it also fixes the order in which cells are meshed: row by
// row, and within a row by column. A failed ASSERT leaves only this helper, and the calling test
// goes on to its next list.
void ExpectList(const Land& land, IDirect3DVertexBuffer8* buffer, int count, const std::vector<Expected>& want,
                const char* what) {
  SCOPED_TRACE(what);
  // The count is checked before the buffer is read, so a wrong count doesn't lead to comparing
  // unrelated vertices.
  ASSERT_EQ(count, static_cast<int>(want.size()));
  const std::vector<LitVertex> got = ListVertices(buffer, count);
  ASSERT_EQ(got.size(), want.size() * 3);
  for (size_t t = 0; t < want.size(); ++t) {
    SCOPED_TRACE(t);
    for (int k = 0; k < 3; ++k) {
      const LitVertex& v = got[t * 3 + k];
      const CornerOffset corner = kCellCorners[want[t].kind][k];
      const LandPoint& p = land.Point(want[t].c + corner.dc, want[t].r + corner.dr);
      // Exact equality is right here: a corner's position is carried over from the grid point, not
      // calculated.
      EXPECT_EQ(v.x, p.position.x) << "corner " << k;
      EXPECT_EQ(v.y, p.position.y) << "corner " << k;
      EXPECT_EQ(v.z, p.position.z) << "corner " << k;
      EXPECT_EQ(static_cast<int>(v.colour >> 24), want[t].alpha[k]) << "alpha of corner " << k;
      // Brightness 255 gives white; alpha alone says how much a corner shows.
      EXPECT_EQ(v.colour & 0xFFFFFFu, 0xFFFFFFu);
    }
  }
}

// 4 x 4 points, columns 0 and 1 of layer 1, columns 2 and 3 of layer 2: the middle column of
// cells mixes the two, once on each diagonal.
class TwoLayerMesh : public TerrainDeviceTest {
 protected:
  void SetUp() override {
    TerrainDeviceTest::SetUp();
    // A skip in the base SetUp returns only from that function. Without this check the fixture
    // would go on to load the mesh on a machine where the test can't run.
    if (IsSkipped()) return;
    // The file is kept as a member so that a test can change its points and load it again.
    file_ = NominalGrid(
        4, 4, 90, 180, [](int c, int r) { return float(c + r); }, [](int c, int) { return c < 2 ? 1 : 2; }, 2);
    LoadBytes(land_.get(), device_, file_.Bytes());
    ASSERT_EQ(land_->layerCount, 3);
  }
  EldFile file_;
};

TEST_F(TwoLayerMesh, EveryTriangleGoesToItsListsWithItsAlphas) {
  const Land& land = *land_;
  const LayerBuffers* b = land.layerBuffers;
  // In column 0 all corners have layer 1, so both triangles of a cell go to that layer's opaque
  // list. Cell (0, 1) has an odd sum and gives C and D; the cells above and below it give A and B.
  ExpectList(land, b[1].opaqueBuffer, b[1].opaqueTriangles,
             {{A, 0, 0, {255, 255, 255}},
              {B, 0, 0, {255, 255, 255}},
              {C, 0, 1, {255, 255, 255}},
              {D, 0, 1, {255, 255, 255}},
              {A, 0, 2, {255, 255, 255}},
              {B, 0, 2, {255, 255, 255}}},
             "layer 1 opaque");
  ExpectList(land, b[2].opaqueBuffer, b[2].opaqueTriangles,
             {{A, 2, 0, {255, 255, 255}},
              {B, 2, 0, {255, 255, 255}},
              {C, 2, 1, {255, 255, 255}},
              {D, 2, 1, {255, 255, 255}},
              {A, 2, 2, {255, 255, 255}},
              {B, 2, 2, {255, 255, 255}}},
             "layer 2 opaque");
  // No point has layer 0, yet its opaque list gets one entry for each mixed triangle: the base
  // that the blended copies are drawn over.
  ExpectList(land, b[0].opaqueBuffer, b[0].opaqueTriangles,
             {{C, 1, 0, {255, 255, 0}},
              {D, 1, 0, {0, 255, 255}},
              {A, 1, 1, {255, 0, 0}},
              {B, 1, 1, {255, 255, 0}},
              {C, 1, 2, {255, 255, 0}},
              {D, 1, 2, {0, 255, 255}}},
             "black bases");
  ExpectList(land, b[1].blendedBuffer, b[1].blendedTriangles,
             {{C, 1, 0, {255, 255, 0}},
              {D, 1, 0, {255, 0, 0}},
              {A, 1, 1, {255, 0, 0}},
              {B, 1, 1, {255, 255, 0}},
              {C, 1, 2, {255, 255, 0}},
              {D, 1, 2, {255, 0, 0}}},
             "layer 1 blended");
  // A copy has alpha 255 at corners of its own layer and 0 at the others. A of cell (1, 1) has two
  // corners of layer 2 and yields two copies with one lit corner each, while D of cell (1, 0) has
  // both in one copy. That makes seven entries here against six for layer 1.
  ExpectList(land, b[2].blendedBuffer, b[2].blendedTriangles,
             {{C, 1, 0, {0, 0, 255}},
              {D, 1, 0, {0, 255, 255}},
              {A, 1, 1, {0, 255, 0}},
              {A, 1, 1, {0, 0, 255}},
              {B, 1, 1, {0, 0, 255}},
              {C, 1, 2, {0, 0, 255}},
              {D, 1, 2, {0, 255, 255}}},
             "layer 2 blended");
  EXPECT_EQ(b[0].blendedTriangles, 0);
  EXPECT_EQ(b[0].blendedBuffer, nullptr) << "a list that stays empty gets no buffer";
  // Nine cells times two is 18, though only six triangles are used: opaque lists are sized for the
  // worst case, blended ones by counting.
  EXPECT_EQ(b[1].opaqueCapacity, 18) << "opaque lists hold two triangles per cell";
}

TEST_F(TwoLayerMesh, NormalsComeFromTheNeighbourPairs) {
  // A bumpy grid, so each point's normal differs.
  for (EldPoint& p : file_.points) p.y = std::sin(p.x * 0.05f) * 20 + std::cos(p.z * 0.03f) * 15;
  // Normals depend on positions, so the mesh has to be built again from the changed points.
  LoadBytes(land_.get(), device_, file_.Bytes());
  const Land& land = *land_;
  auto at = [&](int c, int r) { return land.Point(c, r).position; };
  auto unit = [](D3DXVECTOR3 n) { return n / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z); };
  // A grid corner has just two neighbours and so one pair, which makes the expected normal easy to
  // write down. The order of the factors matters: +x cross -z points up, the reverse would point
  // down.
  const D3DXVECTOR3 first = unit(Vec3Cross(at(1, 0) - at(0, 0), at(0, 1) - at(0, 0)));
  const D3DXVECTOR3 last = unit(Vec3Cross(at(2, 3) - at(3, 3), at(3, 2) - at(3, 3)));
  float n[3];
  land.ComputeVertexNormal(0, 0, &n[0], &n[1], &n[2]);
  EXPECT_NEAR(n[0], first.x, 1e-6);
  EXPECT_NEAR(n[1], first.y, 1e-6);
  EXPECT_NEAR(n[2], first.z, 1e-6);
  land.ComputeVertexNormal(3, 3, &n[0], &n[1], &n[2]);
  EXPECT_NEAR(n[0], last.x, 1e-6);
  EXPECT_NEAR(n[1], last.y, 1e-6);
  EXPECT_NEAR(n[2], last.z, 1e-6);
  EXPECT_GT(first.y, 0) << "up, as rows run along -z";
  // The buffers carry each corner's normal.
  const std::vector<LitVertex> layer1 = ListVertices(land.layerBuffers[1].opaqueBuffer, 1);
  // The first triangle is A of cell (0, 0), whose first corner is the point (0, 0), so its normal
  // must equal the one worked out above.
  ASSERT_EQ(layer1.size(), 3u);
  EXPECT_NEAR(layer1[0].nx, first.x, 1e-6);
  EXPECT_NEAR(layer1[0].ny, first.y, 1e-6);
  EXPECT_NEAR(layer1[0].nz, first.z, 1e-6);
}

TEST_F(TerrainDeviceTest, NormalsOfFlatAndCollapsedGround) {
  float n[3];
  EldFile flat = NominalGrid(3, 3, 60, 60, [](int, int) { return 3.0f; });
  LoadBytes(land_.get(), device_, flat.Bytes());
  land_->ComputeVertexNormal(1, 1, &n[0], &n[1], &n[2]);
  EXPECT_EQ(n[0], 0.0f);
  EXPECT_EQ(n[1], 1.0f);
  EXPECT_EQ(n[2], 0.0f);
  // The cross products are now zero vectors. Dividing by their length would give NaN, so straight
  // up is expected as the fallback.
  for (EldPoint& p : flat.points) p.x = p.z = 0;  // every point in one place: no plane at all
  LoadBytes(land_.get(), device_, flat.Bytes());
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      land_->ComputeVertexNormal(c, r, &n[0], &n[1], &n[2]);
      EXPECT_EQ(n[1], 1.0f) << c << ", " << r;
    }
  }
  const std::vector<LitVertex> v =
      ListVertices(land_->layerBuffers[0].opaqueBuffer, land_->layerBuffers[0].opaqueTriangles);
  // Checks the same in the vertices themselves, since a NaN there would reach the lighting.
  for (const LitVertex& vertex : v)
    EXPECT_FALSE(std::isnan(vertex.nx) || std::isnan(vertex.ny) || std::isnan(vertex.nz));
}

// A third of the way gives 0.6666667 and the textures repeat every three cells.
TEST_F(TerrainDeviceTest, TextureCoordinatesRepeatEveryThreeCells) {
  LoadBytes(land_.get(), device_, NominalGrid(5, 5, 120, 120, [](int, int) { return 0.0f; }).Bytes());
  LitVertex t[3];
  // The Emit methods write three vertices to the caller's array, so they can be checked without a
  // buffer. The alphas 1, 2 and 3 differ to show which corner gets which.
  land_->EmitTriangleA(t, 2, 0, 1, 2, 3);
  // v follows the column: the right edge of cell 2 is 3 / 3 = 1, while the left edge of cell 3
  // starts again at 0. Had the shared column a single value, the texture would run backwards
  // across one of the two cells.
  EXPECT_EQ(t[1].v, 1.0f) << "corner (c + 1, r) of cell 2";
  EXPECT_EQ(t[0].u, 1.0f) << "a corner on row 0";
  EXPECT_EQ(t[0].colour, 0x01FFFFFFu);
  EXPECT_EQ(t[2].colour, 0x03FFFFFFu);
  land_->EmitTriangleA(t, 3, 0, 255, 255, 255);
  EXPECT_EQ(t[0].v, 0.0f) << "corner (c, r) of cell 3";
  EXPECT_EQ(t[1].v, 1.0f / 3);
  land_->EmitTriangleB(t, 0, 0, 255, 255, 255);
  // u falls as the row grows: 1 at row 0, 1 - 1 / 3 = 0.6666667 at row 1, and 0 at the lower edge
  // of row 2.
  EXPECT_EQ(t[0].u, 0.6666667f) << "corner (c, r + 1) of row 0";
  land_->EmitTriangleB(t, 0, 2, 255, 255, 255);
  EXPECT_EQ(t[0].u, 0.0f) << "corner (c, r + 1) of row 2";
  EXPECT_EQ(t[1].u, 1.0f / 3);
  // Given coordinates: u by column, v by row, full alpha.
  land_->points[0].brightness = 0x40;
  // Here u goes with the column and v with the row, the opposite of the repeating coordinates
  // above. The first and third values are u at the left and right, the fourth is v at the lower
  // row. Brightness 0x40 fills red, green and blue alike.
  land_->EmitTriangleUvB(t, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_EQ(t[0].u, 0.1f);  // corner (0, 1)
  EXPECT_EQ(t[0].v, 0.4f);
  EXPECT_EQ(t[1].colour, 0xFF404040u);  // corner (0, 0)
  EXPECT_EQ(t[2].u, 0.3f);              // corner (1, 1)
  EXPECT_EQ(t[2].v, 0.4f);
}

TEST_F(TerrainDeviceTest, OneLayerMeshesEveryCellAlongTheCheckerboard) {
  LoadBytes(land_.get(), device_, NominalGrid(5, 4, 120, 90, [](int c, int) { return float(c); }).Bytes());
  ASSERT_EQ(land_->layerCount, 1);
  // 5 x 4 points make 4 x 3 cells, so 24 triangles, all opaque because there is only one layer.
  std::vector<Expected> want;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      for (Kind kind : (c + r) % 2 ? std::vector<Kind>{C, D} : std::vector<Kind>{A, B})
        want.push_back({kind, c, r, {255, 255, 255}});
  ExpectList(*land_, land_->layerBuffers[0].opaqueBuffer, land_->layerBuffers[0].opaqueTriangles, want, "layer 0");

  // The flag is read when the mesh is built, so it has no effect until BuildMesh runs. The count
  // must be 24 again: the lists are made anew, not added to.
  land_->forceOneDiagonal = 1;
  land_->BuildMesh();
  want.clear();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      for (Kind kind : {C, D}) want.push_back({kind, c, r, {255, 255, 255}});
  ExpectList(*land_, land_->layerBuffers[0].opaqueBuffer, land_->layerBuffers[0].opaqueTriangles, want, "one diagonal");
}

// Each point of even column and row in layer 1, the rest in layer 2: layer 2 receives up to
// four copies per cell, more than two per cell in all, and its list is sized for them.
TEST_F(TerrainDeviceTest, BlendedListsHoldWhatTheyReceive) {
  LoadBytes(
      land_.get(), device_,
      NominalGrid(
          3, 3, 60, 60, [](int, int) { return 0.0f; }, [](int c, int r) { return c % 2 == 0 && r % 2 == 0 ? 1 : 2; }, 2)
          .Bytes());
  const LayerBuffers& layer2 = land_->layerBuffers[2];
  // Cell (0, 0) has its layer 1 point on the diagonal, so A and B each have two corners of layer 2
  // and make two copies each: four. The six triangles of the other three cells add one copy each,
  // which gives 10.
  EXPECT_EQ(layer2.blendedTriangles, 10);
  EXPECT_EQ(layer2.blendedCapacity, 10);
  EXPECT_GT(layer2.blendedTriangles, 2 * 2 * 2) << "more than two triangles per cell";
  // The layer 1 point of each cell lies on its diagonal, so each of the eight triangles has one
  // such corner and makes one copy.
  EXPECT_EQ(land_->layerBuffers[1].blendedTriangles, 8);
  const std::vector<LitVertex> v = ListVertices(layer2.blendedBuffer, 4);
  ASSERT_EQ(v.size(), 12u);
  const int alphas[4][3] = {{0, 255, 0}, {0, 0, 255}, {255, 0, 0}, {0, 0, 255}};  // A twice, B twice
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(static_cast<int>(v[t * 3 + k].colour >> 24), alphas[t][k]) << t << " " << k;
  std::vector<int32_t> opaque, blended;
  // Counting has to agree with what is then written, since the blended capacity of 10 must fit the
  // 10 triangles exactly.
  land_->CountLayerTriangles(&opaque, &blended);
  EXPECT_EQ(blended[2], 10);
  EXPECT_EQ(opaque[0], 8) << "every triangle is mixed: eight black bases";
}

// More cells than a vertex buffer may hold: the terrain is left empty, not half made.
TEST_F(TerrainDeviceTest, BuffersThatCannotBeMadeLeaveNoTerrain) {
  EldFile huge;
  huge.extentX = huge.extentZ = 1000;
  huge.width = 1200;
  huge.height = 1100;
  // All points have layer 0, so the data is valid and the failure comes from the buffers: 1199 *
  // 1099 cells need 7,906,206 vertices in one list.
  huge.points.assign(size_t(1200) * 1100, EldPoint{0, 0, 0, 0});
  LoadBytes(land_.get(), device_, huge.Bytes());
  EXPECT_EQ(land_->layerCount, 0);
  EXPECT_EQ(land_->width, 0);
  EXPECT_TRUE(land_->points.empty());
  float y = 5;
  // With no grid left GetHeight doesn't touch y, so a caller keeps its old height.
  land_->GetHeight(0, &y, 0, 0);
  EXPECT_EQ(y, 5.0f);
}

TEST_F(TerrainDeviceTest, LoadsFromAFileAndAgainOverItself) {
  const EldFile file = NominalGrid(
      3, 3, 60, 60, [](int, int) { return 1.0f; }, [](int c, int) { return c == 2; }, 1);
  const std::string path = d3d8test::TempDir() + "/Land.eld";
  {
    // The inner block closes the stream, so the file is complete on disk before Load opens it.
    std::ofstream out(path, std::ios::binary);
    const std::vector<uint8_t> bytes = file.Bytes();
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  land_->Load(device_, path.c_str(), nullptr, 0);
  ASSERT_EQ(land_->layerCount, 2);
  // Four cells have eight triangles, and each triangle makes exactly one opaque entry: in its own
  // layer, or as a black base when it is mixed.
  EXPECT_EQ(land_->layerBuffers[0].opaqueTriangles + land_->layerBuffers[1].opaqueTriangles, 8);
  // Fewer layers and a smaller grid than before, so anything left over from the old terrain would
  // show in the counts.
  LoadBytes(land_.get(), device_, NominalGrid(2, 2, 10, 10, [](int, int) { return 0.0f; }).Bytes());
  EXPECT_EQ(land_->layerCount, 1);
  EXPECT_EQ(land_->layerBuffers[1].opaqueBuffer, nullptr) << "the old buffers went with the old terrain";
  EXPECT_EQ(land_->layerBuffers[0].opaqueTriangles, 2);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace terrain_test
