// Camera and object tracks for the tests, written with the scene files' track writer.
#pragma once

#include <vector>

#include "TrackFile.h"

namespace models_test {

// Track 0, a camera track of three segments that curves and climbs, with the knot speeds 1,
// 2.5, 0.5 and 1.5, a pause of 1.5 at knot 1 and a look-at target at knot 2. Track 1, a closed
// object track: a loop of four segments of radius 10 about (0, 5, 0), speed 2 everywhere.
std::vector<scenefiles::Track> CurvedTracks();

// The four control points of a straight segment from a to b, evenly spaced.
std::vector<scenefiles::TrackPoint> StraightSegment(scenefiles::Vec3 a, scenefiles::Vec3 b, float speed);

}  // namespace models_test
