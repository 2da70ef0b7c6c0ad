/*
 * Wraps libjpeg's fixed order of calls in one function per direction, working in memory and a row
 * at a time. Each call builds and destroys its own libjpeg state, so calls share nothing.
 */
#include "Jpeg.h"

#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>

#include <jpeglib.h>

namespace tools {

std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  // Starting from null makes libjpeg allocate the output and grow it as needed; the final pointer
  // and size are stored here by jpeg_finish_compress.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t(info.next_scanline) * size_t(width) * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  const std::vector<uint8_t> bytes(buffer, buffer + size);
  // Destroying the compressor leaves this buffer alone, so it is freed here once copied.
  std::free(buffer);
  return bytes;
}

Picture DecodeJpeg(const std::vector<uint8_t>& bytes, int channels) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // Must follow jpeg_read_header, which sets a default, and precede jpeg_start_decompress. Pass 1
  // or 3 channels, as the count also sizes the rows.
  info.out_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&info);
  Picture picture{int(info.output_width), int(info.output_height), channels, {}};
  const size_t rowBytes = size_t(picture.width) * size_t(channels);
  picture.pixels.resize(rowBytes * size_t(picture.height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture.pixels.data() + size_t(info.output_scanline) * rowBytes;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return picture;
}

}  // namespace tools
