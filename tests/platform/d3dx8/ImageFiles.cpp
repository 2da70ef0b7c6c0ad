/*
 * Builds small image files in memory from ARGB pixels listed row by row from the top. BMP and TGA
 * are written byte by byte, so tests know where each header field lies and can patch it; JPEG and
 * PNG go through an encoder. The BMP makers share one header builder and fill in the pixel area it
 * leaves zeroed, while the TGA maker appends pixels to a bare header that tests also use for their
 * own packets.
 */
#include "ImageFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <png.h>

#include "Jpeg.h"

namespace d3dx8test {

// Overwrites in place and does not grow the buffer, so at + 1 must already exist. Bits above the
// low 16 are dropped.
void PutLe16(Bytes& b, size_t at, uint32_t v) {
  b[at] = v & 0xff;
  b[at + 1] = (v >> 8) & 0xff;
}

void PutLe32(Bytes& b, size_t at, uint32_t v) {
  PutLe16(b, at, v & 0xffff);
  PutLe16(b, at + 2, v >> 16);
}

namespace {

// The zeroed pixel area matters to both callers: row padding is never written, and MakeBmp8 ORs
// its indices into it.
Bytes BmpHeaders(uint32_t width, uint32_t height, int bits, bool topDown, uint32_t paletteEntries, size_t pixelBytes) {
  const size_t offset = 14 + 40 + paletteEntries * 4;
  Bytes b(offset + pixelBytes, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutLe32(b, 2, static_cast<uint32_t>(b.size()));
  PutLe32(b, 10, static_cast<uint32_t>(offset));
  PutLe32(b, 14, 40);
  PutLe32(b, 18, width);
  // A negative height marks rows stored from the top: 2 becomes 0xfffffffe.
  PutLe32(b, 22, topDown ? static_cast<uint32_t>(-static_cast<int32_t>(height)) : height);
  PutLe16(b, 26, 1);
  PutLe16(b, 28, bits);
  PutLe32(b, 46, paletteEntries);
  return b;
}

}  // namespace

Bytes MakeBmp(const Pixels& p, int bits, bool topDown) {
  // BMP rows are padded to 4 bytes: 3 pixels at 24 bits take 9 bytes and a stride of 12.
  const size_t stride = (p.width * (bits / 8) + 3) / 4 * 4;
  Bytes b = BmpHeaders(p.width, p.height, bits, topDown, 0, stride * p.height);
  const size_t offset = 14 + 40;
  for (uint32_t row = 0; row < p.height; ++row) {
    const uint32_t y = topDown ? row : p.height - 1 - row;
    for (uint32_t x = 0; x < p.width; ++x) {
      const uint32_t c = p.argb[y * p.width + x];
      uint8_t* d = &b[offset + row * stride + x * (bits / 8)];
      d[0] = c & 0xff;
      d[1] = (c >> 8) & 0xff;
      d[2] = (c >> 16) & 0xff;
      if (bits == 32) d[3] = c >> 24;
    }
  }
  return b;
}

Bytes MakeBmp8(uint32_t width, uint32_t height, const std::vector<uint8_t>& indices,
               const std::vector<uint32_t>& palette, int bits) {
  // Rounds up in bits, since a row may end inside a byte: 9 pixels at 4 bits are 36 bits, so 8
  // bytes.
  const size_t stride = (width * bits + 31) / 32 * 4;
  Bytes b = BmpHeaders(width, height, bits, false, static_cast<uint32_t>(palette.size()), stride * height);
  for (size_t i = 0; i < palette.size(); ++i) PutLe32(b, 54 + i * 4, palette[i] & 0xffffff);
  const size_t offset = 54 + palette.size() * 4;
  const int perByte = 8 / bits;
  for (uint32_t row = 0; row < height; ++row)
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t index = indices[(height - 1 - row) * width + x];
      // The leftmost pixel sits in the highest bits: at 4 bits the shifts are 4 then 0, at 1 bit
      // they run from 7 to 0.
      const int shift = 8 - bits * (x % perByte + 1);
      b[offset + row * stride + x / perByte] |= static_cast<uint8_t>(index << shift);
    }
  return b;
}

Bytes MakeTgaHeader(uint32_t width, uint32_t height, int bits, uint8_t type, bool topOrigin) {
  Bytes b(18, 0);
  b[2] = type;
  PutLe16(b, 12, width);
  PutLe16(b, 14, height);
  b[16] = static_cast<uint8_t>(bits);
  // The low bits give the number of alpha bits, and 0x20 says that the first row is the top one.
  b[17] = static_cast<uint8_t>((bits == 32 ? 8 : 0) | (topOrigin ? 0x20 : 0));
  return b;
}

Bytes MakeTga(const Pixels& p, int bits, bool topOrigin) {
  Bytes b = MakeTgaHeader(p.width, p.height, bits, 2, topOrigin);
  for (uint32_t row = 0; row < p.height; ++row) {
    const uint32_t y = topOrigin ? row : p.height - 1 - row;
    for (uint32_t x = 0; x < p.width; ++x) {
      const uint32_t c = p.argb[y * p.width + x];
      b.push_back(c & 0xff);
      b.push_back((c >> 8) & 0xff);
      b.push_back((c >> 16) & 0xff);
      if (bits == 32) b.push_back(c >> 24);
    }
  }
  return b;
}

Bytes MakeJpeg(const Pixels& p, int quality) {
  std::vector<uint8_t> rgb;
  rgb.reserve(p.argb.size() * 3);
  for (const uint32_t c : p.argb) {
    rgb.push_back((c >> 16) & 0xff);
    rgb.push_back((c >> 8) & 0xff);
    rgb.push_back(c & 0xff);
  }
  return tools::EncodeJpeg(rgb, static_cast<int>(p.width), static_cast<int>(p.height), quality);
}

Bytes MakePng(const Pixels& p, bool alpha) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = p.width;
  image.height = p.height;
  // Has to match the byte order pushed below, blue first.
  image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  std::vector<uint8_t> raw;
  for (uint32_t c : p.argb) {
    raw.push_back(c & 0xff);
    raw.push_back((c >> 8) & 0xff);
    raw.push_back((c >> 16) & 0xff);
    if (alpha) raw.push_back(c >> 24);
  }
  png_alloc_size_t size = 0;
  // With no buffer this call only reports the size needed; the second one writes the file. The row
  // stride of 0 means tightly packed rows.
  png_image_write_to_memory(&image, nullptr, &size, 0, raw.data(), 0, nullptr);
  Bytes b(size);
  png_image_write_to_memory(&image, b.data(), &size, 0, raw.data(), 0, nullptr);
  b.resize(size);
  return b;
}

}  // namespace d3dx8test
