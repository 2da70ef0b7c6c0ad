/*
 * Draws each picture as layers laid on a canvas in order, so a later Paint, Disc or Capsule covers
 * what came before it and swapping calls changes the picture. The functions handed to Paint give a
 * strength for each pixel position; for shapes, that is EdgeCoverage of a distance in pixels that
 * is positive inside. The landscape takes its measures from the canvas size, while the panel and
 * the icon use fixed pixel coordinates.
 */
#include "Pictures.h"

#include <algorithm>
#include <cmath>

namespace mediagen {
namespace {

constexpr float kPi = 3.14159265f;

// A ridge line: height (0..1 of the picture, from the top) at x (0..1).
float Ridge(float x, float base, float amplitude, float phase) {
  // The three weights add up to 1, so the line stays within amplitude of base: 0.56 and 0.08 keep
  // it between 0.48 and 0.64. A positive wave lifts the ridge, as y grows downwards.
  return base - amplitude * (0.55f * std::sin(x * 7.1f + phase) + 0.3f * std::sin(x * 17.3f + phase * 2.1f) +
                             0.15f * std::sin(x * 41.0f + phase * 3.7f));
}

}  // namespace

Canvas DrawLandscape(int width, int height) {
  const Colour skyTop = {0.10f, 0.16f, 0.38f, 1}, skyLow = {0.93f, 0.62f, 0.38f, 1};
  Canvas canvas(width, height, skyTop);
  const float w = float(width), h = float(height);
  const float horizon = 0.68f;
  // Sky.
  canvas.Paint(skyLow, [&](float, float py) { return std::clamp(py / (h * horizon), 0.0f, 1.0f); });
  // Sun and glow.
  const float sunX = 0.68f * w, sunY = 0.45f * h, sunR = 0.06f * std::min(w, h);
  canvas.Paint({1.0f, 0.85f, 0.55f, 1}, [&](float px, float py) {
    const float d = std::hypot(px - sunX, py - sunY) / (sunR * 4);
    return 0.6f * std::exp(-d * d * 3);
  });
  canvas.Disc(sunX, sunY, sunR, {1.0f, 0.96f, 0.85f, 1});
  // Hills, far to near.
  const Colour hills[3] = {{0.36f, 0.30f, 0.42f, 1}, {0.20f, 0.25f, 0.25f, 1}, {0.09f, 0.15f, 0.10f, 1}};
  const float bases[3] = {0.56f, 0.62f, 0.70f}, amplitudes[3] = {0.08f, 0.07f, 0.05f};
  for (int i = 0; i < 3; ++i) {
    canvas.Paint(hills[i], [&](float px, float py) {
      return EdgeCoverage(py - Ridge(px / w, bases[i], amplitudes[i], float(i) * 1.7f) * h);
    });
  }
  // Water from the horizon down, with the sun's glitter.
  canvas.Paint({0.12f, 0.18f, 0.30f, 1}, [&](float, float py) { return EdgeCoverage(py - 0.74f * h); });
  canvas.Paint({1.0f, 0.8f, 0.5f, 1}, [&](float px, float py) {
    if (py < 0.74f * h) return 0.0f;
    const float spread = std::exp(-std::pow((px - sunX) / (sunR * 1.5f), 2.0f));
    const float ripple = 0.5f + 0.5f * std::sin(py * 0.9f + std::sin(px * 0.13f) * 2);
    return 0.55f * spread * ripple;
  });
  return canvas;
}

Canvas DrawLoadingPanel() {
  Canvas canvas(256, 128, {0, 0, 0, 0});
  const float radius = 14, x0 = 8, y0 = 8, x1 = 248, y1 = 120;
  auto inside = [&](float px, float py) {
    // Clamping finds the nearest point of the rectangle shrunk by radius, which rounds the
    // corners. The left edge at (8, 64) gives 14 - 14 = 0, and the square corner (8, 8) about
    // -5.8, outside.
    const float cx = std::clamp(px, x0 + radius, x1 - radius), cy = std::clamp(py, y0 + radius, y1 - radius);
    return radius - std::hypot(px - cx, py - cy);
  };
  canvas.Paint({0.05f, 0.08f, 0.14f, 0.7f}, [&](float px, float py) { return EdgeCoverage(inside(px, py)); });
  canvas.Paint({0.9f, 0.75f, 0.5f, 0.9f}, [&](float px, float py) {
    const float d = inside(px, py);
    // The first factor fades outside the panel and the second deeper than 2 pixels, leaving a thin
    // band.
    return EdgeCoverage(d) * EdgeCoverage(2.0f - d);  // the rim
  });
  canvas.Capsule(40, 88, 216, 88, 10, {0.25f, 0.3f, 0.4f, 0.9f});
  canvas.Capsule(40, 88, 150, 88, 10, {1.0f, 0.85f, 0.55f, 1});
  canvas.Disc(128, 50, 18, {1.0f, 0.9f, 0.65f, 1});
  return canvas;
}

Canvas DrawInvisiblePixel() { return Canvas(1, 1, {1, 1, 1, 0}); }

Canvas DrawIcon() {
  Canvas canvas(32, 32, {0, 0, 0, 0});
  canvas.Disc(20, 12, 7, {1.0f, 0.8f, 0.35f, 1});
  canvas.Paint({0.15f, 0.4f, 0.2f, 1}, [](float px, float py) {
    // Half a sine wave spans the width: the hill starts at y = 22 on both sides and peaks at 17 in
    // the middle, hiding the sun's lower part.
    return EdgeCoverage(py - (22 - 5 * std::sin(px / 32 * kPi)));
  });
  canvas.Paint({0.2f, 0.35f, 0.7f, 1}, [](float, float py) { return EdgeCoverage(py - 27); });
  return canvas;
}

}  // namespace mediagen
