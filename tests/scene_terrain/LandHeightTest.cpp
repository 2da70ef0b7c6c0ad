// Land::GetHeight against surfaces whose height is known everywhere: planes, cells whose two
// diagonals give different heights, points off the nominal columns, and beyond the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "TerrainFixtures.h"

namespace terrain_test {
namespace {

constexpr float kLift = 0.075f;

std::unique_ptr<Land> GridOf(const EldFile& file) {
  auto land = std::make_unique<Land>();
  const std::vector<uint8_t> bytes = file.Bytes();
  EXPECT_TRUE(land->LoadGrid(bytes.data(), bytes.size()));
  return land;
}

float HeightAt(const Land& land, float x, float z, int lift = 0) {
  float y = -12345.0f;
  land.GetHeight(x, &y, z, lift);
  return y;
}

// Cells of 30 x 60 units, as the valley's are about.
constexpr float kCellX = 30, kCellZ = 60;
float NominalX(int W, int c) { return -kCellX * float(W - 1) / 2 + kCellX * float(c); }
float NominalZ(int H, int r) { return kCellZ * float(H - 1) / 2 - kCellZ * float(r); }

TEST(LandHeight, PlanesGiveThePlanePlusTheLift) {
  struct Plane {
    float a, b, h;  // y = a x + b z + h
  };
  const Plane planes[] = {{0, 0, 7}, {0.3f, -0.2f, 5}, {-1.5f, 0.75f, -40}, {0.02f, 0.01f, 0}};
  for (const Plane& p : planes) {
    SCOPED_TRACE(p.a);
    const int W = 6, H = 5;
    EldFile file = NominalGrid(W, H, kCellX * (W - 1), kCellZ * (H - 1),
                               [&](int c, int r) { return p.a * NominalX(W, c) + p.b * NominalZ(H, r) + p.h; });
    auto land = GridOf(file);
    // Inside main- and cross-diagonal cells, on grid points, on cell borders.
    const float queries[][2] = {{0, 0}, {-71, 100}, {12.5f, -31}, {74.9f, 119.9f}, {-75, -120}, {15, 30}, {44.4f, -90}};
    for (const auto& q : queries) {
      SCOPED_TRACE(q[0]);
      EXPECT_NEAR(HeightAt(*land, q[0], q[1]), p.a * q[0] + p.b * q[1] + p.h + kLift, 2e-4);
    }
    EXPECT_NEAR(HeightAt(*land, 10, 20, 1), p.a * 10 + p.b * 20 + p.h + 2 * kLift, 2e-4) << "lift 1 raises twice";
  }
}

// A flat terrain at height 0 lies in a plane through the origin: it still gives 0 + 0.075.
TEST(LandHeight, FlatGroundAtZeroIsNoSpecialCase) {
  auto land = GridOf(NominalGrid(4, 4, 90, 180, [](int, int) { return 0.0f; }));
  EXPECT_EQ(HeightAt(*land, 0, 0), kLift);
  EXPECT_EQ(HeightAt(*land, -20, 33), kLift);
  auto raised = GridOf(NominalGrid(4, 4, 90, 180, [](int, int) { return 7.0f; }));
  EXPECT_EQ(HeightAt(*raised, 13, -41), 7.0f + kLift);
}

TEST(LandHeight, GridPointsGiveTheirOwnHeight) {
  const int W = 5, H = 4;
  EldFile file =
      NominalGrid(W, H, kCellX * (W - 1), kCellZ * (H - 1), [](int c, int r) { return float(c * c - 3 * r); });
  auto land = GridOf(file);
  for (int r = 0; r < H; ++r)
    for (int c = 0; c < W; ++c)
      EXPECT_EQ(HeightAt(*land, NominalX(W, c), NominalZ(H, r)), float(c * c - 3 * r) + kLift);
}

// One raised corner: the two diagonals of a cell give different surfaces, and the height must
// come from the triangle the mesh draws.
TEST(LandHeight, TheMeshDiagonalOfEachCellDecides) {
  const int W = 3, H = 3;
  // Cell (1, 0) is split along the cross diagonal (1 + 0 is odd); raise its corner (2, 1).
  EldFile file =
      NominalGrid(W, H, kCellX * 2, kCellZ * 2, [](int c, int r) { return c == 2 && r == 1 ? 10.0f : 0.0f; });
  auto land = GridOf(file);
  ASSERT_EQ(land->FirstKindOfCell(1, 0), Land::kKindC);
  const float centreX = NominalX(W, 1) + kCellX / 2, centreZ = NominalZ(H, 0) - kCellZ / 2;
  EXPECT_NEAR(HeightAt(*land, centreX, centreZ), kLift, 1e-5) << "the centre lies on the cross diagonal, at 0";
  // Halfway from the centre to the raised corner, inside triangle D.
  EXPECT_NEAR(HeightAt(*land, centreX + kCellX / 4, centreZ - kCellZ / 4), 5.0f + kLift, 1e-4);

  // Cell (0, 0) takes the main diagonal; its triangle A holds (fx, fz) = (0.6, 0.5) in cell
  // units, although in world units the point is farther from the x edge than from the z edge.
  EldFile main =
      NominalGrid(W, H, kCellX * 2, kCellZ * 2, [](int c, int r) { return c == 0 && r == 1 ? 12.0f : 0.0f; });
  auto flatA = GridOf(main);
  ASSERT_EQ(flatA->FirstKindOfCell(0, 0), Land::kKindA);
  EXPECT_NEAR(HeightAt(*flatA, NominalX(W, 0) + 0.6f * kCellX, NominalZ(H, 0) - 0.5f * kCellZ), kLift, 1e-5);
  EXPECT_NEAR(HeightAt(*flatA, NominalX(W, 0) + 0.25f * kCellX, NominalZ(H, 0) - 0.5f * kCellZ), 12 * 0.25f + kLift,
              1e-4);
}

// The points stray from the nominal columns by 2.5 cells: the height comes from the cell that
// really holds the point, not from the nominal one extended.
TEST(LandHeight, PointsOffTheNominalColumns) {
  const int W = 8, H = 3;
  EldFile file = NominalGrid(W, H, kCellX * (W - 1), kCellZ * (H - 1), [](int c, int) { return float(c * c); });
  for (EldPoint& p : file.points) p.x += 2.5f * kCellX;
  auto land = GridOf(file);
  for (int c = 0; c < W; ++c) EXPECT_EQ(HeightAt(*land, file.At(c, 1).x, file.At(c, 1).z), float(c * c) + kLift);
  const float between = (file.At(2, 1).x + file.At(3, 1).x) / 2;
  EXPECT_NEAR(HeightAt(*land, between, file.At(2, 1).z), 6.5f + kLift, 1e-4);
}

TEST(LandHeight, BeyondTheEdgesTheEdgeCellExtends) {
  const int W = 4, H = 4;
  EldFile file =
      NominalGrid(W, H, kCellX * (W - 1), kCellZ * (H - 1), [](int c, int r) { return float(c * c + 2 * r); });
  auto land = GridOf(file);
  const float xEdge = NominalX(W, W - 1), zLast = NominalZ(H, H - 1);
  // Past +x on row 1: the last column's slope is 9 - 4 = 5 per cell.
  EXPECT_NEAR(HeightAt(*land, xEdge + kCellX, NominalZ(H, 1)), 9 + 5 + 2 + kLift, 1e-4);
  // Past -z below column 0: 2 per row.
  EXPECT_NEAR(HeightAt(*land, NominalX(W, 0), zLast - kCellZ), 2 * 4 + kLift, 1e-4);
  // Far out on both sides at once stays finite.
  EXPECT_TRUE(std::isfinite(HeightAt(*land, -5000, 9000)));
}

TEST(LandHeight, DegenerateGroundAndNoGround) {
  auto none = std::make_unique<Land>();
  EXPECT_EQ(HeightAt(*none, 1, 2), -12345.0f) << "no grid: the height is left alone";
  // All points in one place: no triangle spans the x-z plane.
  EldFile file = NominalGrid(3, 3, 60, 60, [](int, int) { return 4.0f; });
  for (EldPoint& p : file.points) p.x = p.z = 0;
  auto collapsed = GridOf(file);
  EXPECT_EQ(HeightAt(*collapsed, 5, 5), 4.0f + kLift);
  EXPECT_EQ(HeightAt(*collapsed, 0, 0), 4.0f + kLift);
  HeightAt(*collapsed, NAN, INFINITY);  // no crash, whatever it gives
  // Cells of zero size.
  EldFile point = NominalGrid(2, 2, 0, 0, [](int, int) { return 1.0f; });
  auto tiny = GridOf(point);
  EXPECT_EQ(HeightAt(*tiny, 3, 3), 1.0f + kLift);
}

}  // namespace
}  // namespace terrain_test
