// Small image files made in the tests: BMP and TGA written byte by byte, JPEG and PNG encoded
// with the libraries the decoders use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3dx8test {

using Bytes = std::vector<uint8_t>;

// ARGB pixels, top row first.
struct Pixels {
  uint32_t width, height;
  std::vector<uint32_t> argb;
};

// Uncompressed BMP of 24 or 32 bits, bottom-up unless topDown.
Bytes MakeBmp(const Pixels& p, int bits, bool topDown = false);
// Palettised BMP of 1, 4 or 8 bits: one index per pixel (top row first), palette of ARGB
// entries (alpha ignored).
Bytes MakeBmp8(uint32_t width, uint32_t height, const std::vector<uint8_t>& indices,
               const std::vector<uint32_t>& palette, int bits = 8);
// Uncompressed (type 2) TGA of 24 or 32 bits; bottom origin unless topOrigin.
Bytes MakeTga(const Pixels& p, int bits, bool topOrigin = false);
// TGA header only, for run-length files whose packets the test writes itself.
Bytes MakeTgaHeader(uint32_t width, uint32_t height, int bits, uint8_t type, bool topOrigin);
Bytes MakeJpeg(const Pixels& p, int quality = 100);
Bytes MakePng(const Pixels& p, bool alpha);

void PutLe16(Bytes& b, size_t at, uint32_t v);
void PutLe32(Bytes& b, size_t at, uint32_t v);

}  // namespace d3dx8test
