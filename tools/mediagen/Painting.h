// Small helpers shared by the texture painters: colour mixing and scaling, per-texel grain, and
// filling a square canvas texel by texel.
#pragma once

#include <algorithm>
#include <functional>

#include "Canvas.h"
#include "Noise.h"

namespace mediagen {

// a to b by t (clamped to 0..1), opaque.
inline Colour Mix(Colour a, Colour b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
// The colour times k, opaque.
inline Colour Scale(Colour c, float k) { return {c.r * k, c.g * k, c.b * k, 1}; }

// A factor of 1 +- amount that differs from texel to texel, the same on every run.
inline float Grain(int x, int y, uint32_t seed, float amount) { return 1 + amount * (Hash01(x, y, seed) * 2 - 1); }

// A size x size canvas whose texel (x, y) is colour(u, v, x, y), u and v the texel's centre in
// 0..1.
inline Canvas FillSquare(int size, const std::function<Colour(float u, float v, int x, int y)>& colour) {
  Canvas canvas(size, size, {0, 0, 0, 1});
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) canvas.At(x, y) = colour((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size), x, y);
  return canvas;
}

}  // namespace mediagen
