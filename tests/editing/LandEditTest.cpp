// The terrain's editing operations: layer stepping and deletion, moving and painting the
// selection, brushes, the rectangle selection and the mouse pick through a camera looking
// straight down, and lifting segments over a bump.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "DataReader.h"
#include "EditingFixtures.h"

namespace editing_test {
namespace {

std::vector<std::pair<int, int>> Selected(const Land& land) {
  std::vector<std::pair<int, int>> items;
  for (int i = 0; i < land.selectionCount; ++i) items.emplace_back(land.selection[i].column, land.selection[i].row);
  return items;
}

// A 3 x 3 brush whose cell (i, j) has weight i + 10 j, flag 0 only at its centre.
LandBrush Brush3() {
  LandBrush brush;
  brush.size = 3;
  brush.halfSize = 1;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) brush.cells.push_back({i == 1 && j == 1 ? 0 : 1, float(i + 10 * j)});
  return brush;
}

TEST(LandLayers, StepWithinTheNamedLayers) {
  std::unique_ptr<Land> land = LandOf(BumpGround(6));
  ASSERT_EQ(land->layerCount, 7);
  std::vector<int> next, previous;
  for (int i = 0; i < 6; ++i) {
    land->NextLayer();
    next.push_back(land->currentLayer);
  }
  EXPECT_EQ(next, (std::vector<int>{2, 3, 4, 5, 6, 1}));
  for (int i = 0; i < 3; ++i) {
    land->PreviousLayer();
    previous.push_back(land->currentLayer);
  }
  EXPECT_EQ(previous, (std::vector<int>{6, 5, 4}));

  std::unique_ptr<Land> single = LandOf(BumpGround(0));
  single->NextLayer();
  single->PreviousLayer();
  single->DeleteLayer();
  EXPECT_EQ(single->currentLayer, 1);
  EXPECT_EQ(single->layerCount, 1);
}

TEST(LandLayers, DeletingTheLastNamedLayerLeavesASavableBlackTerrain) {
  std::unique_ptr<Land> land = LandOf(BumpGround(1));
  land->points[3].layer = 0;
  land->DeleteLayer();
  EXPECT_EQ(land->layerCount, 1);
  EXPECT_EQ(land->currentLayer, 1);
  EXPECT_EQ(land->layers[1].name[0], '\0');
  for (const LandPoint& point : land->points) EXPECT_EQ(point.layer, 0);
  land->PaintSelection();  // nothing to paint with
  const std::string path = ::testing::TempDir() + "/black.eld";
  ASSERT_TRUE(land->Save(path.c_str()));
  auto again = std::make_unique<Land>();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadDataFile(path.c_str(), &bytes));
  EXPECT_TRUE(again->LoadGrid(bytes.data(), bytes.size())) << "the saved file loads again";
}

TEST(LandSelection, MovesEverySelectedPointAndPaintsTheFlaggedOnes) {
  std::unique_ptr<Land> land = LandOf(BumpGround(3));
  land->currentLayer = 3;
  land->selection[0] = {1, 1, 1, 0.5f};
  land->selection[1] = {2, 3, 0, 1.0f};
  land->selection[2] = {99, 0, 1, 1.0f};  // outside the grid: passed over
  land->selection[3] = {0, 0, 1, 1.0f};   // beyond selectionCount
  land->selectionCount = 3;
  const D3DXVECTOR3 before = land->Point(1, 1).position, untouched = land->Point(0, 0).position;
  land->MoveSelection(1, -2, 3);
  EXPECT_EQ(land->Point(1, 1).position.x, before.x + 1);
  EXPECT_EQ(land->Point(1, 1).position.y, before.y - 2);
  EXPECT_EQ(land->Point(1, 1).position.z, before.z + 3);
  EXPECT_EQ(land->Point(2, 3).position.y, -2.0f) << "whatever its flag";
  EXPECT_EQ(land->Point(0, 0).position.y, untouched.y);
  land->PaintSelection();
  EXPECT_EQ(land->Point(1, 1).layer, 3);
  EXPECT_EQ(land->Point(2, 3).layer, 1) << "flag 0 is not painted";
  EXPECT_EQ(land->Point(0, 0).layer, 1);
}

