// ARGB to texture formats.
#include "PixelFormat.h"

#include <bit>
#include <cstring>

namespace d3dx8 {
namespace {

// 8-bit channel to `bits` bits, rounded to nearest.
uint32_t Narrow(uint32_t v, uint32_t bits) {
  // The 127 is half the divisor, which makes the integer division round. To 5 bits, 128 gives
  // (3968 + 127) / 255 = 16, while 0 and 255 map exactly to 0 and 31.
  const uint32_t max = (1u << bits) - 1;
  return (v * max + 127) / 255;
}

// Alpha is ignored. The weights add up to 1 and the 0.5 rounds, so white reaches about 255.5; the
// clamp keeps the result within a byte.
uint32_t Luminance(uint32_t argb) {
  const float r = static_cast<float>((argb >> 16) & 0xff), g = static_cast<float>((argb >> 8) & 0xff),
              b = static_cast<float>(argb & 0xff);
  const float l = 0.2125f * r + 0.7154f * g + 0.0721f * b + 0.5f;
  return l >= 255.0f ? 255u : static_cast<uint32_t>(l);
}

// Packs a, r, g, b narrowed to the given widths, alpha in the top bits.
uint32_t Pack(uint32_t argb, uint32_t aBits, uint32_t rBits, uint32_t gBits, uint32_t bBits) {
  // Each shift makes room for the next channel, so red 0xffff0000 packed as 5-6-5 is 31 << 11 =
  // 0xf800.
  const uint32_t a = argb >> 24, r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
  uint32_t v = aBits ? Narrow(a, aBits) : 0;
  v = (v << rBits) | Narrow(r, rBits);
  v = (v << gBits) | Narrow(g, gBits);
  v = (v << bBits) | Narrow(b, bBits);
  return v;
}

// Writes the low byte first whatever the host's byte order: 0xf800 in two bytes is 00 f8.
void Store(uint8_t* dst, uint32_t value, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) dst[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Unused X bits are filled with ones, so they read as opaque. For R8G8B8 the filled byte is
// dropped, because Store writes three bytes. Each format handled here needs its size in
// WritableBytesPerPixel.
uint32_t Convert(uint32_t p, D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: return p;
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8: return p | 0xff000000u;
    case D3DFMT_R5G6B5: return Pack(p, 0, 5, 6, 5);
    case D3DFMT_X1R5G5B5: return Pack(p, 0, 5, 5, 5) | 0x8000u;
    case D3DFMT_A1R5G5B5: return Pack(p, 1, 5, 5, 5);
    case D3DFMT_A4R4G4B4: return Pack(p, 4, 4, 4, 4);
    case D3DFMT_X4R4G4B4: return Pack(p, 0, 4, 4, 4) | 0xf000u;
    case D3DFMT_R3G3B2: return Pack(p, 0, 3, 3, 2);
    case D3DFMT_A8R3G3B2: return Pack(p, 8, 3, 3, 2);
    case D3DFMT_A8: return p >> 24;
    case D3DFMT_L8: return Luminance(p);
    case D3DFMT_A8L8: return ((p >> 24) << 8) | Luminance(p);
    case D3DFMT_A4L4: return (Narrow(p >> 24, 4) << 4) | Narrow(Luminance(p), 4);
    default: return 0;
  }
}

// Candidates are in order of preference; D3DFMT_UNKNOWN ends each list and must stay last, as no
// length is passed on.
const D3DFORMAT kAlphaFallbacks[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_UNKNOWN};
const D3DFORMAT kOpaqueFallbacks[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A8R8G8B8,
                                      D3DFMT_UNKNOWN};

}  // namespace

// 0 marks a format that cannot be written; WritePixels then stores nothing.
uint32_t WritableBytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8: return 2;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_A4L4: return 1;
    default: return 0;
  }
}

// Also true for formats Convert cannot write, such as DXT3, so that FormatFallbacks picks
// replacements with alpha for them.
bool FormatHasAlpha(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_A8L8:
    case D3DFMT_A4L4:
    case D3DFMT_A8P8:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: return true;
    default: return false;
  }
}

// dst needs room for count times the pixel size, written without gaps; row pitch is up to the
// caller.
void WritePixels(const uint32_t* argb, size_t count, D3DFORMAT format, uint8_t* dst) {
  // The formats of nearly every texture, in one pass: little-endian ARGB, as Store writes it.
  if (std::endian::native == std::endian::little && (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8)) {
    const uint32_t opaque = format == D3DFMT_X8R8G8B8 ? 0xff000000u : 0u;
    for (size_t i = 0; i < count; ++i) {
      const uint32_t value = argb[i] | opaque;
      // memcpy puts no alignment demand on dst, unlike a store through a uint32_t pointer.
      std::memcpy(dst + 4 * i, &value, 4);
    }
    return;
  }
  const uint32_t bytes = WritableBytesPerPixel(format);
  for (size_t i = 0; i < count; ++i) Store(dst + i * bytes, Convert(argb[i], format), bytes);
}

// Returns a static list: read it up to D3DFMT_UNKNOWN and do not free it. It may contain the
// requested format itself.
const D3DFORMAT* FormatFallbacks(D3DFORMAT format) {
  return FormatHasAlpha(format) ? kAlphaFallbacks : kOpaqueFallbacks;
}

}  // namespace d3dx8
