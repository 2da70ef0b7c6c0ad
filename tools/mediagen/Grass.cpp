#include "Grass.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"
#include "Terrain.h"
#include "Valley.h"

namespace mediagen {
namespace {

using scenefiles::Land;

constexpr uint32_t kGrassSeed = 4533;
constexpr int kMaxPerPoint = 18;
constexpr float kTuftHeight = 38;  // the tallest tuft, world units, with a little to spare

// Whether every tuft scattered round the point lands on open meadow above the water.
bool OpenMeadow(const Land& land, const Village& village, int c, int r) {
  const scenefiles::LandPoint& p = land.At(c, r);
  const float radius = 0.75f * land.CellZ() + 4;
  if (village.NearBuilding(p.x, p.z, radius + 12)) return false;
  for (int k = 0; k < 16; ++k) {
    const float a = float(k) * 0.3926991f;
    const float x = p.x + radius * std::cos(a), z = p.z + radius * std::sin(a);
    if (scenefiles::QueryHeight(land, x, z) < 2.5f || valley::ShoreDistance(x, z) < 15) return false;
  }
  // Meadow, and no bare ground next to it: tufts keep off the sand, the rocks and the yards (the
  // forest's edge is fine).
  if (p.layer != kMeadow) return false;
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) {
      const int cc = std::clamp(c + dc, 0, land.width - 1), rr = std::clamp(r + dr, 0, land.height - 1);
      const int layer = land.At(cc, rr).layer;
      if (layer != kMeadow && layer != kForestFloor) return false;
    }
  return true;
}

// Tufts must stay out of the camera's way: no camera sample may pass through their height.
bool UnderCameraTrack(const std::vector<scenefiles::Track>& tracks, const scenefiles::LandPoint& p, float reach) {
  for (const scenefiles::Track& track : tracks) {
    if (track.objectTrack) continue;
    for (int s = 0; s < track.SegmentCount(); ++s)
      for (int k = 0; k <= 30; ++k) {
        const scenefiles::Vec3 q = scenefiles::SegmentPoint(track, s, float(k) / 30);
        if (std::hypot(q.x - p.x, q.z - p.z) < reach && q.y < p.y + kTuftHeight + 25) return true;
      }
  }
  return false;
}

}  // namespace

scenefiles::GrassCounts CountGrass(const Land& land, const Village& village, const std::vector<scenefiles::Track>& tracks) {
  scenefiles::GrassCounts grass;
  grass.width = land.width;
  grass.height = land.height;
  grass.counts.assign(land.points.size(), 0);
  for (int r = 0; r < land.height; ++r)
    for (int c = 0; c < land.width; ++c) {
      const scenefiles::LandPoint& p = land.At(c, r);
      if (!OpenMeadow(land, village, c, r) || UnderCameraTrack(tracks, p, 0.75f * land.CellZ() + 20)) continue;
      // Lush patches and bare ones, thinning out up the slopes.
      const float lush = Fbm2(p.x / 220, p.z / 220, 3, kGrassSeed) * 1.6f + 0.35f;
      const float height = 1 - std::clamp((p.y - 60) / 140, 0.0f, 1.0f);
      grass.At(c, r) = std::clamp(int(std::lround(float(kMaxPerPoint) * lush * (0.4f + 0.6f * height))), 0, kMaxPerPoint);
    }
  return grass;
}

Canvas DrawGrassTuft() {
  constexpr int kSize = 128;
  Canvas canvas(kSize, kSize, {0.40f, 0.48f, 0.20f, 0});
  Random random(kGrassSeed);
  // Back blades darker, front blades lighter; each a curved, tapering stroke.
  for (int i = 0; i < 150; ++i) {
    const float depth = float(i) / 150;
    const float x0 = random.Range(8, 120), lean = random.Range(-28, 28);
    const float height = random.Range(60, 124);
    const Colour dark = {0.20f, 0.30f, 0.10f, 1}, light = {0.66f, 0.72f, 0.32f, 1};
    const float t = std::clamp(0.2f + 0.7f * depth + random.Range(-0.15f, 0.15f), 0.0f, 1.0f);
    const Colour base = {dark.r + (light.r - dark.r) * t, dark.g + (light.g - dark.g) * t, dark.b + (light.b - dark.b) * t, 1};
    const int steps = 12;
    for (int k = 0; k < steps; ++k) {
      // A quadratic bend: the blade leans more towards its tip.
      const float a = float(k) / steps, b = float(k + 1) / steps;
      const float ax = x0 + lean * a * a, ay = float(kSize) - height * a;
      const float bx = x0 + lean * b * b, by = float(kSize) - height * b;
      const float width = 3.2f * (1 - a) + 0.6f;
      const float tipLight = 1 + 0.35f * a;
      const Colour c = {std::min(base.r * tipLight, 1.0f), std::min(base.g * tipLight, 1.0f), std::min(base.b * tipLight, 1.0f), 1};
      canvas.PaintBox(int(std::min(ax, bx) - 3), int(std::min(ay, by) - 3), int(std::max(ax, bx) + 4),
                      int(std::max(ay, by) + 4), c, [&](float px, float py) {
                        const float dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
                        const float s = std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0f, 1.0f);
                        return EdgeCoverage(width / 2 - std::hypot(px - ax - s * dx, py - ay - s * dy));
                      });
    }
  }
  return canvas;
}

}  // namespace mediagen
