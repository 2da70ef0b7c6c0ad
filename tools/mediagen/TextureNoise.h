// Deterministic value noise for painted textures (wood grain, weathering, patina).
#pragma once

#include <cmath>
#include <cstdint>

namespace mediagen {

// A value in [0, 1) for the integer lattice point (x, y) and a seed.
inline float LatticeValue(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xFFFFFF) / float(0x1000000);
}

// Smoothly interpolated lattice noise in [0, 1); `period` (> 0) makes it tile every period
// units in x and y, so textures wrap without seams.
inline float ValueNoise(float x, float y, int period, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int x0 = int(fx), y0 = int(fy);
  auto wrap = [period](int v) { return ((v % period) + period) % period; };
  const float tx = x - fx, ty = y - fy;
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = LatticeValue(wrap(x0), wrap(y0), seed), b = LatticeValue(wrap(x0 + 1), wrap(y0), seed);
  const float c = LatticeValue(wrap(x0), wrap(y0 + 1), seed), d = LatticeValue(wrap(x0 + 1), wrap(y0 + 1), seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Octaves of ValueNoise over a tile of `period` cells at the first octave, in about [0, 1).
inline float FractalNoise(float x, float y, int period, int octaves, uint32_t seed) {
  float sum = 0, weight = 0, amplitude = 1;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * ValueNoise(x, y, period, seed + uint32_t(i) * 101u);
    weight += amplitude;
    amplitude *= 0.5f;
    x *= 2;
    y *= 2;
    period *= 2;
  }
  return sum / weight;
}

}  // namespace mediagen
