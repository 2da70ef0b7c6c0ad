// "Data/Land.eld" in and out: what a good file gives, every limit a file can break (each
// leaving the terrain as it was), the round trip through Save, and the brush text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <memory>

#include "TerrainFixtures.h"

namespace terrain_test {
namespace {

EldFile ValleySizedGrid() {
  EldFile file = NominalGrid(
      50, 50, 1500, 3000, [](int c, int r) { return float(c * r % 7); }, [](int c, int r) { return (c + 2 * r) % 7; },
      6);
  return file;
}

// Each call makes a directory of its own, so two tests using the same name don't meet; without one
// the path falls back to /tmp. mkdtemp writes into its argument, hence the local array, and the
// result is copied to a string before that array goes.
std::string TempPath(const char* name) {
  char pattern[] = "/tmp/terrainXXXXXX";
  const char* dir = mkdtemp(pattern);
  return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

// Holds for a new Land and for one whose first load failed. A test that has loaded a good grid
// must check for the kept values instead.
void ExpectEmpty(const Land& land) {
  EXPECT_EQ(land.layerCount, 0);
  EXPECT_EQ(land.width, 0);
  EXPECT_EQ(land.height, 0);
  EXPECT_TRUE(land.points.empty());
  EXPECT_EQ(land.layerBuffers[0].opaqueBuffer, nullptr);
}

TEST(LandFile, GoodFileGivesLayersGridAndCells) {
  const EldFile file = ValleySizedGrid();
  auto land = std::make_unique<Land>();
  const std::vector<uint8_t> bytes = file.Bytes();
  ASSERT_TRUE(land->LoadGrid(bytes.data(), bytes.size()));
  // Six names in the file plus "Black.bmp", which takes index 0; name i of the file therefore
  // becomes layer i + 1.
  EXPECT_EQ(land->layerCount, 7);
  EXPECT_STREQ(land->layers[0].name, "Black.bmp");
  EXPECT_STREQ(land->layers[1].name, "layer1.tga");
  EXPECT_STREQ(land->layers[6].name, "layer6.tga");
  // The layer table is longer than layerCount, and the slot after the last layer keeps an empty
  // name.
  EXPECT_EQ(land->layers[7].name[0], '\0');
  EXPECT_EQ(land->width, 50);
  EXPECT_EQ(land->height, 50);
  EXPECT_FLOAT_EQ(land->cellX, 30.612245f);
  EXPECT_FLOAT_EQ(land->cellZ, 61.22449f);
  EXPECT_EQ(land->currentLayer, 1);
  EXPECT_EQ(land->tilePeriod, 3);
  EXPECT_EQ(land->selection.size(), 2500u);
  ASSERT_EQ(land->points.size(), 2500u);
  for (size_t i = 0; i < file.points.size(); ++i) {
    EXPECT_EQ(land->points[i].layer, file.points[i].layer);
    EXPECT_EQ(land->points[i].position.y, file.points[i].y);
    // The file has no brightness, so loading sets full brightness itself.
    EXPECT_EQ(land->points[i].brightness, 255);
  }
  // Points lie row by row: column 3 of row 2 is index 2 * 50 + 3 = 103.
  EXPECT_EQ(land->Point(3, 2).position.x, file.points[2 * 50 + 3].x);
}

// The longest name, the most layers and the smallest grid the format allows.
TEST(LandFile, LimitsThemselvesLoad) {
  EldFile file = NominalGrid(2, 2, 10, 10, [](int, int) { return 0.0f; });
  // 49 names and the black layer make 50 layers. A name of 127 characters takes 128 bytes with its
  // terminator; the broken files below go one past both limits.
  for (int i = 0; i < 49; ++i) file.names.push_back(std::string(127, char('a' + i % 26)));
  // 49 is the last valid index when there are 50 layers.
  file.At(1, 1).layer = 49;
  const std::vector<uint8_t> bytes = file.Bytes();
  auto land = std::make_unique<Land>();
  ASSERT_TRUE(land->LoadGrid(bytes.data(), bytes.size()));
  EXPECT_EQ(land->layerCount, 50);
  EXPECT_EQ(std::strlen(land->layers[49].name), 127u);
}

// The bytes come from a function, so a file is built inside the loop that tests it, under its own
// trace, and not while the table is being initialised.
struct BrokenFile {
  const char* what;
  std::function<std::vector<uint8_t>()> bytes;
};

// The change is applied to the structure before it is turned into bytes, so it suits faults in
// names and points. Unchanged, the file is 42 + 9 * 16 = 186 bytes long.
std::vector<uint8_t> SmallFileBytes(const std::function<void(EldFile&)>& change) {
  EldFile file = NominalGrid(
      3, 3, 60, 60, [](int c, int) { return float(c); }, [](int c, int) { return c % 2; }, 2);
  change(file);
  return file.Bytes();
}

// Keep must stay below 186: resize would fill a longer vector with zeros, which tests something
// other than a cut file.
std::vector<uint8_t> Truncated(size_t keep) {
  std::vector<uint8_t> bytes = SmallFileBytes([](EldFile&) {});
  bytes.resize(keep);
  return bytes;
}

// Overwrites one integer and leaves the rest, so the header can contradict the data after it. It
// uses memcpy because offsets such as 34 are not multiples of four.
std::vector<uint8_t> WithHeaderInt(size_t offset, int32_t value) {
  std::vector<uint8_t> bytes = SmallFileBytes([](EldFile&) {});
  std::memcpy(&bytes[offset], &value, 4);
  return bytes;
}

// Offsets in SmallFileBytes: n at 0, names "layer1.tga" and "layer2.tga" (11 bytes each) from
// 4, extents at 26 and 30, W at 34, H at 38, points from 42 (16 bytes each).
const BrokenFile kBrokenFiles[] = {
    {"empty", [] { return std::vector<uint8_t>(); }},
    {"only part of the layer count", [] { return Truncated(3); }},
    {"negative layer count", [] { return WithHeaderInt(0, -1); }},
    {"50 named layers", [] { return SmallFileBytes([](EldFile& f) { f.names.assign(50, "x.jpg"); }); }},
    {"a name of 128 characters", [] { return SmallFileBytes([](EldFile& f) { f.names[1] = std::string(128, 'n'); }); }},
    {"a name without its end", [] { return Truncated(20); }},
    {"no grid size", [] { return Truncated(36); }},
    {"width 1", [] { return WithHeaderInt(34, 1); }},
    {"height 0", [] { return WithHeaderInt(38, 0); }},
    {"negative width", [] { return WithHeaderInt(34, -3); }},
    {"a grid whose size wraps 32 bits",
     [] {
       // 0x10000 * 0x10000 is 2^32, which is 0 in 32 bits. A size check done in 32 bits would
       // expect no points at all, so this file has to be refused by wider arithmetic or by a
       // limit.
       std::vector<uint8_t> bytes = WithHeaderInt(34, 0x10000);
       int32_t h = 0x10000;
       std::memcpy(&bytes[38], &h, 4);
       return bytes;
     }},
    {"a point layer beyond the named ones", [] { return SmallFileBytes([](EldFile& f) { f.At(2, 1).layer = 3; }); }},
    {"a negative point layer", [] { return SmallFileBytes([](EldFile& f) { f.At(0, 2).layer = -1; }); }},
    {"one byte short", [] { return Truncated(42 + 9 * 16 - 1); }},
    {"half the points", [] { return Truncated(42 + 4 * 16); }},
    {"one byte more",
     [] {
       std::vector<uint8_t> bytes = SmallFileBytes([](EldFile&) {});
       // 187 bytes where the grid accounts for 186: the data must end exactly with the last point.
       bytes.push_back(0);
       return bytes;
     }},
};

TEST(LandFile, BrokenFilesLeaveTheTerrainAsItWas) {
  for (const BrokenFile& broken : kBrokenFiles) {
    SCOPED_TRACE(broken.what);
    // For the "empty" case data() may be null with size 0, so LoadGrid has to check the size
    // before it reads.
    const std::vector<uint8_t> bytes = broken.bytes();
    auto land = std::make_unique<Land>();
    EXPECT_FALSE(land->LoadGrid(bytes.data(), bytes.size()));
    ExpectEmpty(*land);
    LoadBytes(land.get(), nullptr, bytes);  // takes the buffer over and frees it: a leak or double free shows
    ExpectEmpty(*land);
    // A good load sets this to 3, so 0 shows that the failed one stopped before setting it.
    EXPECT_EQ(land->tilePeriod, 0);
  }
}

// A new Land can't tell "left alone" from "cleared". Starting from a loaded grid shows that a file
// is checked in full before anything of the old terrain is replaced.
TEST(LandFile, BrokenFileAfterAGoodOneKeepsTheGoodTerrain) {
  const std::vector<uint8_t> good = SmallFileBytes([](EldFile&) {});
  auto land = std::make_unique<Land>();
  ASSERT_TRUE(land->LoadGrid(good.data(), good.size()));
  const std::vector<uint8_t> bad = WithHeaderInt(34, 1);
  EXPECT_FALSE(land->LoadGrid(bad.data(), bad.size()));
  EXPECT_EQ(land->layerCount, 3);
  EXPECT_EQ(land->width, 3);
  EXPECT_EQ(land->points.size(), 9u);
}

// A file with no names is valid: layer 0 doesn't come from the file, so points of layer 0 still
// have a layer to refer to.
TEST(LandFile, WithoutNamedLayersOnlyTheBlackLayerExists) {
  const std::vector<uint8_t> bytes = NominalGrid(3, 3, 60, 60, [](int, int) { return 1.0f; }).Bytes();
  auto land = std::make_unique<Land>();
  ASSERT_TRUE(land->LoadGrid(bytes.data(), bytes.size()));
  EXPECT_EQ(land->layerCount, 1);
  EXPECT_STREQ(land->layers[0].name, "Black.bmp");
}

TEST(LandFile, SaveThenLoadGivesTheSameTerrain) {
  EldFile file = NominalGrid(
      4, 3, 90, 120, [](int c, int r) { return 0.5f * float(c) - float(r * r); },
      [](int c, int r) { return (c + r) % 3; }, 2);
  // Shows that x is saved and loaded point by point and not worked out again from the extents.
  file.At(1, 1).x += 17.25f;  // off the nominal column
  // A name ends at its terminator, not at a space. It is the second name, so it comes back as
  // layer 2.
  file.names[1] = "rock with spaces.jpg";
  auto land = std::make_unique<Land>();
  const std::vector<uint8_t> bytes = file.Bytes();
  ASSERT_TRUE(land->LoadGrid(bytes.data(), bytes.size()));
  // Changed after loading, so the byte comparison below also fails if Save lets brightness into
  // the file.
  land->points[5].brightness = 10;

  const std::string path = TempPath("saved.eld");
  ASSERT_TRUE(land->Save(path.c_str()));
  EXPECT_EQ(archive_test::ReadFile(path), bytes) << "Save writes the format Load reads";

  auto grid = std::make_unique<Land>();
  const std::vector<uint8_t> saved = archive_test::ReadFile(path);
  ASSERT_TRUE(grid->LoadGrid(saved.data(), saved.size()));
  EXPECT_STREQ(grid->layers[2].name, "rock with spaces.jpg");
  EXPECT_EQ(grid->extentX, 90.0f);
  EXPECT_EQ(grid->extentZ, 120.0f);
  ASSERT_EQ(grid->points.size(), land->points.size());
  for (size_t i = 0; i < grid->points.size(); ++i) {
    EXPECT_EQ(grid->points[i].layer, land->points[i].layer);
    // Compares bits, not values: even a zero that changed its sign would be noticed.
    EXPECT_EQ(std::memcmp(&grid->points[i].position, &land->points[i].position, sizeof(D3DXVECTOR3)), 0);
    EXPECT_EQ(grid->points[i].brightness, 255) << "brightness is not stored";
  }
  unlink(path.c_str());
}

TEST(LandFile, SaveReportsWhatItCouldNotWrite) {
  auto empty = std::make_unique<Land>();
  const std::string path = TempPath("never.eld");
  EXPECT_FALSE(empty->Save(path.c_str())) << "no terrain, nothing to save";
  // Save must refuse before it opens the file, or an empty one would be left behind.
  EXPECT_NE(access(path.c_str(), F_OK), 0);

  auto land = std::make_unique<Land>();
  const std::vector<uint8_t> bytes = SmallFileBytes([](EldFile&) {});
  ASSERT_TRUE(land->LoadGrid(bytes.data(), bytes.size()));
  EXPECT_FALSE(land->Save("/nonexistent-folder/land.eld"));
  // Writes to /dev/full fail for lack of space. So small a file can fit in a stream's buffer, in
  // which case the error shows only on flushing or closing, and Save has to report it even then.
  // Systems without the device skip this check.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_FALSE(land->Save("/dev/full")) << "a full disk";
  }
}

TEST(LandFile, MissingFileChangesNothing) {
  auto land = std::make_unique<Land>();
  land->Load(nullptr, "/nonexistent-folder/Land.eld", nullptr, 0);
  ExpectEmpty(*land);
  // A null path is treated like a file that isn't there.
  land->Load(nullptr, nullptr, nullptr, 0);
  ExpectEmpty(*land);
}

// --- Brushes ------------------------------------------------------------------------------

void WriteText(const std::string& path, const std::string& text) {
  // Opening truncates the old text, and the stream closes on return, so the next load sees exactly
  // this text.
  std::ofstream out(path);
  out << text;
}

TEST(LandBrushes, TextGivesSizesAndCellsInIndexOrder) {
  const std::string path = TempPath("brushes.txt");
  // The text is a brush count, then for each brush its size and size * size pairs of weight and
  // flag. Double spaces, tabs and line breaks in odd places show that any white space separates.
  WriteText(path, "2\n1  0.5 1\n3\n1 1 0.25 0 0.5 1\n0 0 1.5 1 2 0\n\t-1 1 7 0 8 1\n");
  auto land = std::make_unique<Land>();
  // A value that the load must reset, since the old index may not exist in the new table.
  land->currentBrush = 5;
  land->LoadBrushesText(path.c_str());
  EXPECT_EQ(land->currentBrush, 0);
  ASSERT_EQ(land->brushCount, 2);
  ASSERT_EQ(land->brushes.size(), 2u);
  EXPECT_EQ(land->brushes[0].size, 1);
  EXPECT_EQ(land->brushes[0].halfSize, 0);
  EXPECT_EQ(land->brushes[0].cells[0].weight, 0.5f);
  EXPECT_EQ(land->brushes[0].cells[0].flag, 1);
  const LandBrush& b = land->brushes[1];
  EXPECT_EQ(b.size, 3);
  EXPECT_EQ(b.halfSize, 1);
  ASSERT_EQ(b.cells.size(), 9u);
  EXPECT_EQ(b.cells[1].weight, 0.25f);  // cell (1, 0)
  EXPECT_EQ(b.cells[1].flag, 0);
  // Cells are stored row by row: column 2 of row 1 is 1 * 3 + 2 = 5, the sixth pair of the text,
  // "2 0".
  EXPECT_EQ(b.cells[5].weight, 2.0f);   // cell (2, 1)
  EXPECT_EQ(b.cells[6].weight, -1.0f);  // cell (0, 2)
  EXPECT_EQ(b.cells[8].flag, 1);
  unlink(path.c_str());
}

TEST(LandBrushes, BadTextKeepsTheBrushesThatWere) {
  const std::string path = TempPath("brushes.txt");
  // The valid brush that has to survive each bad text; its weight 0.5 is what the loop looks for.
  WriteText(path, "1 1 0.5 1");
  auto land = std::make_unique<Land>();
  land->LoadBrushesText(path.c_str());
  ASSERT_EQ(land->brushCount, 1);
  // Cells are counted in pairs: "1 2 1 1 1 1 1 1" promises a 2 x 2 brush, which needs four pairs,
  // and gives three.
  const char* kBad[] = {
      "",                     // nothing
      "-1",                   // negative count
      "257 1 1 1",            // more brushes than the table holds
      "1 0",                  // size 0
      "1 257",                // larger than a brush may be
      "1 2 1 1 1 1 1 1",      // a cell short
      "2 1 0.5 1",            // a brush short
      "1 1 0.5x 1",           // not a number
      "1 1 nan 1",            // not a finite weight
      "1 1 0.5 99999999999",  // beyond 32 bits
  };
  for (const char* text : kBad) {
    SCOPED_TRACE(text);
    WriteText(path, text);
    // The same Land takes all the texts in turn, so damage done by one would also show in those
    // after it.
    land->LoadBrushesText(path.c_str());
    EXPECT_EQ(land->brushCount, 1);
    ASSERT_EQ(land->brushes.size(), 1u);
    EXPECT_EQ(land->brushes[0].cells[0].weight, 0.5f);
  }
  land->LoadBrushesText("/nonexistent-folder/brushes.txt");
  EXPECT_EQ(land->brushCount, 1);
  unlink(path.c_str());
}

}  // namespace
}  // namespace terrain_test
