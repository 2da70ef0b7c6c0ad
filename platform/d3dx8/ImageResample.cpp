// Separable resampling with per-axis weight tables; channels are filtered independently in
// float and rounded to the nearest byte.
#include "ImageResample.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace d3dx8 {
namespace {

// Scales images by first working out, for each destination column and row, which source pixels
// count and by how much, then summing the products of both weights per channel. ResampleImage
// builds these tap lists through BuildTaps, which picks the filter. HalveImageBox makes mip levels
// with integer arithmetic when the sizes are even or 1, and falls back to ResampleImage for odd
// ones. Results are built in a local image and moved to the output only on success.
struct Tap {
  uint32_t index;
  float weight;
};

// The taps of every destination position along one axis; weights of a position sum to 1.
using AxisTaps = std::vector<std::vector<Tap>>;

// Brings a tap position outside 0..n-1 back into range. The remainder is taken twice because %
// keeps the sign of a negative i. With n = 4, wrapping turns -1 into 3; mirroring repeats the edge
// pixel, so -1 gives 0 and 4 gives 3.
uint32_t EdgeIndex(int64_t i, uint32_t n, bool mirror) {
  const int64_t size = n;
  if (!mirror) return static_cast<uint32_t>(((i % size) + size) % size);
  const int64_t period = 2 * size;
  int64_t m = ((i % period) + period) % period;
  return static_cast<uint32_t>(m < size ? m : period - 1 - m);
}

// Weights each source pixel by the share of the span lo..hi it covers. From 5 pixels to 2 the
// scale is 2.5, so x = 0 takes pixels 0, 1 and 2 with weights 0.4, 0.4 and 0.2.
std::vector<Tap> BoxTaps(uint32_t x, double scale, uint32_t srcSize) {
  std::vector<Tap> taps;
  const double lo = x * scale, hi = (x + 1) * scale;
  for (int64_t i = static_cast<int64_t>(std::floor(lo)); static_cast<double>(i) < hi; ++i) {
    const double cover = std::min(hi, static_cast<double>(i + 1)) - std::max(lo, static_cast<double>(i));
    if (cover > 0) taps.push_back({EdgeIndex(i, srcSize, false), static_cast<float>(cover / scale)});
  }
  return taps;
}

std::vector<Tap> TentTaps(uint32_t x, double scale, double radius, uint32_t srcSize, bool mirror) {
  std::vector<Tap> taps;
  // Maps pixel centres to pixel centres. From 4 pixels to 2, x = 0 lands at 0.5, midway between
  // source pixels 0 and 1; radius 1 weights them equally, while radius 2 takes pixels -1 to 2 with
  // 0.125, 0.375, 0.375 and 0.125.
  const double centre = (x + 0.5) * scale - 0.5;
  double total = 0;
  for (int64_t i = static_cast<int64_t>(std::ceil(centre - radius)); i <= static_cast<int64_t>(std::floor(centre + radius)); ++i) {
    const double w = 1.0 - std::abs(static_cast<double>(i) - centre) / radius;
    if (w <= 0) continue;
    taps.push_back({EdgeIndex(i, srcSize, mirror), static_cast<float>(w)});
    total += w;
  }
  // The total cannot be 0: with a radius of at least 1, the pixel nearest the centre weighs at
  // least 0.5.
  for (Tap& t : taps) t.weight = static_cast<float>(t.weight / total);
  return taps;
}

AxisTaps BuildTaps(uint32_t srcSize, uint32_t dstSize, ResampleFilter filter, bool mirror) {
  const double scale = static_cast<double>(srcSize) / dstSize;
  AxisTaps axis(dstSize);
  for (uint32_t x = 0; x < dstSize; ++x) {
    switch (filter) {
      case ResampleFilter::None:
      case ResampleFilter::Point: {
        const uint32_t i = filter == ResampleFilter::None ? x
                                                          : static_cast<uint32_t>(std::floor((x + 0.5) * scale));
        // Under None, positions past the source get no tap, so their sums stay 0 and the pixel
        // comes out transparent black.
        if (i < srcSize) axis[x].push_back({i, 1.0f});
        break;
      }
      case ResampleFilter::Linear: axis[x] = TentTaps(x, scale, 1.0, srcSize, mirror); break;
      case ResampleFilter::Triangle: axis[x] = TentTaps(x, scale, std::max(1.0, scale), srcSize, mirror); break;
      case ResampleFilter::Box: axis[x] = BoxTaps(x, scale, srcSize); break;
    }
  }
  return axis;
}

uint32_t RoundChannel(float v) {
  // Written as a negated comparison so that NaN also gives 0.
  if (!(v > 0.0f)) return 0;
  return v >= 255.0f ? 255u : static_cast<uint32_t>(v + 0.5f);
}

uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xffu; }

}  // namespace

