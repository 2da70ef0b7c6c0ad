// Any bytes through the image decoders; a decoded image also goes through the resampler and
// the mip halving, as texture creation would take it.
#include "Image.h"
#include "ImageResample.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  d3dx8::Image image;
  if (d3dx8::DecodeImage(data, size, &image) != d3dx8::DecodeStatus::Ok) return 0;
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) __builtin_trap();
  // Keep the work per input small: large images are decoded but not filtered.
  if (image.pixels.size() > 256 * 256) return 0;
  d3dx8::Image scaled;
  d3dx8::ResampleImage(image, 7, 3, d3dx8::ResampleFilter::Triangle, {}, &scaled);
  d3dx8::Image level = image;
  while (level.width > 1 || level.height > 1) {
    d3dx8::Image next;
    if (d3dx8::HalveImageBox(level, &next) != d3dx8::DecodeStatus::Ok) break;
    level = std::move(next);
  }
  return 0;
}
