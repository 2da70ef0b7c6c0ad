// The scene's data and arithmetic without a device: the water grid and its drift, the tree file,
// the template quad and the tree buffers, the rocking of the boat and the bell, and the shader
// clock's wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "SceneAnimation.h"
#include "Trees.h"
#include "Water.h"

namespace {

std::vector<WaterVertex> Grid() {
  std::vector<WaterVertex> grid(kWaterVertexCount);
  BuildWaterGrid(grid.data());
  return grid;
}

TEST(WaterGrid, CoversTheLakeInTriangles) {
  const std::vector<WaterVertex> grid = Grid();
  EXPECT_EQ(kWaterTriangleCount, 27462);
  EXPECT_EQ(kWaterBufferBytes, 2636352u);
  // The first triangle: corners (0, 0), (0, 1), (1, 1).
  const float first[3][3] = {{-600, 0, -2000}, {-600, 0, -1979.8995f}, {-582.6087f, 0, -1979.8995f}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(grid[k].position.x, first[k][0], 1e-3f);
    EXPECT_EQ(grid[k].position.y, 0.0f);
    EXPECT_NEAR(grid[k].position.z, first[k][2], 1e-3f);
  }
  // The last vertex written is corner (69, 198).
  const WaterVertex& last = grid.back();
  EXPECT_NEAR(last.position.x, 600.0f, 1e-3f);
  EXPECT_NEAR(last.position.z, 1979.8994f, 1e-3f);
  EXPECT_FLOAT_EQ(last.u, 1.0f);
  EXPECT_FLOAT_EQ(last.v, 2.9849248f);
  for (const WaterVertex& v : grid) {
    ASSERT_EQ(v.normal.y, 1.0f);
    ASSERT_EQ(v.position.y, 0.0f);
  }
}

TEST(WaterGrid, DriftMovesEveryVertexAlikeAndWrapsUnseen) {
  std::vector<WaterVertex> grid = Grid();
  const std::vector<WaterVertex> still = grid;
  ScrollWaterGrid(grid.data(), 0.25f);
  for (size_t i = 0; i < grid.size(); i += 997) {
    EXPECT_FLOAT_EQ(grid[i].u, still[i].u + 0.25f);
    EXPECT_FLOAT_EQ(grid[i].v, still[i].v + 0.25f);
    EXPECT_EQ(std::memcmp(&grid[i].position, &still[i].position, sizeof(D3DXVECTOR3)), 0);
  }
  // 0.01 texture widths a second: whole widths come off, the rest carries on.
  EXPECT_NEAR(AdvanceWaterScroll(0.995, 0.01), 0.005, 1e-12);
  EXPECT_NEAR(AdvanceWaterScroll(0.5, 0.0), 0.5, 1e-12);
  // A week of 16 ms frames drifts as far as its sum says; the float-grown coordinates of old
  // would have stopped moving after days.
  double scroll = 0.0;
  const double step = 16.0 * 0.01 * 0.001;
  const long frames = 7L * 24 * 3600 * 1000 / 16;
  for (long f = 0; f < frames; ++f) scroll = AdvanceWaterScroll(scroll, step);
  const double expected = std::fmod(static_cast<double>(frames) * step, 1.0);
  EXPECT_NEAR(scroll, expected, 1e-6);
}

std::vector<uint8_t> BillboardFile(int32_t count, const std::vector<Billboard>& trees) {
  std::vector<uint8_t> out(4);
  std::memcpy(out.data(), &count, 4);
  for (const Billboard& t : trees) {
    const float f[4] = {t.position.x, t.position.y, t.position.z, t.size};
    const size_t at = out.size();
    out.resize(at + 20);
    std::memcpy(&out[at], f, 16);
    std::memcpy(&out[at + 16], &t.type, 4);
  }
  return out;
}

TEST(BillboardFile, ReadsWhatFitsAndNoMore) {
  std::vector<Billboard> trees(1200);
  for (int i = 0; i < 1200; ++i) trees[i] = Billboard{i % 12, D3DXVECTOR3(float(i), 2.0f * i, -1.0f * i), 0.5f * i};
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int expected;
  };
  std::vector<uint8_t> truncated = BillboardFile(5, {trees.begin(), trees.begin() + 5});
  truncated.resize(truncated.size() - 3);
  const Case cases[] = {
      {"three", BillboardFile(3, {trees.begin(), trees.begin() + 3}), 3},
      {"none", BillboardFile(0, {}), 0},
      {"negative count", BillboardFile(-7, {trees.begin(), trees.begin() + 2}), 0},
      {"count beyond the data", BillboardFile(40, {trees.begin(), trees.begin() + 4}), 4},
      {"last record cut short", truncated, 4},
      {"more than the table holds", BillboardFile(1200, trees), kMaxBillboards},
      {"shorter than its count", {1, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Billboard> out(kMaxBillboards);
    const int read = ParseBillboards(ByteReader(c.file.data(), c.file.size()), out.data(), kMaxBillboards);
    ASSERT_EQ(read, c.expected);
    for (int i = 0; i < read; ++i) {
      ASSERT_EQ(out[i].type, trees[i].type);
      ASSERT_EQ(out[i].position.y, trees[i].position.y);
      ASSERT_EQ(out[i].size, trees[i].size);
    }
  }
}

TEST(BillboardTrees, TemplateAndBuffersByType) {
  LitVertex templ[kTemplateVertexCount];
  MakeBillboardTemplate(templ);
  const float expected[kTemplateVertexCount][4] = {{-1, -1.5f, 7 / 256.0f, 249 / 256.0f}, {-1, 0.5f, 7 / 256.0f, 7 / 256.0f},
                                                   {1, -1.5f, 249 / 256.0f, 249 / 256.0f}, {1, 0.5f, 249 / 256.0f, 7 / 256.0f},
                                                   {1, -1.5f, 249 / 256.0f, 249 / 256.0f}, {-1, 0.5f, 7 / 256.0f, 7 / 256.0f}};
  for (int k = 0; k < kTemplateVertexCount; ++k) {
    EXPECT_EQ(templ[k].x, expected[k][0]);
    EXPECT_EQ(templ[k].y, expected[k][1]);
    EXPECT_EQ(templ[k].z, 0.0f);
    EXPECT_EQ(templ[k].u, expected[k][2]);
    EXPECT_EQ(templ[k].v, expected[k][3]);
    EXPECT_EQ(templ[k].nz, 1.0f);
    EXPECT_EQ(templ[k].colour, 0xffffffffu);
  }

  // Three trees of type 7 among others, one of a type that is never drawn.
  const Billboard trees[] = {{7, {1, 2, 3}, 4}, {2, {0, 0, 0}, 1}, {7, {5, 6, 7}, 8}, {12, {9, 9, 9}, 9}, {7, {0, 1, 0}, 2}};
  std::vector<BillboardVertex> out(3 * kTemplateVertexCount);
  ASSERT_EQ(WriteTreeVertices(7, trees, 5, templ, out.data(), 3), 3);
  const BillboardVertex& v = out[kTemplateVertexCount + 3];  // second tree, fourth corner
  EXPECT_EQ(v.corner.x, 1.0f);
  EXPECT_EQ(v.corner.y, 0.5f);
  EXPECT_EQ(v.anchor.y, 6.0f);
  EXPECT_EQ(v.size, 8.0f);
  EXPECT_EQ(v.colour, 0x64ffffffu);
  EXPECT_EQ(v.sway, 0.25f);
  EXPECT_EQ(v.u, templ[3].u);
  // A full buffer takes no more trees than it has room for.
  EXPECT_EQ(WriteTreeVertices(7, trees, 5, templ, out.data(), 2), 2);
  EXPECT_EQ(WriteTreeVertices(12, trees, 5, templ, out.data(), 3), 1);

  const DWORD colours[kTreeTypesDrawn] = {0x46ffffff, 0x46ffffff, 0x46ffffff, 0x46ffffff, 0xffffffff,
                                          0xffffffff, 0xffffffff, 0x64ffffff, 0xffffffff, 0x64ffffff};
  for (int type = 0; type < kTreeTypesDrawn; ++type) {
    EXPECT_EQ(TreeColour(type), colours[type]) << type;
    EXPECT_EQ(TreeSway(type), type >= 8 ? 0.0f : 0.25f) << type;
  }
}

TEST(SceneClocks, BoatAndBellRockBackAndForth) {
  struct Case {
    float phase, boat, bell;
  };
  const Case cases[] = {{0, -1.5f, -15}, {500, 0, 0}, {1000, 1.5f, 15}, {1500, 0, 0}, {1750, -0.75f, -7.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    EXPECT_NEAR(BoatAngle(c.phase), c.boat, 1e-5f);
    EXPECT_NEAR(BellAngle(c.phase), c.bell, 1e-4f);
  }
  EXPECT_FLOAT_EQ(AdvanceRockPhase(0, 1000), 350.0f);
  EXPECT_FLOAT_EQ(AdvanceRockPhase(1999, 2), 1999.7f);
  // Past 2000 the swing starts again at 0, not at the overshoot.
  EXPECT_EQ(AdvanceRockPhase(1999, 10), 0.0f);
  EXPECT_EQ(AdvanceRockPhase(2000, 0), 2000.0f);
}

TEST(SceneClocks, ShaderClockWrapsWithoutAJump) {
  EXPECT_DOUBLE_EQ(AdvanceShaderClock(10, 0.016), 10.016);
  const double before = kShaderClockPeriod - 0.004, after = AdvanceShaderClock(before, 0.008);
  EXPECT_NEAR(after, 0.004, 1e-9);
  // The trees' sway and the grass's four waves read the clock the same on both sides of the wrap.
  const double drawnAcross = before + 0.008;
  EXPECT_NEAR(std::cos(1.65 * after), std::cos(1.65 * drawnAcross), 5e-3);
  for (double rate : {0.225, 0.45, 0.525, 0.63}) {
    SCOPED_TRACE(rate);
    const double a = rate * after - std::floor(rate * after), b = rate * drawnAcross - std::floor(rate * drawnAcross);
    EXPECT_NEAR(a, b, 1e-9);
  }
  // A long frame does not leave it out of range; nor does a huge one.
  EXPECT_LT(AdvanceShaderClock(0, 3 * kShaderClockPeriod + 1), kShaderClockPeriod);
  EXPECT_GE(AdvanceShaderClock(0, 1e12), 0.0);
  // Days of 16 ms frames keep the rate: no stall.
  double clock = 0;
  for (int f = 0; f < 10000000; ++f) clock = AdvanceShaderClock(clock, 0.016);
  EXPECT_NEAR(clock, std::fmod(10000000 * 0.016, kShaderClockPeriod), 1e-3);
}

}  // namespace