TEST(LandBrushes, StampOnlyTheCellsThatFallInsideTheGrid) {
  std::unique_ptr<Land> land = LandOf(BumpGround());
  land->brushes = {Brush3()};
  land->brushCount = 1;
  land->selection[0] = {0, 4, 1, 1.0f};  // the bottom-left corner point
  land->selectionCount = 1;
  land->ApplyBrush();
  EXPECT_EQ(Selected(*land), (std::vector<std::pair<int, int>>{{0, 3}, {0, 4}, {1, 3}, {1, 4}}));
  EXPECT_EQ(land->selection[0].weight, 1.0f);  // cell (1, 0)
  EXPECT_EQ(land->selection[1].weight, 11.0f);
  EXPECT_EQ(land->selection[1].flag, 0) << "the brush's centre cell";
  EXPECT_EQ(land->selection[3].weight, 12.0f);
}

TEST(LandBrushes, WithoutAValidBrushThePickedItemStays) {
  std::unique_ptr<Land> land = LandOf(BumpGround());
  for (int current : {0, -1, 1}) {
    land->brushes = current == 1 ? std::vector<LandBrush>{Brush3()} : std::vector<LandBrush>{};
    land->brushCount = static_cast<int32_t>(land->brushes.size());
    land->currentBrush = current;
    land->selection[0] = {2, 2, 1, 1.0f};
    land->selectionCount = 1;
    land->ApplyBrush();
    EXPECT_EQ(Selected(*land), (std::vector<std::pair<int, int>>{{2, 2}})) << "brush " << current;
  }
  land->selectionCount = 0;
  land->brushes = {Brush3()};
  land->brushCount = 1;
  land->currentBrush = 0;
  land->ApplyBrush();
  EXPECT_EQ(land->selectionCount, 0) << "nothing to centre on";
}

// A point straight below a camera 100 units up shows at 32 + 0.32 x (x, z) pixels of the 64 x 64
// viewport (y downwards), its box 0.64 pixels either side.
class LandPicking : public EditingDeviceTest {
 protected:
  void SetUp() override {
    EditingDeviceTest::SetUp();
    if (device_ == nullptr) return;
    LookDown(device_, 0, 100, 0);
    land_ = LandOf(BumpGround());
    land_->points[12].position.y = 0;  // flat: every point at height 0
  }
};

TEST_F(LandPicking, RectangleTakesThePointsWhoseBoxesLieWhollyInside) {
  // Column x = 0 shows at 32; rows z = 10, 0, -10, -20 at 28.8, 32, 35.2 and 38.4. The top edge
  // at 29 cuts through the box of row z = 10, which is therefore not inside.
  land_->SelectVerticesInRect(device_, 0, 31, 29, 33, 40);
  EXPECT_EQ(Selected(*land_), (std::vector<std::pair<int, int>>{{2, 2}, {2, 3}, {2, 4}}));

  // Kept items stay and are not taken twice; a keep beyond the items in use keeps those.
  land_->selection[0] = {2, 3, 0, 0.25f};
  land_->selection[1] = {4, 4, 1, 1.0f};
  land_->selectionCount = 2;
  land_->SelectVerticesInRect(device_, 7, 31, 29, 33, 40);
  EXPECT_EQ(Selected(*land_), (std::vector<std::pair<int, int>>{{2, 3}, {4, 4}, {2, 2}, {2, 4}}));
  EXPECT_EQ(land_->selection[0].weight, 0.25f);
  land_->SelectVerticesInRect(device_, -3, 0, 0, 64, 64);
  EXPECT_EQ(land_->selectionCount, 25);
}

