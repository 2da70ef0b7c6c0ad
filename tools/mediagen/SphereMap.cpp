#include "SphereMap.h"

#include <algorithm>
#include <cmath>

#include "Sky.h"

namespace mediagen {

Canvas DrawSphereMap() {
  constexpr int kSize = kSphereMapSize;
  constexpr float kDim = 0.42f;
  Canvas canvas(kSize, kSize, {0, 0, 0, 1});
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The texel's camera-space normal: (2u - 1, 1 - 2v) across, facing the viewer.
      float nx = (float(x) + 0.5f) / kSize * 2 - 1, ny = 1 - (float(y) + 0.5f) / kSize * 2;
      const float r2 = nx * nx + ny * ny;
      if (r2 > 1) {
        const float r = std::sqrt(r2);
        nx /= r, ny /= r;
      }
      const float nz = -std::sqrt(std::max(1 - nx * nx - ny * ny, 0.0f));
      // The view ray (0, 0, 1) mirrored about the normal, for a camera looking level along +z.
      const float k = 2 * nz;
      scenefiles::Vec3 ray = {-k * nx, -k * ny, 1 - k * nz};
      const float length = std::sqrt(ray.x * ray.x + ray.y * ray.y + ray.z * ray.z);
      ray = {ray.x / length, ray.y / length, ray.z / length};
      Colour c;
      if (ray.y >= -0.02f) {
        c = SkyColour(ray);
      } else {
        // Below: the dark far shore close to the horizon, the water mirroring the sky further down.
        const Colour shore = {0.20f, 0.25f, 0.17f, 1};
        const Colour water = SkyColour({ray.x, -ray.y, ray.z});
        const float t = std::clamp((-ray.y - 0.02f) / 0.25f, 0.0f, 1.0f);
        c = {shore.r + (water.r * 0.6f - shore.r) * t, shore.g + (water.g * 0.6f - shore.g) * t,
             shore.b + (water.b * 0.65f - shore.b) * t, 1};
      }
      canvas.At(x, y) = {c.r * kDim, c.g * kDim, c.b * kDim, 1};
    }
  return canvas;
}

}  // namespace mediagen
