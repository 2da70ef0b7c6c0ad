// Deterministic gradient noise for the procedural media: the same arguments give the same value
// on every machine (integer hashing, no random state). Values lie in about -1..1.
#pragma once

#include <cstdint>

namespace mediagen {

// 2D gradient noise with one lattice cell per unit. With `period` > 0 the lattice repeats every
// `period` units in x and y, so a texture sampled over one period tiles without a seam.
float Noise2(float x, float y, uint32_t seed, int period = 0);
// 3D gradient noise, for patterns on directions (the sky) that must join across cube faces.
float Noise3(float x, float y, float z, uint32_t seed);

// Fractal sums of `octaves` layers, each of twice the frequency and `gain` times the amplitude of
// the one before; divided by the sum of amplitudes, so the result stays in about -1..1. A period
// doubles with each octave, so periodic sums tile as well.
float Fbm2(float x, float y, int octaves, uint32_t seed, int period = 0, float gain = 0.5f);
float Fbm3(float x, float y, float z, int octaves, uint32_t seed, float gain = 0.5f);

// A fractal sum over the unit square that tiles: u and v in 0..1 cover `cells` lattice cells, and
// the pattern repeats at u, v = 1.
inline float TileFbm(float u, float v, int cells, int octaves, uint32_t seed, float gain = 0.5f) {
  return Fbm2(u * float(cells), v * float(cells), octaves, seed, cells, gain);
}

// A hash of integers to 0..1, for scattering details deterministically.
float Hash01(int a, int b, uint32_t seed);

// A small deterministic generator for placement and scattering.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  float Uniform() { return float(Next() >> 8) / float(1u << 24); }                   // 0..1
  float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }              // lo..hi
  int Below(int n) { return int(Next() % uint32_t(n)); }                               // 0..n-1

 private:
  uint32_t state_;
};

}  // namespace mediagen
