// JPEG through libjpeg(-turbo): baseline and progressive, greyscale and colour, always opaque.
#include "Image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <jpeglib.h>
// jerror.h needs jpeglib.h first.
#include <jerror.h>

namespace d3dx8 {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf escape;
  bool truncated;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->escape, 1);
}

// A file that ends early is decoded by the library as grey padding; we refuse it instead.
void OnMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    err->truncated = true;
    std::longjmp(err->escape, 1);
  }
}

void ToArgb(const JSAMPLE* row, const jpeg_decompress_struct& cinfo, uint32_t* dst) {
  for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
    if (cinfo.output_components == 1)
      dst[x] = Argb(255, row[x], row[x], row[x]);
    else
      dst[x] = Argb(255, row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
  }
}

// Runs the library; the jump target leaves only plain data behind it, so returning through
// longjmp skips no destructor. Rows go to `rows`, which the caller sized before the call.
DecodeStatus Decompress(const uint8_t* data, size_t size, jpeg_decompress_struct* cinfo, ErrorManager* err,
                        Image* out, JSAMPLE* volatile* rowBuffer) {
  if (setjmp(err->escape)) return DecodeStatus::InvalidData;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return DecodeStatus::InvalidData;
  cinfo->out_color_space = cinfo->num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  if (cinfo->image_width > kMaxImageSide || cinfo->image_height > kMaxImageSide) return DecodeStatus::InvalidData;
  jpeg_start_decompress(cinfo);
  const DecodeStatus status = AllocateImage(cinfo->output_width, cinfo->output_height, out);
  if (status != DecodeStatus::Ok) return status;
  *rowBuffer = static_cast<JSAMPLE*>(std::malloc(static_cast<size_t>(cinfo->output_width) * 3));
  if (!*rowBuffer) return DecodeStatus::OutOfMemory;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPLE* row = *rowBuffer;
    const JDIMENSION y = cinfo->output_scanline;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return DecodeStatus::InvalidData;
    ToArgb(row, *cinfo, out->pixels.data() + static_cast<size_t>(y) * cinfo->output_width);
  }
  jpeg_finish_decompress(cinfo);
  return DecodeStatus::Ok;
}

}  // namespace

DecodeStatus DecodeJpeg(const uint8_t* data, size_t size, Image* out) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.emit_message = OnMessage;
  err.truncated = false;
  JSAMPLE* volatile rowBuffer = nullptr;
  const DecodeStatus status = Decompress(data, size, &cinfo, &err, out, &rowBuffer);
  jpeg_destroy_decompress(&cinfo);
  std::free(rowBuffer);
  out->hasAlpha = false;
  out->fileBits = 24;
  return status;
}

}  // namespace d3dx8
