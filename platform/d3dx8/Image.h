// Decoded images and the pure functions that make and reshape them, inside the D3DX layer.
//
// Every decoder turns the bytes of one image file into 32-bit ARGB pixels (alpha in the top
// byte), top row first. Decoders read only inside [data, data + size), never trust a size from
// the file, and refuse images wider or taller than kMaxImageSide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3dx8 {

// Largest width or height a decoder accepts; larger files are reported as invalid data.
constexpr uint32_t kMaxImageSide = 8192;

enum class DecodeStatus {
  Ok,
  InvalidData,  // not an image we read, truncated, inconsistent or too large
  OutOfMemory,
};

enum class ImageFile { Bmp, Jpeg, Tga, Png };

struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  bool hasAlpha = false;         // the file carries an alpha channel of its own
  uint32_t fileBits = 32;        // bits per pixel in the file: 8 (palettised), 24 or 32
  ImageFile file = ImageFile::Bmp;
  std::vector<uint32_t> pixels;  // width x height ARGB values, row by row, top row first
};

// Picks the decoder by the file's signature (JPEG, PNG, BMP; TGA, which has none, last).
DecodeStatus DecodeImage(const uint8_t* data, size_t size, Image* out);

DecodeStatus DecodeJpeg(const uint8_t* data, size_t size, Image* out);
DecodeStatus DecodePng(const uint8_t* data, size_t size, Image* out);
DecodeStatus DecodeBmp(const uint8_t* data, size_t size, Image* out);
DecodeStatus DecodeTga(const uint8_t* data, size_t size, Image* out);

// True when width x height passes the side limit; sizes the pixel vector (OutOfMemory when it
// cannot be had).
DecodeStatus AllocateImage(uint32_t width, uint32_t height, Image* out);

// Little-endian field readers for the header parsers; the caller checks the bounds first.
inline uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace d3dx8
