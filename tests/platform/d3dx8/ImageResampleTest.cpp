// Resizing and mip-map halving of decoded images.
#include "ImageResample.h"

#include <gtest/gtest.h>

namespace {

using d3dx8::DecodeStatus;
using d3dx8::Image;
using d3dx8::ResampleFilter;

// Checks the mip count, halving and resizing functions by building small images in memory and
// comparing the packed ARGB results with values worked out by hand or by a plain reference loop.
// Each scaling call returns a status and fills an output image, so the status is asserted before
// any pixel is read. This helper does not check that size and pixels agree, so a caller must pass
// exactly w * h values, row by row.
Image Make(uint32_t w, uint32_t h, std::vector<uint32_t> px) {
  Image image;
  image.width = w;
  image.height = h;
  image.pixels = std::move(px);
  return image;
}

TEST(ImageResample, FullMipCountReachesOneByOne) {
  struct Case {
    uint32_t w, h, levels;
  };
  // The larger side sets the count, and a side that reaches 1 stays there: 5 x 3 goes to 2 x 1 and
  // then 1 x 1, which makes 3 levels.
  const Case cases[] = {{1, 1, 1}, {2, 1, 2}, {256, 256, 9}, {256, 64, 9}, {64, 256, 9}, {5, 3, 3}, {1024, 1, 11}};
  for (const Case& c : cases) EXPECT_EQ(c.levels, d3dx8::FullMipCount(c.w, c.h)) << c.w << "x" << c.h;
}

TEST(ImageResample, HalvingAveragesEachBlockRoundingHalvesUp) {
  // Channels per 2 x 2 block: a 0,0,0,0 -> 0; r 1,1,0,0 -> 0.5 -> 1; g 255,255,255,0 -> 191.25
  // -> 191; b 10,11,12,13 -> 11.5 -> 12.
  const Image src = Make(2, 2, {0x0001ff0au, 0x0001ff0bu, 0x0000ff0cu, 0x0000000du});
  Image out;
  ASSERT_EQ(DecodeStatus::Ok, d3dx8::HalveImageBox(src, &out));
  EXPECT_EQ(1u, out.width);
  EXPECT_EQ(1u, out.height);
  EXPECT_EQ(0x0001bf0cu, out.pixels[0]);

  // A 4 x 1 strip halves along x only.
  const Image strip = Make(4, 1, {0xff000000u, 0xff0000ffu, 0x00ffffffu, 0x00ffffffu});
  ASSERT_EQ(DecodeStatus::Ok, d3dx8::HalveImageBox(strip, &out));
  // Blue 0x00 and 0xff average to 127.5, which rounds up to 0x80.
  EXPECT_EQ((std::vector<uint32_t>{0xff000080u, 0x00ffffffu}), out.pixels);
}

TEST(ImageResample, HalvingEveryBlockOfALargerImageChannelByChannel) {
  std::vector<uint32_t> px(10 * 6);
  uint32_t state = 12345;
  // Unsigned arithmetic wraps and the seed is fixed, so each run tests the same pixels.
  for (uint32_t& p : px) p = state = state * 1664525u + 1013904223u;
  // Indexes 0, 1, 10 and 11 form the top-left block of a 10-wide image. Each channel sums to 1020,
  // which no longer fits in eight bits, and (1020 + 2) / 4 must still give 255.
  px[0] = px[1] = px[10] = px[11] = 0xffffffffu;  // the largest sums
  const Image src = Make(10, 6, px);
  Image out;
  ASSERT_EQ(DecodeStatus::Ok, d3dx8::HalveImageBox(src, &out));
  ASSERT_EQ(5u, out.width);
  ASSERT_EQ(3u, out.height);
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 5; ++x) {
      uint32_t expected = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // Starting at 2, half the divisor, makes the integer division round halves up: samples
        // adding up to 2 give (2 + 2) / 4 = 1.
        uint32_t sum = 2;
        for (uint32_t j = 0; j < 2; ++j)
          for (uint32_t i = 0; i < 2; ++i) sum += (px[(2 * y + j) * 10 + 2 * x + i] >> shift) & 0xff;
        expected |= (sum / 4) << shift;
      }
      EXPECT_EQ(expected, out.pixels[y * 5 + x]) << x << "," << y;
    }
}

