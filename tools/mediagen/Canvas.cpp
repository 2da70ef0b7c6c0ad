/*
 * Composites anti-aliased shapes into a float RGBA buffer and converts it to bytes. Capsule and
 * Disc turn a pixel centre's distance from the shape's edge into coverage, and Paint passes each
 * covered pixel to Blend. Later shapes therefore cover earlier ones.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace mediagen {

Canvas::Canvas(int width, int height, Colour fill)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), fill) {}

// Source-over for straight alpha: each colour is weighted by its alpha, then divided by the
// combined alpha. Opaque white at coverage 0.5 over opaque black gives a = 0.5, outA = 1 and grey
// 0.5.
void Canvas::Blend(Colour& under, Colour over, float coverage) {
  const float a = over.a * coverage;
  const float outA = a + under.a * (1 - a);
  // Both layers are fully transparent here, and the divisions below would be 0 / 0.
  if (outA <= 0) {
    under = {0, 0, 0, 0};
    return;
  }
  under.r = (over.r * a + under.r * under.a * (1 - a)) / outA;
  under.g = (over.g * a + under.g * under.a * (1 - a)) / outA;
  under.b = (over.b * a + under.b * under.a * (1 - a)) / outA;
  under.a = outA;
}

void Canvas::Capsule(float x0, float y0, float x1, float y1, float width, Colour colour) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float lengthSquared = dx * dx + dy * dy;
  Paint(colour, [&](float px, float py) {
    // Clamping t measures pixels past an end from the end point, which rounds the caps; a
    // zero-length stroke becomes a disc.
    float t = lengthSquared > 0 ? ((px - x0) * dx + (py - y0) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
    return EdgeCoverage(width / 2 - std::sqrt(ex * ex + ey * ey));
  });
}

void Canvas::Disc(float cx, float cy, float radius, Colour colour) {
  Paint(colour, [&](float px, float py) {
    return EdgeCoverage(radius - std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)));
  });
}

namespace {
uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

std::vector<uint8_t> Canvas::Rgb() const {
  std::vector<uint8_t> out;
  out.reserve(pixels_.size() * 3);
  for (const Colour& c : pixels_) {
    // Flattened over black.
    out.push_back(Byte(c.r * c.a));
    out.push_back(Byte(c.g * c.a));
    out.push_back(Byte(c.b * c.a));
  }
  return out;
}

std::vector<uint8_t> Canvas::Bgra() const {
  std::vector<uint8_t> out;
  out.reserve(pixels_.size() * 4);
  for (const Colour& c : pixels_) {
    out.push_back(Byte(c.b));
    out.push_back(Byte(c.g));
    out.push_back(Byte(c.r));
    out.push_back(Byte(c.a));
  }
  return out;
}

}  // namespace mediagen
