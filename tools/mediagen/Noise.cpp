/*
 * Builds noise by hashing lattice corners into gradients, taking each gradient's dot product with
 * the offset to the sample, and blending the results with a fade curve. The fractal sums layer
 * this at doubling frequencies. No state is kept between calls, so their order does not matter.
 */
#include "Noise.h"

#include <cmath>

namespace mediagen {
namespace {

uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

uint32_t Hash(int x, int y, int z, uint32_t seed) {
  // Unsigned casts make negative coordinates wrap in a defined way. The seed is mixed first, so
  // neighbouring seeds differ in many bits.
  return Mix(uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ uint32_t(z) * 0xCB1AB31Fu ^ Mix(seed));
}

// C++ % keeps the sign of v, so -1 with period 8 gives -1 and is raised to 7. A period of 0 or
// less leaves v alone.
int Wrap(int v, int period) {
  if (period <= 0) return v;
  const int m = v % period;
  return m < 0 ? m + period : m;
}

// Quintic fade: smooth to the second derivative, so no creases show at cell borders.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

float Gradient2(int x, int y, uint32_t seed, float dx, float dy) {
  // The low 16 bits pick the angle: 0x4000 is a quarter turn.
  const float angle = float(Hash(x, y, 0, seed) & 0xFFFF) * (6.2831853f / 65536.0f);
  return std::cos(angle) * dx + std::sin(angle) * dy;
}

float Gradient3(int x, int y, int z, uint32_t seed, float dx, float dy, float dz) {
  // One of the twelve edge directions of a cube.
  static const float kDirections[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1},
                                           {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};
  const float* g = kDirections[Hash(x, y, z, seed) % 12];
  return g[0] * dx + g[1] * dy + g[2] * dz;
}

}  // namespace

float Noise2(float x, float y, uint32_t seed, int period) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  const float dx = x - fx, dy = y - fy;
  // ix + 1 is wrapped separately: with period 8, cell 7 takes its right corners from column 0,
  // which closes the seam.
  const int x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period), y0 = Wrap(iy, period), y1 = Wrap(iy + 1, period);
  const float a = Gradient2(x0, y0, seed, dx, dy), b = Gradient2(x1, y0, seed, dx - 1, dy);
  const float c = Gradient2(x0, y1, seed, dx, dy - 1), d = Gradient2(x1, y1, seed, dx - 1, dy - 1);
  const float u = Fade(dx), v = Fade(dy);
  // Unit gradients peak near 0.707 at a cell's centre, so 1.41 stretches the range to about -1..1.
  return 1.41f * Lerp(Lerp(a, b, u), Lerp(c, d, u), v);
}

float Noise3(float x, float y, float z, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  const int ix = int(fx), iy = int(fy), iz = int(fz);
  const float dx = x - fx, dy = y - fy, dz = z - fz;
  float corner[2][2][2];
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
        corner[k][j][i] = Gradient3(ix + i, iy + j, iz + k, seed, dx - float(i), dy - float(j), dz - float(k));
  const float u = Fade(dx), v = Fade(dy), w = Fade(dz);
  const float near = Lerp(Lerp(corner[0][0][0], corner[0][0][1], u), Lerp(corner[0][1][0], corner[0][1][1], u), v);
  const float far = Lerp(Lerp(corner[1][0][0], corner[1][0][1], u), Lerp(corner[1][1][0], corner[1][1][1], u), v);
  return Lerp(near, far, w);
}

float Fbm2(float x, float y, int octaves, uint32_t seed, int period, float gain) {
  float sum = 0, amplitude = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    // Each octave gets its own seed, so the layers do not repeat one lattice at different scales.
    sum += amplitude * Noise2(x, y, seed + uint32_t(i) * 101u, period);
    total += amplitude;
    amplitude *= gain;
    x *= 2;
    y *= 2;
    if (period > 0) period *= 2;
  }
  // Needs at least one octave, or this is 0/0. Three at gain 0.5 divide by 1.75.
  return sum / total;
}

float Fbm3(float x, float y, float z, int octaves, uint32_t seed, float gain) {
  float sum = 0, amplitude = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * Noise3(x, y, z, seed + uint32_t(i) * 101u);
    total += amplitude;
    amplitude *= gain;
    x *= 2;
    y *= 2;
    z *= 2;
  }
  return sum / total;
}

// Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
float Hash01(int a, int b, uint32_t seed) { return float(Hash(a, b, 7, seed) >> 8) / float(1u << 24); }

}  // namespace mediagen
