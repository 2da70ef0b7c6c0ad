// mediagen: the procedural media come out the same on every run, in the sizes and formats the
// resources need, and the clock glyphs are bright on black.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Jpeg.h"
#include "LittleEndian.h"
#include "TestSupport.h"

namespace {

using packtest::ReadFile;
using tools::Get16;
using tools::Get32;

std::string Mediagen() { return std::string(FENMARROW_BINARY_DIR) + "/bin/mediagen"; }

TEST(MediagenTest, SameBytesOnEveryRunInTheFormatsTheResourcesNeed) {
  packtest::TempDir work;
  ASSERT_EQ(packtest::RunProgram({Mediagen(), work / "a"}).exitCode, 0);
  ASSERT_EQ(packtest::RunProgram({Mediagen(), work / "b"}).exitCode, 0);
  const packtest::Tree first = packtest::ReadTree(work / "a");
  EXPECT_TRUE(first == packtest::ReadTree(work / "b"));
  EXPECT_EQ(first.size(), 2u + 15u + 9u);  // two folders, the glyphs, the other pictures

  // Loading screen: the corner box is a 256 x 128 TGA with alpha; the other boxes one white
  // pixel with alpha 0.
  const std::vector<uint8_t> box = ReadFile(work / "a/loading_493.tga");
  EXPECT_EQ(Get16(&box[12]), 256u);
  EXPECT_EQ(Get16(&box[14]), 128u);
  EXPECT_EQ(box[16], 32);
  EXPECT_EQ(ReadFile(work / "a/loading_494.tga"),
            (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 255, 255, 255, 0}));
  EXPECT_EQ(tools::DecodeJpeg(ReadFile(work / "a/loading_497.jpg"), 1).width, 512);
  // Dialog pictures at their sizes.
  const struct { const char* file; uint32_t width, height; } bitmaps[] = {
      {"config_434.bmp", 190, 144}, {"about_437.bmp", 70, 70}};
  for (const auto& bitmap : bitmaps) {
    const std::vector<uint8_t> bmp = ReadFile(work / std::string("a/") + bitmap.file);
    EXPECT_EQ(Get32(&bmp[18]), bitmap.width) << bitmap.file;
    EXPECT_EQ(Get32(&bmp[22]), bitmap.height) << bitmap.file;
  }
}

TEST(MediagenTest, LandscapeIsTheSameOnEveryRun) {
  packtest::TempDir work;
  ASSERT_EQ(packtest::RunProgram({Mediagen(), "landscape", work / "a"}).exitCode, 0);
  ASSERT_EQ(packtest::RunProgram({Mediagen(), "landscape", work / "b"}).exitCode, 0);
  const packtest::Tree first = packtest::ReadTree(work / "a");
  EXPECT_TRUE(first == packtest::ReadTree(work / "b"));
  // Five folders (Data, Models, texture, texture/SkyBox, texture/Terra) and 53 files: the six
  // data files, 15 terrain and sky pictures, 15 scene textures, nine models and their eight
  // textures.
  EXPECT_EQ(first.size(), 5u + 53u);
}

TEST(MediagenTest, SoundsAreTheSameOnEveryRunAndTheBellIsPcmMono16BitAt22050Hz) {
  packtest::TempDir work;
  ASSERT_EQ(packtest::RunProgram({Mediagen(), "--sounds", work / "a"}).exitCode, 0);
  ASSERT_EQ(packtest::RunProgram({Mediagen(), "--sounds", work / "b"}).exitCode, 0);
  const packtest::Tree first = packtest::ReadTree(work / "a");
  EXPECT_TRUE(first == packtest::ReadTree(work / "b"));
  EXPECT_EQ(first.size(), 4u);
  const std::vector<uint8_t> bell = ReadFile(work / "a/bell_476.wav");
  EXPECT_EQ(Get16(&bell[20]), 1u);
  EXPECT_EQ(Get16(&bell[22]), 1u);
  EXPECT_EQ(Get32(&bell[24]), 22050u);
  EXPECT_EQ(Get16(&bell[34]), 16u);
  for (const char* ogg : {"a/music_468.ogg", "a/effect_475.ogg", "a/ambient_477.ogg"})
    EXPECT_EQ(ReadFile(work / ogg)[0], 'O') << ogg;
}

TEST(MediagenTest, GlyphsAreBrightOnBlackAndTellApart) {
  packtest::TempDir work;
  ASSERT_EQ(packtest::RunProgram({Mediagen(), work.Path()}).exitCode, 0);
  const char* const names[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ddot", "dot", "A", "M", "P"};
  std::vector<std::vector<uint8_t>> seen;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const tools::Picture glyph =
        tools::DecodeJpeg(ReadFile(work / (std::string("archive452/Digits/digit_") + name + ".JPG")), 1);
    ASSERT_EQ(glyph.width, 64);
    ASSERT_EQ(glyph.height, 64);
    int bright = 0;
    for (uint8_t p : glyph.pixels) bright += p > 200;
    EXPECT_GT(bright, 30);                               // a visible glyph ...
    EXPECT_LT(bright, 64 * 64 / 3);                      // ... on a mostly dark ground
    EXPECT_LT(glyph.pixels[0] + glyph.pixels[63], 20);  // black corners
    for (const auto& other : seen) EXPECT_NE(other, glyph.pixels);
    seen.push_back(glyph.pixels);
  }
}

}  // namespace
