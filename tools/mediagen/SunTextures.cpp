#include "SunTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace mediagen {
namespace {

float Smooth(float e0, float e1, float v) {
  const float t = std::clamp((v - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A radial sprite: alpha from the distance to the centre (0 centre .. 0.5 the edge's middle) and
// the angle; the last few texels before the edge always fade to 0.
Canvas Radial(const std::function<float(float r, float angle)>& alpha) {
  Canvas canvas(kSunTextureSize, kSunTextureSize, {1, 1, 1, 0});
  for (int y = 0; y < kSunTextureSize; ++y)
    for (int x = 0; x < kSunTextureSize; ++x) {
      const float dx = (float(x) + 0.5f) / kSunTextureSize - 0.5f, dy = (float(y) + 0.5f) / kSunTextureSize - 0.5f;
      const float r = std::hypot(dx, dy);
      const float a = alpha(r, std::atan2(dy, dx)) * (1 - Smooth(0.44f, 0.5f, r));
      // Warm white at the centre of the glow, pure white further out.
      canvas.At(x, y) = {1, 1 - 0.06f * std::exp(-r / 0.05f), 1 - 0.15f * std::exp(-r / 0.05f), std::clamp(a, 0.0f, 1.0f)};
    }
  return canvas;
}

}  // namespace

Canvas DrawCorona() {
  return Radial([](float r, float angle) {
    const float core = std::exp(-(r / 0.055f) * (r / 0.055f));
    const float halo = 0.55f * std::exp(-r / 0.09f) + 0.18f * std::exp(-r / 0.22f);
    // Faint rays, six long and six short.
    const float rays = 0.10f * std::pow(std::fabs(std::cos(angle * 3)), 24.0f) + 0.05f * std::pow(std::fabs(std::cos(angle * 3 + 0.52f)), 24.0f);
    return core + halo + rays * std::exp(-r / 0.2f);
  });
}

Canvas DrawFlareCircle() {
  return Radial([](float r, float) { return (0.35f + 0.5f * r / 0.4f) * (1 - Smooth(0.36f, 0.42f, r)); });
}

Canvas DrawFlareRing() {
  return Radial([](float r, float) {
    const float ring = std::exp(-((r - 0.36f) / 0.035f) * ((r - 0.36f) / 0.035f));
    return ring + 0.1f * (1 - Smooth(0.3f, 0.36f, r));
  });
}

}  // namespace mediagen
