// Baseline JPEG to and from 8-bit pixels in memory, for the tools and their tests. libjpeg's
// default error handler ends the program on data it cannot read: callers that may meet damaged
// data look at it first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

// 8-bit pixels, rows top first, `channels` bytes each: 3 for RGB, 1 for luminance.
struct Picture {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;

  const uint8_t* At(int x, int y) const {
    return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * size_t(channels);
  }
};

// The whole file for `rgb` (width x height RGB pixels, rows top first) at `quality` (0..100).
// The same pixels give the same bytes.
std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality);

// The picture in RGB (channels 3) or luminance (channels 1).
Picture DecodeJpeg(const std::vector<uint8_t>& bytes, int channels);

}  // namespace tools
