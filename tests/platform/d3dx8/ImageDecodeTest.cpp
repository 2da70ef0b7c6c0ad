// The image decoders on small files made here, and on broken ones.
#include "Image.h"
#include "ImageFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using d3dx8::DecodeImage;
using d3dx8::DecodeStatus;
using d3dx8::Image;
using d3dx8test::Bytes;
using d3dx8test::Pixels;

// 3 x 2, so 24-bit rows need padding; corners tell flips apart.
const Pixels kSample{3, 2, {0x80102030u, 0xff405060u, 0x00708090u, 0x40a0b0c0u, 0xffd0e0f0u, 0x7f010203u}};

// What a pixel should decode to when the file carries no alpha: 0x00708090 becomes 0xff708090.
uint32_t Opaque(uint32_t argb) { return argb | 0xff000000u; }

DecodeStatus Decode(const Bytes& b, Image* image) { return DecodeImage(b.data(), b.size(), image); }

// Image pixels are expected as rows from the top whatever the file's origin, so all four files are
// compared with the same sample in the same order.
TEST(ImageDecode, UncompressedBmpAndTgaKeepPixelsAndOrientation) {
  struct Case {
    const char* name;
    Bytes file;
    bool alpha;
  };
  const Case cases[] = {
      {"bmp 24 bottom-up", d3dx8test::MakeBmp(kSample, 24), false},
      {"bmp 32 top-down", d3dx8test::MakeBmp(kSample, 32, true), false},  // 4th byte is no alpha
      {"tga 24 bottom origin", d3dx8test::MakeTga(kSample, 24), false},
      {"tga 32 top origin", d3dx8test::MakeTga(kSample, 32, true), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    ASSERT_EQ(DecodeStatus::Ok, Decode(c.file, &image));
    EXPECT_EQ(3u, image.width);
    EXPECT_EQ(2u, image.height);
    EXPECT_EQ(c.alpha, image.hasAlpha);
    for (size_t i = 0; i < kSample.argb.size(); ++i)
      EXPECT_EQ(c.alpha ? kSample.argb[i] : Opaque(kSample.argb[i]), image.pixels[i]) << "pixel " << i;
  }
}

TEST(ImageDecode, PalettisedBmpLooksUpEachIndex) {
  // 9 x 2 so the 1- and 4-bit rows span bytes and need padding; index 3 lies past a 3-entry
  // palette and reads as black.
  const std::vector<uint32_t> palette = {0x112233u, 0x445566u, 0x778899u};
  // Nine pixels take 2, 5 and 9 bytes at 1, 4 and 8 bits, padded to 4, 8 and 12. The index past
  // the palette is pixel 12, the fourth of the second row.
  const std::vector<uint8_t> indices = {0, 1, 2, 1, 0, 0, 1, 2, 2, /**/ 2, 1, 0, 3, 1, 1, 0, 0, 2};
  for (int bits : {1, 4, 8}) {
    SCOPED_TRACE(bits);
    std::vector<uint8_t> used = indices;
    // One bit can hold only 0 and 1, so 2 becomes 0 and 3 becomes 1, and the palette is cut to two
    // entries to match. The index past the palette is therefore tried only at 4 and 8 bits.
    if (bits == 1)
      for (uint8_t& i : used) i &= 1;
    Image image;
    ASSERT_EQ(DecodeStatus::Ok, Decode(d3dx8test::MakeBmp8(9, 2, used, bits == 1 ? std::vector<uint32_t>{palette[0], palette[1]} : palette, bits), &image));
    // The reported depth is 8 for all three files, even those that store 1 or 4 bits.
    EXPECT_EQ(8u, image.fileBits);
    // Has to stop the test on a mismatch, because the loop below indexes the pixels.
    ASSERT_EQ(18u, image.pixels.size());
    for (size_t i = 0; i < used.size(); ++i)
      EXPECT_EQ(used[i] < 3 ? 0xff000000u | palette[used[i]] : 0xff000000u, image.pixels[i]) << "pixel " << i;
  }
}

TEST(ImageDecode, RunLengthTgaPacketsMayCrossRows) {
  // 3 x 2 top-origin, 24 bits: a run of 4 red (crosses into row 2), then 2 raw pixels.
  Bytes file = d3dx8test::MakeTgaHeader(3, 2, 24, 10, true);
  // The high bit marks a run and the low seven bits hold the count less one: 0x83 repeats the next
  // pixel 4 times, 0x01 is followed by 2 literal pixels. Bytes go blue, green, red, so 0, 0, 255
  // is red.
  const uint8_t packets[] = {0x83, 0, 0, 255, 0x01, 255, 0, 0, 0, 255, 0};
  file.insert(file.end(), std::begin(packets), std::end(packets));
  Image image;
  ASSERT_EQ(DecodeStatus::Ok, Decode(file, &image));
  EXPECT_EQ((std::vector<uint32_t>{0xffff0000u, 0xffff0000u, 0xffff0000u, 0xffff0000u, 0xff0000ffu, 0xff00ff00u}),
            image.pixels);

  // The same with the bottom origin: rows swap.
  file[17] = 0;
  ASSERT_EQ(DecodeStatus::Ok, Decode(file, &image));
  // The file's second row, red, blue, green, is now the top one, so blue is at index 1 and the
  // all-red row starts at index 3.
  EXPECT_EQ(0xff0000ffu, image.pixels[1]);
  EXPECT_EQ(0xffff0000u, image.pixels[3]);
}

TEST(ImageDecode, JpegAndPngThroughTheirLibraries) {
  // A single flat colour, because JPEG is lossy and would blur edges; each channel then only needs
  // a small tolerance.
  Pixels flat{16, 8, std::vector<uint32_t>(16 * 8, 0xff3080c0u)};
  Image image;
  ASSERT_EQ(DecodeStatus::Ok, Decode(d3dx8test::MakeJpeg(flat), &image));
  EXPECT_EQ(16u, image.width);
  EXPECT_EQ(8u, image.height);
  EXPECT_FALSE(image.hasAlpha);
  // Index 37 is column 5 of row 2 in a 16-pixel row; the shifts pick blue, green and red.
  for (int shift : {0, 8, 16}) EXPECT_NEAR(int((0xff3080c0u >> shift) & 0xff), int((image.pixels[37] >> shift) & 0xff), 3);
  EXPECT_EQ(0xffu, image.pixels[37] >> 24);

  ASSERT_EQ(DecodeStatus::Ok, Decode(d3dx8test::MakePng(kSample, true), &image));
  EXPECT_TRUE(image.hasAlpha);
  // An exact match, so the colour under zero or partial alpha must survive: 0x00708090 may not
  // come back as black.
  EXPECT_EQ(kSample.argb, image.pixels);
  ASSERT_EQ(DecodeStatus::Ok, Decode(d3dx8test::MakePng(kSample, false), &image));
  EXPECT_FALSE(image.hasAlpha);
  // This sample pixel has alpha 0, so it shows that the missing channel is filled in as opaque.
  EXPECT_EQ(Opaque(kSample.argb[2]), image.pixels[2]);
}

// Every broken file gives InvalidData and an empty image: no crash, no read past the end (the
// sanitizer build watches), and no giant allocation for a small file.
TEST(ImageDecode, BrokenFilesAreInvalidData) {
  const Bytes bmp = d3dx8test::MakeBmp(kSample, 24);
  const Bytes tga = d3dx8test::MakeTga(kSample, 32);
  Pixels big{64, 64, std::vector<uint32_t>(64 * 64, 0xff00ff00u)};
  // Seven does not divide 64, so the odd pixels shift from row to row and the image does not
  // shrink to a few repeated rows before the cuts below.
  for (size_t i = 0; i < big.argb.size(); i += 7) big.argb[i] = 0xff123456u;
  const Bytes jpeg = d3dx8test::MakeJpeg(big, 90);
  const Bytes png = d3dx8test::MakePng(big, true);

  // The helpers take the file by value, so each case damages its own copy and the shared samples
  // stay whole.
  auto truncated = [](Bytes b, size_t keep) { b.resize(keep); return b; };
  auto patched32 = [](Bytes b, size_t at, uint32_t v) { d3dx8test::PutLe32(b, at, v); return b; };
  auto patched16 = [](Bytes b, size_t at, uint32_t v) { d3dx8test::PutLe16(b, at, v); return b; };
  auto patched8 = [](Bytes b, size_t at, uint8_t v) { b[at] = v; return b; };

  Bytes rleOverrun = d3dx8test::MakeTgaHeader(2, 1, 24, 10, false);
  for (uint8_t v : {0x82, 1, 2, 3}) rleOverrun.push_back(v);  // a run of 3 into 2 pixels
  Bytes rleShort = d3dx8test::MakeTgaHeader(4, 1, 24, 10, false);
  for (uint8_t v : {0x03, 1, 2, 3, 4, 5, 6}) rleShort.push_back(v);  // 4 raw pixels, 2 present
  Bytes rleHuge = d3dx8test::MakeTgaHeader(8000, 8000, 32, 10, false);
  // One packet that yields 128 pixels, against the 64,000,000 the header announces, or 256 MB at 4
  // bytes each.
  for (uint8_t v : {0xff, 1, 2, 3, 4}) rleHuge.push_back(v);

  struct Case {
    const char* name;
    Bytes file;
  };
  // Most patches break one header field. In a BMP, 10 is the pixel offset, 14 the info header
  // size, 18 and 22 the width and height, 46 the palette count; height 0x80000000 has no positive
  // counterpart in 32 bits. In a TGA, 0 is the id length, 12 the width and 16 the depth. PNG
  // stores its width high byte first, so the little-endian patch of 0x00400000 at 16 reads as
  // 0x4000, or 16384.
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {'B'}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!', '!', '!', '!'}},
      {"bmp header only", truncated(bmp, 54)},
      {"bmp pixels cut", truncated(bmp, bmp.size() - 1)},
      {"bmp pixel offset past end", patched32(bmp, 10, 0xfffffff0u)},
      {"bmp huge width", patched32(bmp, 18, 0x7fffffffu)},
      {"bmp zero height", patched32(bmp, 22, 0)},
      {"bmp most negative height", patched32(bmp, 22, 0x80000000u)},
      {"bmp 16 bits", patched16(bmp, 28, 16)},
      {"bmp compressed", patched32(bmp, 30, 1)},
      {"bmp info size past end", patched32(bmp, 14, 0x10000u)},
      {"bmp8 palette too long", patched32(d3dx8test::MakeBmp8(2, 2, {0, 0, 0, 0}, {0}), 46, 257)},
      {"bmp8 palette past end", patched32(d3dx8test::MakeBmp8(2, 2, {0, 0, 0, 0}, {0}), 46, 200)},
      {"tga header only", truncated(tga, 18)},
      {"tga pixels cut", truncated(tga, tga.size() - 1)},
      {"tga id past end", patched8(tga, 0, 255)},
      {"tga colour map past end", patched8(patched16(patched8(tga, 1, 1), 5, 0xffff), 7, 24)},
      {"tga palettised type", patched8(tga, 2, 1)},
      {"tga 16 bits", patched8(tga, 16, 16)},
      {"tga zero width", patched16(tga, 12, 0)},
      {"tga too wide", patched16(tga, 12, 9000)},
      {"tga rle run past image", rleOverrun},
      {"tga rle cut", rleShort},
      {"tga rle cannot fill 8000 x 8000", rleHuge},
      {"jpeg cut in half", truncated(jpeg, jpeg.size() / 2)},
      {"jpeg signature only", truncated(jpeg, 3)},
      {"jpeg lossless frame", patched8(jpeg, 3, 0xc3)},
      {"png cut in half", truncated(png, png.size() / 2)},
      {"png signature only", truncated(png, 8)},
      {"png too wide", patched32(patched32(png, 16, 0x00400000u), 29, 0)},  // CRC now wrong too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    // A stale value, so a decoder that fails without resetting the image is caught.
    image.width = 99;
    // The empty file is passed as a null pointer with size 0, which the decoder has to accept.
    EXPECT_EQ(DecodeStatus::InvalidData, DecodeImage(c.file.empty() ? nullptr : c.file.data(), c.file.size(), &image));
    EXPECT_EQ(0u, image.width);
    EXPECT_TRUE(image.pixels.empty());
  }
}

}  // namespace
