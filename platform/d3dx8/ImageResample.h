// Resizing of decoded images and the box-filtered halving of mip-map levels.
#pragma once

#include "Image.h"

namespace d3dx8 {

enum class ResampleFilter {
  None,      // no filtering: the source's top-left corner is copied, the rest is 0
  Point,     // nearest source pixel
  Linear,    // bilinear: a tent of one source pixel
  Triangle,  // a tent as wide as the scale factor (at least one pixel)
  Box,       // each destination pixel averages the source area it covers
};

// What happens to filter taps past an edge: wrapping round (the default, textures tile) or
// mirroring back into the image.
struct ResampleEdges {
  bool mirrorU = false;
  bool mirrorV = false;
};

// `out` becomes `src` scaled to width x height (both at least 1). OutOfMemory when the pixels
// cannot be had.
DecodeStatus ResampleImage(const Image& src, uint32_t width, uint32_t height, ResampleFilter filter,
                           ResampleEdges edges, Image* out);

// The next mip level: max(1, width / 2) x max(1, height / 2), each pixel the rounded average of
// the 2 x 2 (or 2 x 1) source pixels it covers; odd sizes go through the box resampler.
DecodeStatus HalveImageBox(const Image& src, Image* out);

// Number of levels of a full chain down to 1 x 1.
uint32_t FullMipCount(uint32_t width, uint32_t height);

}  // namespace d3dx8