TEST_F(LandPicking, PickSelectsTheCellUnderTheMouseAndStampsTheBrush) {
  // Inside cell (1, 1), x -10..0 and z 10..0, off its diagonals.
  land_->PickVertex(device_, MouseX(-3, 100), MouseY(6, 100));
  EXPECT_EQ(Selected(*land_), (std::vector<std::pair<int, int>>{{1, 1}}));
  EXPECT_EQ(land_->selection[0].flag, 1);
  EXPECT_EQ(land_->selection[0].weight, 1.0f);

  land_->brushes = {Brush3()};
  land_->brushCount = 1;
  land_->PickVertex(device_, MouseX(-3, 100), MouseY(6, 100));
  EXPECT_EQ(land_->selectionCount, 9);
  EXPECT_EQ(Selected(*land_).front(), (std::pair<int, int>{0, 0}));
}

TEST_F(LandPicking, PickKeepsTheNearestCellInFrontOfTheCamera) {
  // The four points of cell (3, 3) moved under or over cell (1, 1): the ray through a point of
  // cell (1, 1) passes both, and the nearer one wins whichever is tested first.
  for (float y : {-30.0f, 30.0f}) {
    SCOPED_TRACE(y);
    land_ = LandOf(BumpGround());
    land_->points[12].position.y = 0;
    for (auto [c, r] : {std::pair{3, 3}, {4, 3}, {3, 4}, {4, 4}}) {
      LandPoint& p = land_->points[static_cast<size_t>(r) * 5 + c];
      const float x = -20.0f + 10.0f * static_cast<float>(c - 2), z = 20.0f - 10.0f * static_cast<float>(r - 2);
      p.position = D3DXVECTOR3(x, y, z);
    }
    land_->PickVertex(device_, MouseX(-3, 100), MouseY(6, 100));
    const std::pair<int, int> want = y > 0 ? std::pair{3, 3} : std::pair{1, 1};
    EXPECT_EQ(Selected(*land_), (std::vector<std::pair<int, int>>{want}));
  }
}

TEST_F(LandPicking, APickThatHitsNoCellMayTakeAnEdgePointWithoutTheBrush) {
  land_->brushes = {Brush3()};
  land_->brushCount = 1;
  // Just beyond the last column, beside point (4, 1) at x = 20, z = 10.
  land_->PickVertex(device_, MouseX(22, 100), MouseY(10, 100));
  EXPECT_EQ(Selected(*land_), (std::vector<std::pair<int, int>>{{4, 1}}));
  // Far off the terrain: nothing.
  land_->PickVertex(device_, MouseX(-90, 100), MouseY(0, 100));
  EXPECT_EQ(land_->selectionCount, 0);
  // Looking up, away from the terrain: the ray's line meets it behind the camera only.
  D3DXMATRIX view;
  const D3DXVECTOR3 eye(0, 100, 0), at(0, 200, 0), up(0, 0, 1);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  device_->SetTransform(D3DTS_VIEW, &view);
  land_->PickVertex(device_, 0.5f, 0.5f);
  EXPECT_EQ(land_->selectionCount, 0);
}

