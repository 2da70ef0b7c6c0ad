#include "Sky.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"
#include "Valley.h"

namespace mediagen {
namespace {

using scenefiles::Vec3;

constexpr uint32_t kCloudSeed = 4534;

Colour Mix(Colour a, Colour b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
Colour Add(Colour a, Colour b, float k) { return {a.r + b.r * k, a.g + b.g * k, a.b + b.b * k, 1}; }
float Smooth(float e0, float e1, float v) {
  const float t = std::clamp((v - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Cloud cover where the direction meets a layer of cloud overhead: 0 clear .. 1 thick.
float CloudCover(Vec3 d) {
  const float lift = d.y + 0.12f;
  const float x = d.x / lift * 1.6f, z = d.z / lift * 1.6f;
  const float shape = Fbm2(x + 11.3f, z - 4.1f, 6, kCloudSeed, 0, 0.55f);
  // Soft heaps with clear gaps between; thinner towards the sun's side of the sky.
  return Smooth(0.08f, 0.55f, shape + 0.1f * Fbm2(x * 3, z * 3, 2, kCloudSeed + 1));
}

}  // namespace

Colour SkyColour(Vec3 d) {
  const Vec3 sun = valley::SunDirection();
  const float toSun = std::acos(std::clamp(d.x * sun.x + d.y * sun.y + d.z * sun.z, -1.0f, 1.0f));  // radians
  const Colour zenith = {0.28f, 0.40f, 0.63f, 1}, middle = {0.56f, 0.63f, 0.76f, 1};
  const Colour horizon = {0.93f, 0.84f, 0.72f, 1}, warmHorizon = {1.0f, 0.77f, 0.50f, 1};
  const Colour haze = {0.72f, 0.70f, 0.64f, 1}, deep = {0.42f, 0.45f, 0.42f, 1};
  // Warmth spreads along the horizon on the sun's side, and a little over the whole sky.
  const float warmth = std::exp(-toSun / 1.2f);
  const Colour low = Mix(horizon, warmHorizon, warmth);
  Colour c;
  if (d.y >= 0) {
    const float up = std::pow(d.y, 0.5f);
    c = up < 0.5f ? Mix(low, middle, up / 0.5f) : Mix(middle, zenith, (up - 0.5f) / 0.5f);
    c = Mix(c, warmHorizon, 0.16f * warmth + 0.05f);
    // Clouds: lit gold on the side towards the sun, grey-violet away from it.
    const float cover = CloudCover(d) * Smooth(0.01f, 0.12f, d.y) * (1 - 0.6f * std::exp(-toSun / 0.25f));
    const Colour lit = Mix({0.92f, 0.86f, 0.80f, 1}, {1.0f, 0.88f, 0.66f, 1}, warmth * 1.5f);
    const Colour shade = {0.64f, 0.60f, 0.66f, 1};
    const float light = std::clamp(0.55f + 0.6f * (CloudCover(d) - CloudCover({d.x + sun.x * 0.03f, d.y, d.z + sun.z * 0.03f})), 0.0f, 1.0f);
    c = Mix(c, Mix(shade, lit, light), cover * 0.85f);
  } else {
    // Below the horizon the haze carries on, darkening into the distance below.
    const float down = std::pow(-d.y, 0.6f);
    c = Mix(Mix(low, haze, Smooth(0, 0.08f, -d.y)), deep, down);
  }
  // The sun's bright spot and glow.
  c = Add(c, {1.0f, 0.86f, 0.62f, 1}, 0.55f * std::exp(-toSun / 0.09f) + 0.22f * std::exp(-toSun / 0.4f));
  if (toSun < 0.014f) c = Mix(c, {1.0f, 0.98f, 0.92f, 1}, Smooth(0.014f, 0.009f, toSun));
  return {std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f), 1};
}

Canvas DrawSkyFace(int face) {
  Canvas canvas(kSkyFaceSize, kSkyFaceSize, {0, 0, 0, 1});
  for (int y = 0; y < kSkyFaceSize; ++y)
    for (int x = 0; x < kSkyFaceSize; ++x)
      canvas.At(x, y) = SkyColour(scenefiles::SkyDirectionAt(face, (float(x) + 0.5f) / kSkyFaceSize, (float(y) + 0.5f) / kSkyFaceSize));
  return canvas;
}

scenefiles::SkyFaces SkyFaceNames() {
  const char* const endings[6] = {"_bk.jpg", "_ft.jpg", "_rt.jpg", "_lf.jpg", "_up.jpg", "_dn.jpg"};
  scenefiles::SkyFaces names;
  for (int k = 0; k < 6; ++k) names[size_t(k)] = std::string("texture/SkyBox/valley") + endings[k];
  return names;
}

}  // namespace mediagen
