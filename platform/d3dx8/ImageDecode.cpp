// Chooses the decoder of an image file by its first bytes.
#include "Image.h"

#include <cstring>
#include <new>

namespace d3dx8 {

// Routes a file's bytes to one decoder and gives the decoders their shared way of sizing the
// output. DecodeImage resets the result, tests signatures, and records the file type only after a
// decoder succeeds.
DecodeStatus AllocateImage(uint32_t width, uint32_t height, Image* out) {
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
    return DecodeStatus::InvalidData;
  try {
    // Pixels start as transparent black. Width and height are set only after this succeeds, so
    // they never describe pixels that could not be had.
    out->pixels.assign(static_cast<size_t>(width) * height, 0u);
  } catch (const std::bad_alloc&) {
    return DecodeStatus::OutOfMemory;
  }
  out->width = width;
  out->height = height;
  return DecodeStatus::Ok;
}

DecodeStatus DecodeImage(const uint8_t* data, size_t size, Image* out) {
  *out = Image();
  if (!data || size == 0) return DecodeStatus::InvalidData;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  DecodeStatus status;
  ImageFile file;
  if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff)
    status = DecodeJpeg(data, size, out), file = ImageFile::Jpeg;
  else if (size >= 8 && std::memcmp(data, kPng, 8) == 0)
    status = DecodePng(data, size, out), file = ImageFile::Png;
  else if (size >= 2 && data[0] == 'B' && data[1] == 'M')
    status = DecodeBmp(data, size, out), file = ImageFile::Bmp;
  else
    status = DecodeTga(data, size, out), file = ImageFile::Tga;
  // A decoder may fail after filling some pixels, so the partial image is dropped.
  if (status != DecodeStatus::Ok) *out = Image();
  else out->file = file;
  return status;
}

}  // namespace d3dx8
