/*
 * Encodes a tightly packed RGB buffer as an 8-bit PNG through libpng, row by row from the top.
 */
#include "Capture.h"

#include <png.h>

#include <cstdio>

#include "Debug.h"

namespace d3d8impl {

bool WritePng(const std::string& path, const uint8_t* rgb, unsigned width, unsigned height) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    WARN("d3d8", "cannot write %s", path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = png != nullptr && info != nullptr;
  // libpng reports an error by jumping back here with a nonzero result. That clears ok and skips
  // the encoding, while the cleanup below still frees both structs and closes the file, which may
  // be left partly written.
  if (ok && setjmp(png_jmpbuf(png)) != 0) ok = false;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (unsigned y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgb + static_cast<size_t>(y) * width * 3));
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  if (!ok) WARN("d3d8", "PNG encoding of %s failed", path.c_str());
  return ok;
}

}  // namespace d3d8impl
