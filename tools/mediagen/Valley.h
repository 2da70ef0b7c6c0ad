// The valley's plan: the shape of the land and the fixed points every other asset is laid out
// around. Units are world units, y up; x runs across the valley (west -x, east +x) and z along it.
//
// A long lake lies along z between two ranges of hills: meadows and a rocky bluff with the village
// and its church on the western shore, forest rising to a ridge on the eastern one. The water is
// the plane y = 0 over x -600..600, z -2000..2000; the lake itself ends in rounded shores short of
// z = +-2000, so the water's edges always lie under the land.
#pragma once

#include "TrackFile.h"

namespace mediagen::valley {

using scenefiles::Vec3;

// The terrain grid: 65 x 97 points, 50 units apart, over x -1600..1600 and z -2400..2400.
constexpr float kExtentX = 3200, kExtentZ = 4800;
constexpr int kColumns = 65, kRows = 97;

// Points the saver fixes.
constexpr Vec3 kBell = {-585.8f, 232.18f, -106.7f};  // the bell's box centre
constexpr float kBellHeight = 45;
constexpr Vec3 kBoat = {-298.714f, 16.4174f, 913.09f};
constexpr float kBoatHeight = 38.4f;
constexpr float kSunAzimuth = -28, kSunElevation = 25;  // degrees
// The unit vector towards the sun: (cos e cos a, sin e, cos e sin a).
Vec3 SunDirection();

// The church stands on a bluff whose top is flattened to this height; its tower holds the bell.
constexpr float kChurchGround = 140;

// Signed horizontal distance from the lake's shore line: negative over the lake, positive on land.
float ShoreDistance(float x, float z);
// The designed height of the land at (x, z), before it is sampled onto the grid: lake bed,
// shores, meadows, hills, the bluff and the closing hills at both ends.
float DesignHeight(float x, float z);

}  // namespace mediagen::valley
