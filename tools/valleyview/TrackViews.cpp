// Track profiles and the track report.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Views.h"

namespace valleyview {
namespace {

using scenefiles::Track;
using scenefiles::Vec3;

struct Sample {
  Vec3 at;
  float along;   // arc length from the track's start
  float ground;  // the land under it (0 where the water lies above the land)
};

// Tests only the water plane's rectangle, edges included; whether the land there rises above the
// water is for the caller to check.
bool OverWater(float x, float z) { return std::fabs(x) <= 600 && std::fabs(z) <= 2000; }

// Walks the curve in equal parameter steps and adds up the straight distances between samples.
// Later segments start at k = 1 because their first point is the last one of the segment before.
// Two segments at 60 steps give 121 samples; a track without segments gives none.
std::vector<Sample> SampleTrack(const Scene& scene, const Track& track, int perSegment) {
  std::vector<Sample> samples;
  float along = 0;
  // Starting at the first point makes the first sample's distance 0.
  Vec3 prev = track.SegmentCount() > 0 ? scenefiles::SegmentPoint(track, 0, 0) : Vec3{};
  for (int s = 0; s < track.SegmentCount(); ++s)
    for (int k = s == 0 ? 0 : 1; k <= perSegment; ++k) {
      const Vec3 p = scenefiles::SegmentPoint(track, s, float(k) / float(perSegment));
      along += std::hypot(p.x - prev.x, p.y - prev.y, p.z - prev.z);
      prev = p;
      float ground = scenefiles::GroundHeight(scene.land, p.x, p.z);
      if (OverWater(p.x, p.z)) ground = std::max(ground, 0.0f);
      samples.push_back({p, along, ground});
    }
  return samples;
}

// The least distance from a point to a tree's crown, taken as an upright segment from the quad's
// bottom edge to its top with a radius of 0.6 sizes.
float TreeGap(const Scene& scene, Vec3 p) {
  // This large value is what comes back when there are no trees.
  float best = 1e9f;
  for (const scenefiles::Tree& t : scene.trees) {
    // Picks the height on the crown's axis nearest to the point. A tree of size 10 at y = 20 spans
    // 5 to 25, so a point straight above it at 40 is 15 away from the axis and has a gap of 15 - 6
    // = 9. Inside the crown the gap is negative.
    const float y = std::clamp(p.y, t.y - 1.5f * t.size, t.y + 0.5f * t.size);
    best = std::min(best, std::hypot(p.x - t.x, p.y - y, p.z - t.z) - 0.6f * t.size);
  }
  return best;
}

// The least distance to a standing map instance, taken as a sphere of half its size.
float InstanceGap(const Scene& scene, Vec3 p) {
  float best = 1e9f;
  for (const scenefiles::MapInstance& m : scene.map.instances) {
    // Instances riding a track have no fixed place to measure from.
    if (m.track >= 0) continue;
    // The radius taken off is 0.75 sizes: size 40 at a distance of 50 leaves a gap of 20.
    best = std::min(best, std::hypot(p.x - m.position.x, p.y - m.position.y, p.z - m.position.z) - 0.75f * m.size);
  }
  return best;
}

const char* Kind(const Track& track) {
  // The empty test must come first, as it guards the look at points[0].
  if (track.objectTrack) return track.points.empty() || !track.points[0].hasTarget ? "loop" : "ride";
  return track.stationaryCamera ? "still" : "flight";
}

}  // namespace

std::string TrackReport(const Scene& scene) {
  std::string out;
  char line[256];
  for (size_t t = 0; t < scene.tracks.size(); ++t) {
    const Track& track = scene.tracks[t];
    const std::vector<Sample> samples = SampleTrack(scene, track, 60);
    // A track without samples keeps these large gaps and a length of 0.
    float clearance = 1e9f, trees = 1e9f, houses = 1e9f, length = samples.empty() ? 0 : samples.back().along;
    Vec3 lowest = {};
    for (const Sample& s : samples) {
      // Must run before clearance is updated, or the comparison could never be true and the lowest
      // place would not be recorded.
      if (s.at.y - s.ground < clearance) lowest = s.at;
      clearance = std::min(clearance, s.at.y - s.ground);
      trees = std::min(trees, TreeGap(scene, s.at));
      houses = std::min(houses, InstanceGap(scene, s.at));
    }
    std::snprintf(line, sizeof line,
                  "track %2zu %-6s segments %d length %5.0f time %5.1f s clearance %6.1f (at %.0f %.0f %.0f) trees %6.1f models %6.1f",
                  t, Kind(track), track.SegmentCount(), double(length), double(scenefiles::TrackSeconds(track)), double(clearance),
                  double(lowest.x), double(lowest.y), double(lowest.z), double(trees), double(houses));
    out += line;
    if (track.stationaryCamera || (track.objectTrack && !track.points.empty() && track.points[0].hasTarget)) {
      const Vec3 stand = track.points[0].target;
      // Measured from the land itself, without the raising to 0 over water that SampleTrack
      // applies.
      std::snprintf(line, sizeof line, "  stand %5.1f above ground", double(stand.y - scenefiles::GroundHeight(scene.land, stand.x, stand.z)));
      out += line;
    }
    out += "\n";
  }
  return out;
}

Image RenderTrackProfiles(const Scene& scene) {
  constexpr int kWidth = 800, kStrip = 70;
  // At least one row, so that a scene without tracks still gives an image.
  Image image(kWidth, std::max(int(scene.tracks.size()) * kStrip, 1), {0.12f, 0.12f, 0.14f, 1});
  for (size_t t = 0; t < scene.tracks.size(); ++t) {
    const std::vector<Sample> samples = SampleTrack(scene, scene.tracks[t], 120);
    // The strip stays blank but keeps its place, because positions follow the track number.
    if (samples.empty()) continue;
    float low = 1e9f, high = -1e9f;
    for (const Sample& s : samples) {
      // Each strip has its own height range, so heights cannot be compared between strips by eye.
      low = std::min({low, s.ground, s.at.y});
      high = std::max({high, s.ground, s.at.y});
    }
    // The margin also keeps high - low at 20 or more, so py never divides by zero on a level
    // track.
    low -= 10, high += 10;
    const int top = int(t) * kStrip;
    const float length = samples.back().along;
    // Maps the way onto pixels 40 to 790, leaving room for the number on the left. Halfway along
    // is pixel 415.
    auto px = [&](float along) { return 40 + along / std::max(length, 1.0f) * float(kWidth - 50); };
    // low lands 64 pixels below the strip's top and high 6 pixels below it.
    auto py = [&](float y) { return float(top + kStrip - 6) - (y - low) / (high - low) * float(kStrip - 12); };
    for (size_t i = 1; i < samples.size(); ++i) {
      const Sample &a = samples[i - 1], &b = samples[i];
      // SampleTrack raises the ground to 0 over water, so a height of about 0 inside the rectangle
      // means water.
      const bool water = OverWater(b.at.x, b.at.z) && b.ground <= 0.01f;
      const Rgba ground = water ? Rgba{0.3f, 0.5f, 0.8f, 1} : Rgba{0.55f, 0.45f, 0.3f, 1};
      // The fill goes down column by column before the two lines, so that they are drawn over it.
      for (float x = px(a.along); x <= px(b.along); x += 1)
        image.Line(x, py(b.ground), x, float(top + kStrip - 4), {ground.r, ground.g, ground.b, 0.5f}, 1);
      image.Line(px(a.along), py(a.ground), px(b.along), py(b.ground), ground, 1.5f);
      image.Line(px(a.along), py(a.at.y), px(b.along), py(b.at.y), {1, 0.9f, 0.3f, 1}, 1.5f);
    }
    image.Text(4, top + 6, std::to_string(t), {1, 1, 1, 1}, 2);
    image.Line(0, float(top + kStrip - 1), kWidth, float(top + kStrip - 1), {0.3f, 0.3f, 0.3f, 1}, 1);
  }
  return image;
}

}  // namespace valleyview