DecodeStatus ResampleImage(const Image& src, uint32_t width, uint32_t height, ResampleFilter filter,
                           ResampleEdges edges, Image* out) {
  if (src.width == 0 || src.height == 0) return DecodeStatus::InvalidData;
  Image dst;
  DecodeStatus status = AllocateImage(width, height, &dst);
  if (status != DecodeStatus::Ok) return status;
  // Only hasAlpha carries over; file and fileBits keep the defaults of a new Image.
  dst.hasAlpha = src.hasAlpha;
  // At scale 1 every filter reduces to a single tap of weight 1, so a plain copy gives the same
  // pixels.
  if (width == src.width && height == src.height) {
    dst.pixels = src.pixels;
    *out = std::move(dst);
    return DecodeStatus::Ok;
  }
  try {
    const AxisTaps tx = BuildTaps(src.width, width, filter, edges.mirrorU);
    const AxisTaps ty = BuildTaps(src.height, height, filter, edges.mirrorV);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        float acc[4] = {0, 0, 0, 0};
        for (const Tap& v : ty[y]) {
          const uint32_t* row = src.pixels.data() + static_cast<size_t>(v.index) * src.width;
          for (const Tap& u : tx[x]) {
            const float w = v.weight * u.weight;
            // c runs alpha, red, green, blue (shifts 24, 16, 8, 0), the order Argb takes below.
            for (int c = 0; c < 4; ++c) acc[c] += w * static_cast<float>(Channel(row[u.index], 24 - 8 * c));
          }
        }
        dst.pixels[static_cast<size_t>(y) * width + x] =
            Argb(RoundChannel(acc[0]), RoundChannel(acc[1]), RoundChannel(acc[2]), RoundChannel(acc[3]));
      }
    }
  } catch (const std::bad_alloc&) {
    return DecodeStatus::OutOfMemory;
  }
  *out = std::move(dst);
  return DecodeStatus::Ok;
}

namespace {

// Every 2 x 2 block of src into one pixel of dst (half the size each way): per channel the sum
// of the four plus 2, over 4. Two channels at a time in 16-bit lanes, which the sums (at most
// 1022) never overflow.
void HalveBlocks(const Image& src, Image* dst) {
  // Needs both source sides even, which HalveImageBox ensures. Adding 2 before the division rounds
  // to nearest: 10, 11, 11, 12 sum to 44, and 46 / 4 gives 11.
  constexpr uint32_t kLanes = 0x00ff00ffu, kHalf = 0x00020002u;
  for (uint32_t y = 0; y < dst->height; ++y) {
    const uint32_t* top = src.pixels.data() + static_cast<size_t>(2 * y) * src.width;
    const uint32_t* bottom = top + src.width;
    uint32_t* row = dst->pixels.data() + static_cast<size_t>(y) * dst->width;
    for (uint32_t x = 0; x < dst->width; ++x) {
      const uint32_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
      const uint32_t even = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + kHalf;
      const uint32_t odd = ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) + ((d >> 8) & kLanes) + kHalf;
      // The shift pushes the upper lane's two lowest bits into the top of the lower lane; the mask
      // clears them.
      row[x] = ((even >> 2) & kLanes) | (((odd >> 2) & kLanes) << 8);
    }
  }
}

}  // namespace

DecodeStatus HalveImageBox(const Image& src, Image* out) {
  const uint32_t w = std::max(1u, src.width / 2), h = std::max(1u, src.height / 2);
  // A side of 1 does not count as odd, since it stays 1 and needs no fractional coverage.
  const bool oddX = src.width > 1 && src.width % 2 != 0;
  const bool oddY = src.height > 1 && src.height % 2 != 0;
  if (oddX || oddY) return ResampleImage(src, w, h, ResampleFilter::Box, {}, out);

  Image dst;
  DecodeStatus status = AllocateImage(w, h, &dst);
  if (status != DecodeStatus::Ok) return status;
  dst.hasAlpha = src.hasAlpha;
  const uint32_t sx = src.width > 1 ? 2 : 1, sy = src.height > 1 ? 2 : 1;
  if (sx == 2 && sy == 2) {
    HalveBlocks(src, &dst);
    *out = std::move(dst);
    return DecodeStatus::Ok;
  }
  // Here at least one side is 1, so n is 2, or 1 for a 1 x 1 source, which is copied. Adding n / 2
  // rounds halves up: 10 and 11 give 22 / 2 = 11.
  const uint32_t n = sx * sy;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t sum[4] = {0, 0, 0, 0};
      for (uint32_t j = 0; j < sy; ++j)
        for (uint32_t i = 0; i < sx; ++i) {
          const uint32_t p = src.pixels[static_cast<size_t>(y * sy + j) * src.width + x * sx + i];
          for (int c = 0; c < 4; ++c) sum[c] += Channel(p, 24 - 8 * c);
        }
      dst.pixels[static_cast<size_t>(y) * w + x] =
          Argb((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n, (sum[3] + n / 2) / n);
    }
  }
  *out = std::move(dst);
  return DecodeStatus::Ok;
}

uint32_t FullMipCount(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  // The longer side decides, halved with rounding down as in HalveImageBox: 5 x 3 goes 5, 2, 1 and
  // has 3 levels.
  for (uint32_t side = std::max(width, height); side > 1; side /= 2) ++levels;
  return levels;
}

}  // namespace d3dx8
