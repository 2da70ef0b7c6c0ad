// PNG pictures as 8-bit RGB, for the tests that compare captured frames and screenshots.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace device_test {

// Rows run from top to bottom without padding, three bytes to a pixel, so rgb holds width * height
// * 3 bytes; WritePng and PixelAt count on that size.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

inline bool ReadPng(const std::string& path, Picture* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // Reads only the header. On failure the function returns before touching out, which keeps its
  // earlier contents.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  // PNG_IMAGE_SIZE depends on the format, so the RGB format has to be set before this line.
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

inline bool WritePng(const std::string& path, const Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

// The pixel at (x, y) as 0xRRGGBB; 0 outside the picture.
inline uint32_t PixelAt(const Picture& picture, int x, int y) {
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return 0;
  // In a picture 160 wide, pixel (2, 1) starts at byte (1 * 160 + 2) * 3 = 486.
  const uint8_t* p = &picture.rgb[static_cast<size_t>((y * picture.width + x) * 3)];
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

}  // namespace device_test
