#include "Valley.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"

namespace mediagen::valley {
namespace {

constexpr float kDegrees = 0.017453292f;
constexpr uint32_t kLandSeed = 453;

float Smooth(float edge0, float edge1, float v) {
  const float t = std::clamp((v - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The lake: a long shape along z whose middle wanders a little. Each shore has its own width
// (bays and points come from low noise along z), and each end is rounded over its own length.
constexpr float kStraightHalfLength = 1350;  // |z| up to which the shores run along the valley
constexpr float kNorthEnd = 590, kSouthEnd = 520;  // lengths of the rounded ends beyond that
float LakeCentre(float z) { return -10 + 28 * std::sin(z / 650 + 0.7f); }
float Bump(float z, float centre, float width) { return std::exp(-((z - centre) / width) * ((z - centre) / width)); }
// The western shore: the church's bluff runs out into the lake as a headland at z -110, the
// harbour bay opens north of it.
float WestHalfWidth(float z) {
  return 425 + 38 * std::sin(z / 520 + 0.4f) + 22 * std::sin(z / 210 + 2.1f) + 20 * Fbm2(z / 300, 3.7f, 3, kLandSeed + 1) +
         45 * Bump(z, 120, 110) - 130 * Bump(z, -110, 150);
}
// The eastern shore: a wooded point at z -650, a wide bay at z 700.
float EastHalfWidth(float z) {
  return 440 + 30 * std::sin(z / 430 + 1.2f) + 20 * std::sin(z / 170 + 0.5f) + 20 * Fbm2(z / 280, 8.1f, 3, kLandSeed + 2) -
         70 * Bump(z, -650, 160) + 50 * Bump(z, 700, 260);
}

// Lake bed: shelving from the water line to about -46 in the middle.
float LakeBed(float shore) { return -46 * (1 - std::exp(shore / 85)); }

// The western shore: a low bank, meadows rising to about 125, then hills to 330..450 at the edge.
float WestProfile(float shore, float z) {
  const float bank = 6 * (1 - std::exp(-shore / 12));
  const float meadow = 120 * Smooth(0, 520, shore);
  const float hills = (270 + 60 * std::sin(z / 530 + 1.1f)) * std::pow(Smooth(380, 1150, shore), 1.2f);
  return bank + meadow + hills;
}

// The eastern shore: a steeper bank, then one long forested slope to a ridge of 300..450.
float EastProfile(float shore, float z) {
  const float bank = 14 * (1 - std::exp(-shore / 18));
  const float slope = (360 + 70 * std::sin(z / 610 - 0.4f)) * Smooth(30, 980, shore);
  return bank + slope;
}

// Rolling and rocky detail, faded out towards the shore so the water line stays clean.
float Relief(float x, float z, float shore, float east) {
  const float rolling = Fbm2(x / 650, z / 650, 5, kLandSeed) * (10 + 85 * Smooth(80, 800, shore));
  // Ridged noise on the eastern slope: crests and gullies.
  const float ridged = (0.5f - std::fabs(Fbm2(x / 420, z / 420, 4, kLandSeed + 7))) * 45 * Smooth(150, 700, shore);
  return (rolling + ridged * east) * Smooth(0, 150, shore);
}

// The hills that close the valley at both ends, lower in the middle (a saddle on the valley line).
float EndHills(float across, float z, float shore) {
  const float rise = 190 * std::pow(Smooth(1800, 2400, std::fabs(z)), 1.3f);
  const float saddle = 1 - 0.45f * std::exp(-(across / 350) * (across / 350));
  return rise * saddle * Smooth(0, 200, shore);
}

// The bluff under the church: the end of a spur running out from the western hills, its flat top
// at kChurchGround over the church's footprint. It falls steeply, in a rock face, only towards the
// lake; north and south it slopes down into the meadows, and westwards it runs on into the hill.
float Bluff(float x, float z, float height, float shore) {
  const float cx = -665, cz = -107, halfX = 125, halfZ = 55;
  const float east = std::max(x - (cx + halfX), 0.0f) * 0.55f;
  const float west = std::max((cx - halfX) - x, 0.0f) * 0.25f;  // the spur reaches far back
  const float across = std::max(std::fabs(z - cz) - halfZ, 0.0f) * 0.45f;
  const float outside = std::sqrt(east * east + west * west + across * across);
  const float weight = (1 - Smooth(10, 110, outside)) * Smooth(0, 60, shore);
  return height < kChurchGround ? height + (kChurchGround - height) * weight : height;
}

}  // namespace

Vec3 SunDirection() {
  const float a = kSunAzimuth * kDegrees, e = kSunElevation * kDegrees;
  return {std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)};
}

float ShoreDistance(float x, float z) {
  const float across = x - LakeCentre(z);
  const float middle = std::clamp(z, -kStraightHalfLength, kStraightHalfLength);
  // The two widths blend across the middle of the lake, so the rounded ends join without a step.
  const float east = Smooth(-120, 120, across);
  const float halfWidth = WestHalfWidth(middle) * (1 - east) + EastHalfWidth(middle) * east;
  const float end = z > 0 ? kNorthEnd : kSouthEnd;
  const float along = std::max(std::fabs(z) - kStraightHalfLength, 0.0f) * halfWidth / end;
  return std::sqrt(across * across + along * along) - halfWidth;
}

float DesignHeight(float x, float z) {
  const float shore = ShoreDistance(x, z);
  if (shore < 0) return LakeBed(shore);
  const float across = x - LakeCentre(z);
  const float east = Smooth(-250, 250, across);
  float height = WestProfile(shore, z) * (1 - east) + EastProfile(shore, z) * east;
  height += Relief(x, z, shore, east) + EndHills(across, z, shore);
  return Bluff(x, z, height, shore);
}

}  // namespace mediagen::valley
