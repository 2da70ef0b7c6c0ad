/*
 * Serialises canvases and mono samples into complete file images in memory, then hands them to
 * WriteBytes, which does the actual output. Headers are built field by field in little-endian
 * order, so their sizes and offsets must agree with the bytes appended afterwards. The TGA, BMP
 * and ICO writers emit the canvas's top-first rows in reverse, because these layouts start at the
 * bottom row. Each writer returns whether the whole file was written.
 */
#include "ImageFiles.h"

#include "Jpeg.h"
#include "LittleEndian.h"

#include <cstdio>

namespace mediagen {
namespace {

using tools::Put16;
using tools::Put32;

// BITMAPINFOHEADER for a bottom-up image of `height` rows (ICO images count both masks).
void PutInfoHeader(std::vector<uint8_t>& out, int width, int height, int bitCount, uint32_t imageBytes) {
  // The header's own size, which also identifies its variant to readers.
  Put32(out, 40);
  Put32(out, uint32_t(width));
  Put32(out, uint32_t(height));
  Put16(out, 1);
  Put16(out, uint32_t(bitCount));
  Put32(out, 0);  // BI_RGB
  Put32(out, imageBytes);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
}

}  // namespace

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // result counts because buffered data may fail to reach the disk only at this point.
  if (file != nullptr) ok = std::fclose(file) == 0 && ok;
  if (!ok) std::fprintf(stderr, "mediagen: cannot write '%s'\n", path.c_str());
  return ok;
}

bool WriteJpeg(const std::string& path, const Canvas& canvas, int quality) {
  return WriteBytes(path, tools::EncodeJpeg(canvas.Rgb(), canvas.Width(), canvas.Height(), quality));
}

bool WriteTga(const std::string& path, const Canvas& canvas) {
  const std::vector<uint8_t> bgra = canvas.Bgra();
  std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // no id, no palette, true colour
  Put16(out, uint32_t(canvas.Width()));
  Put16(out, uint32_t(canvas.Height()));
  out.push_back(32);
  out.push_back(8);  // 8 alpha bits, origin bottom-left
  const size_t rowBytes = size_t(canvas.Width()) * 4;
  for (int y = canvas.Height() - 1; y >= 0; --y)
    out.insert(out.end(), bgra.begin() + long(size_t(y) * rowBytes), bgra.begin() + long(size_t(y + 1) * rowBytes));
  return WriteBytes(path, out);
}

bool WriteBmp(const std::string& path, const Canvas& canvas) {
  const std::vector<uint8_t> rgb = canvas.Rgb();
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
  const size_t rowBytes = (size_t(canvas.Width()) * 3 + 3) & ~size_t(3);
  const uint32_t imageBytes = uint32_t(rowBytes * size_t(canvas.Height()));
  std::vector<uint8_t> out = {'B', 'M'};
  // Whole file size: the 14-byte file header, the 40-byte info header and the pixels. The offset
  // to the pixels below is the same sum without them.
  Put32(out, 14 + 40 + imageBytes);
  Put32(out, 0);
  Put32(out, 14 + 40);
  PutInfoHeader(out, canvas.Width(), canvas.Height(), 24, imageBytes);
  for (int y = canvas.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const uint8_t* p = rgb.data() + (size_t(y) * size_t(canvas.Width()) + size_t(x)) * 3;
      out.insert(out.end(), {p[2], p[1], p[0]});
    }
    out.resize(out.size() + rowBytes - size_t(canvas.Width()) * 3, 0);
  }
  return WriteBytes(path, out);
}

bool WriteIco(const std::string& path, const Canvas& canvas) {
  const int w = canvas.Width(), h = canvas.Height();
  const std::vector<uint8_t> bgra = canvas.Bgra();
  // The mask holds one bit per pixel in rows padded to 32 bits, so a width of 48 takes 8 bytes.
  const size_t maskRow = ((size_t(w) + 31) / 32) * 4;
  const uint32_t imageBytes = uint32_t(size_t(w) * size_t(h) * 4 + maskRow * size_t(h));
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);  // icon
  Put16(out, 1);  // one image
  // The directory has one byte per dimension, and 0 stands for 256.
  out.push_back(uint8_t(w >= 256 ? 0 : w));
  out.push_back(uint8_t(h >= 256 ? 0 : h));
  out.push_back(0);  // no palette
  out.push_back(0);
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits per pixel
  Put32(out, 40 + imageBytes);
  Put32(out, 6 + 16);
  // The height is doubled because the colour rows and the mask rows count as one image.
  PutInfoHeader(out, w, 2 * h, 32, imageBytes);
  for (int y = h - 1; y >= 0; --y)
    out.insert(out.end(), bgra.begin() + long(size_t(y) * size_t(w) * 4), bgra.begin() + long(size_t(y + 1) * size_t(w) * 4));
  // AND mask: set where the image is transparent.
  for (int y = h - 1; y >= 0; --y) {
    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
    std::vector<uint8_t> row(maskRow, 0);
    for (int x = 0; x < w; ++x)
      if (bgra[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] < 128) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return WriteBytes(path, out);
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t sampleRate) {
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own 8-byte chunk header: 44 header bytes less 8 is 36.
  Put32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, sampleRate);
  // Bytes per second: one channel of two-byte samples.
  Put32(out, sampleRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, dataBytes);
  for (int16_t s : samples) Put16(out, uint16_t(s));
  return WriteBytes(path, out);
}

}  // namespace mediagen
