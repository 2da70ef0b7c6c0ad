// mediagen: the procedural media come out the same on every run, in the sizes and formats the
// resources need, and the clock glyphs are bright on black.
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using packtest::ReadFile;

std::string Mediagen() { return std::string(FENMARROW_BINARY_DIR) + "/bin/mediagen"; }

uint32_t Le(const std::vector<uint8_t>& d, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | d[at + size_t(i)];
  return v;
}

struct Gray {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // luminance, rows top first
};

Gray DecodeJpeg(const std::vector<uint8_t>& bytes) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_GRAYSCALE;
  jpeg_start_decompress(&info);
  Gray image{int(info.output_width), int(info.output_height), {}};
  image.pixels.resize(size_t(image.width) * size_t(image.height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.pixels.data() + size_t(info.output_scanline) * size_t(image.width);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return image;
}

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
  EXPECT_EQ(Le(box, 12, 2), 256u);
  EXPECT_EQ(Le(box, 14, 2), 128u);
  EXPECT_EQ(box[16], 32);
  EXPECT_EQ(ReadFile(work / "a/loading_494.tga"),
            (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 255, 255, 255, 0}));
  EXPECT_EQ(DecodeJpeg(ReadFile(work / "a/loading_497.jpg")).width, 512);
  // Dialog pictures at their sizes.
  const struct { const char* file; uint32_t width, height; } bitmaps[] = {
      {"config_434.bmp", 190, 144}, {"about_437.bmp", 70, 70}};
  for (const auto& bitmap : bitmaps) {
    const std::vector<uint8_t> bmp = ReadFile(work / std::string("a/") + bitmap.file);
    EXPECT_EQ(Le(bmp, 18, 4), bitmap.width) << bitmap.file;
    EXPECT_EQ(Le(bmp, 22, 4), bitmap.height) << bitmap.file;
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
  EXPECT_EQ(Le(bell, 20, 2), 1u);
  EXPECT_EQ(Le(bell, 22, 2), 1u);
  EXPECT_EQ(Le(bell, 24, 4), 22050u);
  EXPECT_EQ(Le(bell, 34, 2), 16u);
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
    const Gray glyph = DecodeJpeg(ReadFile(work / (std::string("archive452/Digits/digit_") + name + ".JPG")));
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
