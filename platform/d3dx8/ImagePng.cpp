// PNG through libpng's simplified reader: every colour type and depth, to 8-bit BGRA, which in
// memory is our ARGB value on a little-endian machine.
#include "Image.h"

#include <cstring>

#include <png.h>

namespace d3dx8 {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "BGRA bytes are read as ARGB words");

DecodeStatus DecodePng(const uint8_t* data, size_t size, Image* out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return DecodeStatus::InvalidData;
  const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  DecodeStatus status = AllocateImage(image.width, image.height, out);
  if (status != DecodeStatus::Ok) {
    png_image_free(&image);
    return status;
  }
  image.format = PNG_FORMAT_BGRA;
  if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return DecodeStatus::InvalidData;
  }
  out->hasAlpha = alpha;
  out->fileBits = alpha ? 32 : 24;
  return DecodeStatus::Ok;
}

}  // namespace d3dx8
