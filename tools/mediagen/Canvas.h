// A small RGBA float canvas with anti-aliased shapes, for the procedural media.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mediagen {

struct Colour {
  float r, g, b, a;  // 0..1, straight (not premultiplied) alpha
};

class Canvas {
 public:
  Canvas(int width, int height, Colour fill);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Colour& At(int x, int y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  const Colour& At(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }

  // Blends `colour` over every pixel by the coverage `shape(px, py)` gives for the pixel's centre
  // (px, py in pixels); coverage is 0..1.
  template <typename Shape>
  void Paint(Colour colour, Shape shape) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const float coverage = shape(float(x) + 0.5f, float(y) + 0.5f);
        if (coverage > 0) Blend(At(x, y), colour, coverage);
      }
  }

  // The same, limited to the pixels with x0 <= x < x1 and y0 <= y < y1 (clipped to the canvas),
  // for small shapes on a large canvas.
  template <typename Shape>
  void PaintBox(int x0, int y0, int x1, int y1, Colour colour, Shape shape) {
    for (int y = y0 < 0 ? 0 : y0; y < (y1 < height_ ? y1 : height_); ++y)
      for (int x = x0 < 0 ? 0 : x0; x < (x1 < width_ ? x1 : width_); ++x) {
        const float coverage = shape(float(x) + 0.5f, float(y) + 0.5f);
        if (coverage > 0) Blend(At(x, y), colour, coverage);
      }
  }
  // Blends `colour` over one pixel by `coverage` (0..1); pixels outside the canvas are ignored.
  void BlendPixel(int x, int y, Colour colour, float coverage) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_ && coverage > 0) Blend(At(x, y), colour, coverage);
  }

  // A stroke from (x0, y0) to (x1, y1) with round ends, `width` pixels across.
  void Capsule(float x0, float y0, float x1, float y1, float width, Colour colour);
  // A filled disc.
  void Disc(float cx, float cy, float radius, Colour colour);

  // 8-bit RGB rows, top row first.
  std::vector<uint8_t> Rgb() const;
  // 8-bit BGRA rows, top row first.
  std::vector<uint8_t> Bgra() const;

 private:
  static void Blend(Colour& under, Colour over, float coverage);

  int width_, height_;
  std::vector<Colour> pixels_;
};

// Coverage of a pixel whose centre lies `distance` pixels inside (positive) or outside an edge.
inline float EdgeCoverage(float distance) {
  return distance >= 0.5f ? 1.0f : distance <= -0.5f ? 0.0f : distance + 0.5f;
}

}  // namespace mediagen
