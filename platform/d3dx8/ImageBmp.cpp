// Windows bitmaps: BITMAPFILEHEADER + BITMAPINFOHEADER (or a later, longer info header),
// uncompressed 1-, 4- and 8-bit palettised, 24-bit and 32-bit pixels, bottom-up or top-down.
#include "Image.h"

#include <cstdlib>

namespace d3dx8 {
namespace {

// Turns an uncompressed bitmap held in memory into opaque ARGB pixels. DecodeBmp has ReadHeader
// fill a BmpHeader that the later steps share, settles whether the pixel format is one it handles,
// loads the palette if there is one and proves that all rows lie inside the buffer. Only then does
// ConvertRow unpack the rows one at a time; it checks no bounds itself, so this order must stay.
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kRgb = 0;        // BI_RGB
constexpr uint32_t kBitfields = 3;  // BI_BITFIELDS, accepted for 32 bits with the usual masks

// Once ReadHeader returns Ok, width and height lie in 1..kMaxImageSide, and the sign of the file's
// height survives only in topDown.
struct BmpHeader {
  uint32_t pixelOffset;
  uint32_t infoSize;
  uint32_t width;
  uint32_t height;
  bool topDown;
  uint32_t bitCount;
  uint32_t compression;
  uint32_t colorsUsed;
};

DecodeStatus ReadHeader(const uint8_t* data, size_t size, BmpHeader* h) {
  if (size < kFileHeaderSize + kInfoHeaderSize) return DecodeStatus::InvalidData;
  const uint8_t* info = data + kFileHeaderSize;
  h->pixelOffset = ReadLe32(data + 10);
  h->infoSize = ReadLe32(info);
  const int32_t width = static_cast<int32_t>(ReadLe32(info + 4));
  const int32_t height = static_cast<int32_t>(ReadLe32(info + 8));
  const uint16_t planes = ReadLe16(info + 12);
  h->bitCount = ReadLe16(info + 14);
  h->compression = ReadLe32(info + 16);
  h->colorsUsed = ReadLe32(info + 32);
  // The subtraction cannot wrap, since size is at least 54 here. The bound also keeps the palette
  // start in ReadPalette from passing the end of the data.
  if (h->infoSize < kInfoHeaderSize || h->infoSize > size - kFileHeaderSize) return DecodeStatus::InvalidData;
  // INT32_MIN has no positive counterpart in 32 bits, so it must go before std::abs.
  if (planes != 1 || width <= 0 || height == 0 || height == INT32_MIN) return DecodeStatus::InvalidData;
  h->width = static_cast<uint32_t>(width);
  h->topDown = height < 0;
  h->height = static_cast<uint32_t>(std::abs(height));
  if (h->width > kMaxImageSide || h->height > kMaxImageSide) return DecodeStatus::InvalidData;
  return DecodeStatus::Ok;
}

bool HasStandardMasks(const uint8_t* data, size_t size, const BmpHeader& h) {
  // The masks follow the first 40 header bytes, at offset 54, whatever infoSize says.
  const size_t masks = kFileHeaderSize + kInfoHeaderSize;
  if (size < masks + 12) return false;
  return ReadLe32(data + masks) == 0x00ff0000u && ReadLe32(data + masks + 4) == 0x0000ff00u &&
         ReadLe32(data + masks + 8) == 0x000000ffu && h.bitCount == 32;
}

bool Palettised(const BmpHeader& h) { return h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8; }

// Palette entries are blue, green, red, reserved; the reserved byte is no alpha. Indices past
// the palette's end read as black.
DecodeStatus ReadPalette(const uint8_t* data, size_t size, const BmpHeader& h, uint32_t palette[256]) {
  const uint32_t full = 1u << h.bitCount;
  // Zero stands for a full palette, 16 entries at 4 bits. A count above full is refused, which
  // also keeps the loop below within the 256 slots.
  const uint32_t count = h.colorsUsed == 0 ? full : h.colorsUsed;
  if (count > full) return DecodeStatus::InvalidData;
  const size_t start = kFileHeaderSize + h.infoSize;
  if (start + static_cast<size_t>(count) * 4 > size) return DecodeStatus::InvalidData;
  for (uint32_t i = 0; i < 256; ++i) palette[i] = Argb(255, 0, 0, 0);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = data + start + i * 4;
    palette[i] = Argb(255, e[2], e[1], e[0]);
  }
  return DecodeStatus::Ok;
}

void ConvertRow(const uint8_t* src, const BmpHeader& h, const uint32_t palette[256], uint32_t* dst) {
  for (uint32_t x = 0; x < h.width; ++x) {
    switch (h.bitCount) {
      // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by 5.
      case 1: dst[x] = palette[(src[x / 8] >> (7 - x % 8)) & 1]; break;
      // Even x takes the high nibble, odd x the low one.
      case 4: dst[x] = palette[(src[x / 2] >> (x % 2 ? 0 : 4)) & 0xf]; break;
      case 8: dst[x] = palette[src[x]]; break;
      case 24: dst[x] = Argb(255, src[x * 3 + 2], src[x * 3 + 1], src[x * 3]); break;
      default: dst[x] = Argb(255, src[x * 4 + 2], src[x * 4 + 1], src[x * 4]); break;
    }
  }
}

}  // namespace

DecodeStatus DecodeBmp(const uint8_t* data, size_t size, Image* out) {
  BmpHeader h;
  DecodeStatus status = ReadHeader(data, size, &h);
  if (status != DecodeStatus::Ok) return status;

  const bool plain = h.compression == kRgb && (Palettised(h) || h.bitCount == 24 || h.bitCount == 32);
  const bool masked = h.compression == kBitfields && HasStandardMasks(data, size, h);
  if (!plain && !masked) return DecodeStatus::InvalidData;

  uint32_t palette[256] = {};
  if (Palettised(h) && (status = ReadPalette(data, size, h, palette)) != DecodeStatus::Ok) return status;

  // Rows are padded to a multiple of four bytes.
  const size_t stride = ((static_cast<size_t>(h.width) * h.bitCount + 31) / 32) * 4;
  // Three 24-bit pixels are 72 bits, so stride is 12. It is never 0, as width and bitCount are
  // nonzero by now, and dividing by it avoids a product that could overflow.
  if (h.pixelOffset > size || (size - h.pixelOffset) / stride < h.height) return DecodeStatus::InvalidData;

  if ((status = AllocateImage(h.width, h.height, out)) != DecodeStatus::Ok) return status;
  out->hasAlpha = false;  // the fourth byte of 32-bit bitmaps is not alpha
  out->fileBits = Palettised(h) ? 8 : h.bitCount;
  for (uint32_t row = 0; row < h.height; ++row) {
    // Bottom-up files store the last row first: with height 4, file row 0 lands in y = 3.
    const uint32_t y = h.topDown ? row : h.height - 1 - row;
    ConvertRow(data + h.pixelOffset + row * stride, h, palette, out->pixels.data() + static_cast<size_t>(y) * h.width);
  }
  return DecodeStatus::Ok;
}

}  // namespace d3dx8
