// Truevision TGA: true-colour images of 24 and 32 bits, uncompressed (type 2) or run-length
// encoded (type 10), with the origin at the bottom or at the top.
#include "Image.h"

#include <utility>

namespace d3dx8 {
namespace {

constexpr size_t kHeaderSize = 18;
constexpr uint8_t kTrueColour = 2;
constexpr uint8_t kTrueColourRle = 10;
constexpr uint8_t kTopOriginBit = 0x20;
constexpr uint8_t kRightOriginBit = 0x10;

struct TgaHeader {
  uint8_t type;
  uint32_t width;
  uint32_t height;
  uint32_t bytesPerPixel;
  bool topOrigin;
  bool rightOrigin;
  size_t pixelStart;  // offset of the first pixel byte
};

DecodeStatus ReadHeader(const uint8_t* data, size_t size, TgaHeader* h) {
  if (size < kHeaderSize) return DecodeStatus::InvalidData;
  const uint8_t idLength = data[0];
  const uint8_t colourMapType = data[1];
  h->type = data[2];
  const uint32_t mapLength = ReadLe16(data + 5);
  const uint32_t mapEntryBits = data[7];
  h->width = ReadLe16(data + 12);
  h->height = ReadLe16(data + 14);
  const uint32_t depth = data[16];
  h->topOrigin = (data[17] & kTopOriginBit) != 0;
  h->rightOrigin = (data[17] & kRightOriginBit) != 0;
  if (h->type != kTrueColour && h->type != kTrueColourRle) return DecodeStatus::InvalidData;
  if (colourMapType > 1 || (depth != 24 && depth != 32)) return DecodeStatus::InvalidData;
  if (h->width == 0 || h->height == 0 || h->width > kMaxImageSide || h->height > kMaxImageSide)
    return DecodeStatus::InvalidData;
  h->bytesPerPixel = depth / 8;
  // A colour map may precede the pixels of a true-colour image; it is skipped.
  const size_t mapBytes = colourMapType == 1 ? mapLength * ((mapEntryBits + 7) / 8) : 0;
  h->pixelStart = kHeaderSize + idLength + mapBytes;
  if (h->pixelStart > size) return DecodeStatus::InvalidData;
  return DecodeStatus::Ok;
}

uint32_t ReadPixel(const uint8_t* p, uint32_t bytesPerPixel) {
  return Argb(bytesPerPixel == 4 ? p[3] : 255, p[2], p[1], p[0]);
}

// Pixels in file order into `order`, which holds width x height values.
DecodeStatus ReadRaw(const uint8_t* src, size_t avail, const TgaHeader& h, uint32_t* order, size_t count) {
  if (avail / h.bytesPerPixel < count) return DecodeStatus::InvalidData;
  for (size_t i = 0; i < count; ++i) order[i] = ReadPixel(src + i * h.bytesPerPixel, h.bytesPerPixel);
  return DecodeStatus::Ok;
}

// Packets: a header byte, then either one pixel repeated (bit 7 set) or raw pixels, 1..128 of
// them. A packet may run across rows; one that runs past the image's end is invalid.
DecodeStatus ReadRle(const uint8_t* src, size_t avail, const TgaHeader& h, uint32_t* order, size_t count) {
  size_t pos = 0, done = 0;
  while (done < count) {
    if (pos >= avail) return DecodeStatus::InvalidData;
    const uint8_t packet = src[pos++];
    const size_t run = (packet & 0x7f) + 1u;
    if (run > count - done) return DecodeStatus::InvalidData;
    const size_t bytes = (packet & 0x80) ? h.bytesPerPixel : run * h.bytesPerPixel;
    if (bytes > avail - pos) return DecodeStatus::InvalidData;
    for (size_t i = 0; i < run; ++i) {
      const size_t at = (packet & 0x80) ? 0 : i * h.bytesPerPixel;
      order[done + i] = ReadPixel(src + pos + at, h.bytesPerPixel);
    }
    pos += bytes;
    done += run;
  }
  return DecodeStatus::Ok;
}

// One run-length packet of 1 + bytesPerPixel bytes yields at most 128 pixels: a file too short
// to fill its claimed size even so is refused before any memory is taken for it.
bool RleCanFill(size_t avail, const TgaHeader& h, size_t count) {
  return avail / (1 + h.bytesPerPixel) * 128 + 128 >= count;
}

}  // namespace

DecodeStatus DecodeTga(const uint8_t* data, size_t size, Image* out) {
  TgaHeader h;
  DecodeStatus status = ReadHeader(data, size, &h);
  if (status != DecodeStatus::Ok) return status;
  const uint8_t* src = data + h.pixelStart;
  const size_t avail = size - h.pixelStart;
  const size_t count = static_cast<size_t>(h.width) * h.height;
  if (h.type == kTrueColour ? avail / h.bytesPerPixel < count : !RleCanFill(avail, h, count))
    return DecodeStatus::InvalidData;

  if ((status = AllocateImage(h.width, h.height, out)) != DecodeStatus::Ok) return status;
  uint32_t* px = out->pixels.data();
  status = h.type == kTrueColour ? ReadRaw(src, avail, h, px, count) : ReadRle(src, avail, h, px, count);
  if (status != DecodeStatus::Ok) return status;
  out->hasAlpha = h.bytesPerPixel == 4;
  out->fileBits = h.bytesPerPixel * 8;

  // File order is bottom row first unless the descriptor says otherwise.
  if (!h.topOrigin) {
    for (uint32_t y = 0; y < h.height / 2; ++y)
      for (uint32_t x = 0; x < h.width; ++x)
        std::swap(px[static_cast<size_t>(y) * h.width + x], px[static_cast<size_t>(h.height - 1 - y) * h.width + x]);
  }
  if (h.rightOrigin) {
    for (uint32_t y = 0; y < h.height; ++y)
      for (uint32_t x = 0; x < h.width / 2; ++x)
        std::swap(px[static_cast<size_t>(y) * h.width + x], px[static_cast<size_t>(y) * h.width + h.width - 1 - x]);
  }
  return DecodeStatus::Ok;
}

}  // namespace d3dx8
