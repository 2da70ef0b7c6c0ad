// A plain RGBA picture for the valley's check renders, with the few drawing tools they need, a PNG
// writer and readers for the texture files mediagen writes (JPEG, 32-bit TGA, 24-bit BMP).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace valleyview {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;  // 0..1
};

class Image {
 public:
  Image() = default;
  Image(int width, int height, Rgba fill = {});

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0; }
  Rgba& At(int x, int y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  const Rgba& At(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  // Bilinear sample with wrapped (repeat) or clamped coordinates; u, v in texture units (0..1).
  Rgba Sample(float u, float v, bool wrap) const;
  // The mean colour, weighted by alpha.
  Rgba Mean() const;

  void Blend(int x, int y, Rgba c, float coverage = 1);
  void FillRect(int x0, int y0, int x1, int y1, Rgba c);
  void Line(float x0, float y0, float x1, float y1, Rgba c, float width = 1);
  void Disc(float cx, float cy, float radius, Rgba c);
  // Digits, letters, '-', '.', ':' and ' ' in a 3 x 5 pixel font, `scale` pixels per font pixel.
  void Text(int x, int y, const std::string& text, Rgba c, int scale = 2);
  // Copies `other` with its top-left corner at (x, y), scaled by `scale` (nearest).
  void Paste(const Image& other, int x, int y, float scale = 1);

 private:
  int width_ = 0, height_ = 0;
  std::vector<Rgba> pixels_;
};

bool WritePng(const std::string& path, const Image& image);
// Baseline JPEG, for photo-like sheets that would be large as PNG.
bool WriteJpeg(const std::string& path, const Image& image, int quality);
// Reads a PNG, JPEG, TGA (uncompressed 24/32-bit) or BMP (24-bit) file; an empty image on failure.
Image ReadPicture(const std::string& path);

}  // namespace valleyview
