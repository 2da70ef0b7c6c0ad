/*
 * Holds a float RGBA picture that can be sampled, drawn on, saved and loaded. The drawing tools
 * work out which pixels they touch and how strongly, then hand each one to Blend, which does the
 * clipping and mixing. Both writers first flatten the picture through Rgb8, so alpha never reaches
 * a saved file. Loading starts in ReadPicture, which picks a decoder from the leading bytes; each
 * decoder turns its format's channel order and row order into RGBA floats with the top row first.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <png.h>

#include "Jpeg.h"
#include "LittleEndian.h"

namespace valleyview {

Image::Image(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), fill) {}

Rgba Image::Sample(float u, float v, bool wrap) const {
  // Texel centres sit at half positions, hence the 0.5 taken off. With a width of 4, u = 0.5 gives
  // x = 1.5, so texels 1 and 2 count equally. The image must not be empty, since fetch divides by
  // its size or clamps to it.
  float x = u * float(width_) - 0.5f, y = v * float(height_) - 0.5f;
  const float fx = std::floor(x), fy = std::floor(y);
  const float tx = x - fx, ty = y - fy;
  auto fetch = [&](int px, int py) -> const Rgba& {
    if (wrap) {
      // The remainder of a negative number is negative in C++, so the width is added and the
      // remainder taken again: -1 in a width of 4 becomes 3, the last column.
      px = ((px % width_) + width_) % width_;
      py = ((py % height_) + height_) % height_;
    } else {
      px = std::clamp(px, 0, width_ - 1);
      py = std::clamp(py, 0, height_ - 1);
    }
    return At(px, py);
  };
  const int ix = int(fx), iy = int(fy);
  const Rgba &a = fetch(ix, iy), &b = fetch(ix + 1, iy), &c = fetch(ix, iy + 1), &d = fetch(ix + 1, iy + 1);
  auto mix = [&](float Rgba::* ch) {
    return (a.*ch * (1 - tx) + b.*ch * tx) * (1 - ty) + (c.*ch * (1 - tx) + d.*ch * tx) * ty;
  };
  return {mix(&Rgba::r), mix(&Rgba::g), mix(&Rgba::b), mix(&Rgba::a)};
}

Rgba Image::Mean() const {
  double r = 0, g = 0, b = 0, w = 0;
  for (const Rgba& p : pixels_) {
    r += p.r * p.a;
    g += p.g * p.a;
    b += p.b * p.a;
    w += p.a;
  }
  // An empty or wholly transparent picture has no weight to divide by and gives transparent black;
  // otherwise the mean comes back opaque.
  if (w <= 0) return {0, 0, 0, 0};
  return {float(r / w), float(g / w), float(b / w), 1};
}

// Pixels outside the picture are ignored, so callers may pass coordinates beyond the edges. The
// target's own alpha stays as it was; c.a and coverage together only set how far the colour moves
// towards c.
void Image::Blend(int x, int y, Rgba c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  Rgba& p = At(x, y);
  p.r += (c.r - p.r) * a;
  p.g += (c.g - p.g) * a;
  p.b += (c.b - p.b) * a;
}

void Image::FillRect(int x0, int y0, int x1, int y1, Rgba c) {
  // The right and bottom edges are exclusive: x0 = 2, x1 = 5 fills columns 2, 3 and 4, so
  // adjoining rectangles don't blend a shared edge twice.
  for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) Blend(x, y, c);
}

void Image::Line(float x0, float y0, float x1, float y1, Rgba c, float width) {
  const float dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
  const int bx0 = int(std::floor(std::min(x0, x1) - width)), bx1 = int(std::ceil(std::max(x0, x1) + width));
  const int by0 = int(std::floor(std::min(y0, y1) - width)), by1 = int(std::ceil(std::max(y0, y1) + width));
  for (int y = std::max(by0, 0); y <= std::min(by1, height_ - 1); ++y)
    for (int x = std::max(bx0, 0); x <= std::min(bx1, width_ - 1); ++x) {
      const float px = float(x) + 0.5f, py = float(y) + 0.5f;
      // t is where the pixel centre projects onto the line, clamped to its ends, which rounds the
      // caps. A line of zero length keeps t at 0 and draws a dot.
      float t = length2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / length2 : 0;
      t = std::clamp(t, 0.0f, 1.0f);
      const float d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
      // Coverage fades over one pixel at the edge: with width 1, a centre on the line gets 1, one
      // half a pixel away 0.5, one a whole pixel away 0.
      Blend(x, y, c, std::clamp(width / 2 - d + 0.5f, 0.0f, 1.0f));
    }
}

void Image::Disc(float cx, float cy, float radius, Rgba c) {
  for (int y = std::max(int(cy - radius - 1), 0); y <= std::min(int(cy + radius + 1), height_ - 1); ++y)
    for (int x = std::max(int(cx - radius - 1), 0); x <= std::min(int(cx + radius + 1), width_ - 1); ++x) {
      const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
      Blend(x, y, c, std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
    }
}

namespace {

// 3 x 5 glyphs, one row per 3-bit number (top row first).
const char* Glyph(char ch) {
  // Bit value 4 is the left column and 1 the right, so '7' as "71111" is a full top row above a
  // right-hand stem. Characters without a glyph, the space among them, come out blank.
  switch (ch) {
    case '0': return "75557";
    case '1': return "26227";
    case '2': return "71747";
    case '3': return "71717";
    case '4': return "55711";
    case '5': return "74717";
    case '6': return "74757";
    case '7': return "71111";
    case '8': return "75757";
    case '9': return "75717";
    case '-': return "00700";
    case '.': return "00002";
    case ':': return "02020";
    case 'A': return "75755";
    case 'B': return "65656";
    case 'C': return "74447";
    case 'D': return "65556";
    case 'E': return "74647";
    case 'F': return "74644";
    case 'G': return "74557";
    case 'H': return "55755";
    case 'I': return "72227";
    case 'K': return "55655";
    case 'L': return "44447";
    case 'M': return "57555";
    case 'N': return "65555";
    case 'O': return "75557";
    case 'P': return "75744";
    case 'R': return "75655";
    case 'S': return "74717";
    case 'T': return "72222";
    case 'U': return "55557";
    case 'V': return "55552";
    case 'W': return "55575";
    case 'X': return "55255";
    case 'Y': return "55222";
    case 'Z': return "71247";
    default: return "00000";
  }
}

}  // namespace

void Image::Text(int x, int y, const std::string& text, Rgba c, int scale) {
  for (size_t i = 0; i < text.size(); ++i) {
    // toupper is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    const char* rows = Glyph(char(std::toupper(static_cast<unsigned char>(text[i]))));
    // Each character advances four font pixels, three for the glyph and one for the gap, so at
    // scale 2 the second starts 8 pixels along.
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if ((rows[row] - '0') >> (2 - col) & 1)
          FillRect(x + (int(i) * 4 + col) * scale, y + row * scale, x + (int(i) * 4 + col + 1) * scale, y + (row + 1) * scale, c);
  }
}

void Image::Paste(const Image& other, int x, int y, float scale) {
  const int w = int(float(other.Width()) * scale), h = int(float(other.Height()) * scale);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // At scale 0.5 a 5-wide source gives 2 columns, taken from source columns 0 and 2. The min
      // keeps a rounded-up quotient inside the source. Going through Blend, transparent source
      // pixels leave the target showing.
      const Rgba& p = other.At(std::min(int(float(i) / scale), other.Width() - 1), std::min(int(float(j) / scale), other.Height() - 1));
      Blend(x + i, y + j, p);
    }
}

namespace {

// The picture as 8-bit RGB, rows top first; alpha is dropped.
std::vector<uint8_t> Rgb8(const Image& image) {
  std::vector<uint8_t> rgb(size_t(image.Width()) * size_t(image.Height()) * 3);
  uint8_t* out = rgb.data();
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const Rgba& p = image.At(x, y);
      // Channels may exceed 1 after light has been added, so they are clamped before narrowing to
      // a byte; 0.5 becomes 128.
      for (float channel : {p.r, p.g, p.b}) *out++ = uint8_t(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255));
    }
  return rgb;
}

}  // namespace

bool WritePng(const std::string& path, const Image& image) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this branch releases the structs and the file
  // for any failure in the calls below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(image.Width()), png_uint_32(image.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::vector<uint8_t> rgb = Rgb8(image);
  for (int y = 0; y < image.Height(); ++y) png_write_row(png, rgb.data() + size_t(y) * size_t(image.Width()) * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a failure here also means the file is incomplete.
  return std::fclose(file) == 0;
}

bool WriteJpeg(const std::string& path, const Image& image, int quality) {
  const std::vector<uint8_t> bytes = tools::EncodeJpeg(Rgb8(image), image.Width(), image.Height(), quality);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write.
  return std::fclose(file) == 0 && written;
}

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  return bytes;
}

using tools::Get16;
using tools::Get32;

Image DecodeJpeg(const std::vector<uint8_t>& bytes) {
  const tools::Picture rgb = tools::DecodeJpeg(bytes, 3);
  Image image(rgb.width, rgb.height);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const uint8_t* p = rgb.At(x, y);
      image.At(x, y) = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
  return image;
}

Image DecodeTga(const std::vector<uint8_t>& d) {
  // 18 bytes is the fixed TGA header, and type 2 is uncompressed true colour.
  if (d.size() < 18 || d[2] != 2) return {};
  const int w = int(Get16(&d[12])), h = int(Get16(&d[14])), bpp = d[16] / 8;
  const bool topDown = (d[17] & 0x20) != 0;
  // The first header byte is the length of an ID field lying between header and pixels.
  const size_t start = 18 + d[0];
  if (bpp < 3 || d.size() < start + size_t(w) * size_t(h) * size_t(bpp)) return {};
  Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = d.data() + start + (size_t(y) * size_t(w) + size_t(x)) * size_t(bpp);
      // Pixels are stored blue first. Unless the header's top-down bit is set, the first stored
      // row is the bottom one: with h = 4, y = 0 lands in row 3.
      image.At(x, topDown ? y : h - 1 - y) = {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, bpp == 4 ? p[3] / 255.0f : 1};
    }
  return image;
}

Image DecodeBmp(const std::vector<uint8_t>& d) {
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M' || Get16(&d[28]) != 24) return {};
  const int w = int(Get32(&d[18])), h = int(Get32(&d[22]));
  // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, stored as 16.
  const size_t start = Get32(&d[10]), rowBytes = (size_t(w) * 3 + 3) & ~size_t(3);
  if (d.size() < start + rowBytes * size_t(h)) return {};
  Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = d.data() + start + size_t(y) * rowBytes + size_t(x) * 3;
      image.At(x, h - 1 - y) = {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, 1};
    }
  return image;
}

Image ReadPng(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
  // Set between the two read calls, this makes libpng convert whatever the file holds to 8-bit
  // RGBA. PNG_IMAGE_SIZE depends on it, so the buffer is sized afterwards.
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return {};
  Image image(int(png.width), int(png.height));
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const uint8_t* p = rgba.data() + (size_t(y) * size_t(image.Width()) + size_t(x)) * 4;
      image.At(x, y) = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
  return image;
}

}  // namespace

Image ReadPicture(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadAll(path);
  // A file that can't be opened arrives as no bytes and ends here too; four bytes also cover the
  // signature checks below.
  if (bytes.size() < 4) return {};
  if (bytes[0] == 0x89 && bytes[1] == 'P') return ReadPng(path);
  if (bytes[0] == 0xFF && bytes[1] == 0xD8) return DecodeJpeg(bytes);
  if (bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes);
  // TGA has no leading signature to test, so it comes last, and DecodeTga's header checks turn
  // away unknown formats.
  return DecodeTga(bytes);
}

}  // namespace valleyview
