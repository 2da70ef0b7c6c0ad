// The tracks, "Data/Cam_Tracks.evd": the camera's flights and stationary shots, and the closed
// loops the birds fly. Each track is laid out as a few knots with speeds (world units per 100 ms)
// and look-at points; the handles between them follow from the neighbouring knots, so every
// track is smooth through its knots.
#pragma once

#include <vector>

#include "TrackFile.h"

namespace mediagen {

// Track numbers the map refers to.
enum TrackIndex {
  kFirstCameraTrack = 0,
  kCameraTrackCount = 21,
  kFlockTracks = kCameraTrackCount,  // four closed loops, one per flock
  kFlockCount = 4,
  kFollowedTracks = kFlockTracks + kFlockCount,  // the rides the camera watches
  kFollowedCount = 2,
  kTrackCount = kFollowedTracks + kFollowedCount,
};

std::vector<scenefiles::Track> LayOutTracks();

// One line per camera shot, for the report: what it shows.
const char* ShotDescription(int track);

}  // namespace mediagen