TEST(ImageResample, OddSizesHalveThroughTheBoxFilter) {
  const Image src = Make(3, 1, {0xff000000u, 0xff000060u, 0xff0000c0u});
  Image out;
  ASSERT_EQ(DecodeStatus::Ok, d3dx8::HalveImageBox(src, &out));
  ASSERT_EQ(1u, out.width);
  EXPECT_EQ(0xff000060u, out.pixels[0]);  // the mean of the three
}

TEST(ImageResample, FiltersKeepAFlatImageFlatAndMatchTheirShapes) {
  const Image flat = Make(3, 5, std::vector<uint32_t>(15, 0x80405060u));
  for (ResampleFilter f : {ResampleFilter::Point, ResampleFilter::Linear, ResampleFilter::Triangle, ResampleFilter::Box}) {
    // Enlarge both axes, shrink to one pixel, then enlarge x while shrinking y. Filter weights
    // that did not add up to one would shift the flat colour.
    for (auto [w, h] : {std::pair{4u, 8u}, std::pair{1u, 1u}, std::pair{7u, 2u}}) {
      Image out;
      ASSERT_EQ(DecodeStatus::Ok, d3dx8::ResampleImage(flat, w, h, f, {}, &out));
      ASSERT_EQ(size_t(w) * h, out.pixels.size());
      for (uint32_t p : out.pixels) EXPECT_EQ(0x80405060u, p) << int(f) << " " << w << "x" << h;
    }
  }

  // 4 x 1 -> 2 x 1: box averages pairs; point takes the pixel under each centre.
  const Image ramp = Make(4, 1, {0xff000000u, 0xff000040u, 0xff000080u, 0xff0000c0u});
  Image out;
  ASSERT_EQ(DecodeStatus::Ok, d3dx8::ResampleImage(ramp, 2, 1, ResampleFilter::Box, {}, &out));
  EXPECT_EQ((std::vector<uint32_t>{0xff000020u, 0xff0000a0u}), out.pixels);
  ASSERT_EQ(DecodeStatus::Ok, d3dx8::ResampleImage(ramp, 2, 1, ResampleFilter::Point, {}, &out));
  // The target centres fall at (0 + 0.5) * 2 = 1 and (1 + 0.5) * 2 = 3 in the source, so pixels 1
  // and 3 are taken.
  EXPECT_EQ((std::vector<uint32_t>{0xff000040u, 0xff0000c0u}), out.pixels);
  // None copies the corner and pads with 0.
  ASSERT_EQ(DecodeStatus::Ok, d3dx8::ResampleImage(ramp, 5, 2, ResampleFilter::None, {}, &out));
  EXPECT_EQ(0xff0000c0u, out.pixels[3]);
  EXPECT_EQ(0u, out.pixels[4]);
  // The output is 5 wide, so index 5 starts the second row, which the source does not have.
  EXPECT_EQ(0u, out.pixels[5]);
}

TEST(ImageResample, TentTapsWrapOrMirrorAtTheEdges) {
  // Doubling 2 x 1 bilinearly: the outer samples reach past the edge by a quarter pixel.
  const Image pair = Make(2, 1, {0xff000000u, 0xff0000ffu});
  Image out;
  ASSERT_EQ(DecodeStatus::Ok, d3dx8::ResampleImage(pair, 4, 1, ResampleFilter::Linear, {}, &out));
  // Wrapping: the left edge mixes in the right pixel (a quarter of it).
  EXPECT_EQ(0xff000040u, out.pixels[0]);
  // Three quarters of 255 is 191.25, which rounds to 0xbf; the remaining quarter comes from the
  // black left pixel.
  EXPECT_EQ(0xff0000bfu, out.pixels[3]);
  // With both axes mirrored, the tap past an edge lands on the edge pixel again, so the outer
  // pixels keep their exact colours.
  ASSERT_EQ(DecodeStatus::Ok, d3dx8::ResampleImage(pair, 4, 1, ResampleFilter::Linear, {true, true}, &out));
  EXPECT_EQ(0xff000000u, out.pixels[0]);
  EXPECT_EQ(0xff0000ffu, out.pixels[3]);
}

}  // namespace
