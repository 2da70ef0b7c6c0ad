// "Data/Cam_Tracks.evd": the scene's Bézier tracks, and their writer.
//
// Layout (little-endian, packed): i32 track count; per track u16 point count, u16 reserved
// (0), bytes closed, objectTrack, stationaryCamera (1 or 0); per point x, y, z, a byte
// hasTarget (1: target x, y, z follow), speed, pause.
//
// What the saver relies on (CheckEvd tests it):
// - at most 50 tracks of at most 150 points; points 3s are knots, segment s runs through points
//   3s..3s+3 (the curve passes the knots), so a track has 3k + 1 points and k >= 1 segments,
//   none of them of no length;
// - speeds (world units per 100 ms) and pauses (100 ms) are read at the knots only; a closed
//   track's last point repeats its first;
// - track 0 is where the camera starts, so make it a camera track; tracks that placed models
//   ride have objectTrack set; a stationaryCamera track, and the track of a camera subject,
//   needs a target at every knot (the camera stands on it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ModelMath.h"

namespace modelwriter {

struct EvdPoint {
  Vec3 position;
  bool hasTarget = false;
  Vec3 target;
  float speed = 0.75f;
  float pause = 0;
};

struct EvdTrack {
  bool closed = false, objectTrack = false, stationaryCamera = false;
  uint16_t reserved = 0;
  std::vector<EvdPoint> points;
};

struct EvdFile {
  std::vector<EvdTrack> tracks;
};

std::vector<uint8_t> WriteEvd(const EvdFile& file);
// Empty when the file keeps the rules above that can be checked; else the first broken one.
std::string CheckEvd(const EvdFile& file);

}  // namespace modelwriter
