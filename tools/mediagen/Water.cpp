#include "Water.h"

#include <cmath>

#include "Noise.h"

namespace mediagen {
namespace {

constexpr uint32_t kWaveSeed = 4535;
constexpr float kTwoPi = 6.2831853f;

// Wave height at (u, v) over the tile: long swells in a few directions (whole numbers of waves
// per tile, so they tile) and wind ripples of noise.
float WaveHeight(float u, float v) {
  struct Wave {
    float ku, kv, amplitude, phase;
  };
  static const Wave kWaves[] = {{3, 8, 0.9f, 0.3f}, {-5, 9, 0.6f, 1.9f}, {7, 3, 0.4f, 4.1f}, {11, -6, 0.25f, 2.6f}, {2, 15, 0.2f, 5.3f}};
  float h = 0;
  for (const Wave& w : kWaves) h += w.amplitude * std::sin(kTwoPi * (w.ku * u + w.kv * v) + w.phase);
  return h + 1.1f * TileFbm(u, v, 16, 4, kWaveSeed, 0.55f);
}

}  // namespace

Canvas DrawWaterBump() {
  constexpr int kSize = kBumpTextureSize;
  constexpr float kStrength = 0.045f;  // slope per unit of height difference per texel
  Canvas canvas(kSize, kSize, {0.5f, 0.5f, 1, 1});
  auto height = [&](int x, int y) {
    return WaveHeight((float(x % kSize) + 0.5f) / kSize, (float(y % kSize) + 0.5f) / kSize);
  };
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Central differences across wrapped neighbours keep the normals seamless too.
      const float dx = (height(x + 1, y) - height(x + kSize - 1, y)) * kStrength * float(kSize) / 16;
      const float dy = (height(x, y + 1) - height(x, y + kSize - 1)) * kStrength * float(kSize) / 16;
      const float length = std::sqrt(dx * dx + dy * dy + 1);
      canvas.At(x, y) = {0.5f - 0.5f * dx / length, 0.5f - 0.5f * dy / length, 0.5f + 0.5f / length, 1};
    }
  return canvas;
}

}  // namespace mediagen