TEST(LandLift, RaisesTheSegmentByTheHighestRiseAboveIt) {
  std::unique_ptr<Land> land = LandOf(BumpGround());  // the bump of 10 at x = 0, z = 0
  struct Case {
    const char* what;
    float x0, y0, z0, x1, y1, z1;
    float lift;
  };
  const Case cases[] = {
      {"wholly above", -20, 20, 0, 20, 20, 0, 0},
      {"through the bump", -15, 0, 0, 15, 0, 0, 10},
      {"running towards -x", 15, 0, 0, -15, 0, 0, 10},
      {"rising over the bump", -10, 0, 0, 10, 10, 0, 5},
      {"along z through the bump", 0, 0, 15, 0, 0, -15, 10},
      {"along z beside it", 5, 0, 15, 5, 0, -15, 5},
      {"a single point", 0, 0, 0, 0, 0, 0, 0},
      {"beyond the grid's rows", -15, 0, 100, 15, 0, 100, 0},
      {"beyond the grid's columns, along z", 100, 0, 15, 100, 0, -15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float y0 = c.y0, y1 = c.y1;
    land->LiftSegmentAboveTerrain(c.x0, &y0, c.z0, c.x1, &y1, c.z1);
    EXPECT_FLOAT_EQ(y0, c.y0 + c.lift);
    EXPECT_FLOAT_EQ(y1, c.y1 + c.lift);
  }
}

// After an edit and BuildMesh, the lists hold what a terrain loaded from the edited grid holds:
// a layer that now receives more blended copies than at load gets a larger list.
class LandRebuild : public EditingDeviceTest {};

TEST_F(LandRebuild, PaintedTerrainMeshesLikeOneLoadedThatWay) {
  EldFile file = BumpGround(2);  // every point on layer 1: layer 2 has no blended list yet
  land_ = std::make_unique<Land>();
  terrain_test::LoadBytes(land_.get(), device_, file.Bytes());
  ASSERT_NE(land_->layerBuffers[0].opaqueBuffer, nullptr);
  EXPECT_EQ(land_->layerBuffers[2].blendedCapacity, 0);
  land_->currentLayer = 2;
  for (int i = 0; i < 4; ++i) land_->selection[static_cast<size_t>(i)] = {i, 1, 1, 1.0f};
  land_->selectionCount = 4;
  land_->PaintSelection();
  land_->BuildMesh();

  for (int i = 0; i < 4; ++i) file.At(i, 1).layer = 2;
  auto fresh = std::make_unique<Land>();
  terrain_test::LoadBytes(fresh.get(), device_, file.Bytes());
  for (int layer = 0; layer < 3; ++layer) {
    SCOPED_TRACE(layer);
    const LayerBuffers &got = land_->layerBuffers[layer], &want = fresh->layerBuffers[layer];
    ASSERT_GT(want.blendedTriangles + want.opaqueTriangles, 0);
    EXPECT_EQ(got.opaqueTriangles, want.opaqueTriangles);
    EXPECT_EQ(got.blendedTriangles, want.blendedTriangles);
    const std::vector<LitVertex> a = terrain_test::ListVertices(got.blendedBuffer, got.blendedTriangles);
    const std::vector<LitVertex> b = terrain_test::ListVertices(want.blendedBuffer, want.blendedTriangles);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(LitVertex)) == 0);
  }
  fresh->InvalidateDeviceObjects();
}

// Deleting layer 3 of 7 on a terrain with buffers: the records above move down with their
// buffers, the deleted layer's buffers are released, and the vacated last record is empty.
TEST_F(LandRebuild, DeletingALayerMovesTheOnesAboveAndReleasesItsBuffers) {
  EldFile file = BumpGround(6);
  const int layers[5] = {0, 3, 4, 6, 1};
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 5; ++r) file.At(c, r).layer = layers[c];
  land_ = std::make_unique<Land>();
  terrain_test::LoadBytes(land_.get(), device_, file.Bytes());
  IDirect3DVertexBuffer8* fourth = land_->layerBuffers[4].opaqueBuffer;
  IDirect3DVertexBuffer8* deleted = land_->layerBuffers[3].opaqueBuffer;
  ASSERT_NE(fourth, nullptr);
  ASSERT_NE(deleted, nullptr);
  deleted->AddRef();
  land_->currentLayer = 3;
  land_->DeleteLayer();
  EXPECT_EQ(deleted->Release(), 0u) << "the terrain gave its reference back";
  EXPECT_EQ(land_->layerCount, 6);
  EXPECT_EQ(land_->currentLayer, 2);
  EXPECT_STREQ(land_->layers[3].name, "layer4.tga");
  EXPECT_STREQ(land_->layers[5].name, "layer6.tga");
  EXPECT_EQ(land_->layers[6].name[0], '\0');
  EXPECT_EQ(land_->layerBuffers[3].opaqueBuffer, fourth);
  EXPECT_EQ(land_->layerBuffers[6].opaqueBuffer, nullptr);
  EXPECT_EQ(land_->layerBuffers[6].blendedBuffer, nullptr);
  const int want[5] = {1, 2, 3, 5, 1};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(land_->Point(c, 0).layer, want[c]) << "column " << c;
  land_->BuildMesh();
}

}  // namespace
}  // namespace editing_test
