// "Data/Cam_Tracks.evd": the camera and object tracks, chains of cubic Bezier segments, and the
// curve arithmetic the saver's follower uses on them.
//
// Layout (little-endian, packed): i32 track count; per track u16 point count, u16 reserved,
// bytes closed, objectTrack, stationaryCamera (1 or 0); per point x, y, z, a byte hasTarget
// (1: target x, y, z follow), speed, pause.
//
// What the saver relies on (CheckTracks tests it):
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

#include "Vec3.h"

namespace scenefiles {

struct TrackPoint {
  Vec3 position;
  bool hasTarget = false;  // a knot's look-at point (the camera's stand on stationary tracks)
  Vec3 target;
  float speed = 0;  // world units per 100 ms, read at knots
  float pause = 0;  // 100 ms units, read at knots
};

struct Track {
  static constexpr int kMaxPoints = 150;

  bool closed = false;
  bool objectTrack = false;       // ridden by map instances, not flown by the camera
  bool stationaryCamera = false;  // the camera stands on a knot's target and watches the point
  uint16_t reserved = 0;           // read and written back, never used
  std::vector<TrackPoint> points;  // knots at indices divisible by 3, two handles between

  int SegmentCount() const { return points.size() < 2 ? 0 : int(points.size() - 1) / 3; }
};

constexpr int kMaxTracks = 50;

std::vector<uint8_t> WriteTracks(const std::vector<Track>& tracks);
// At most 50 tracks of at most 150 points; the flags and hasTarget bytes must be 0 or 1.
bool ReadTracks(const std::vector<uint8_t>& bytes, std::vector<Track>* tracks, std::string* error);
// Empty when the tracks keep the rules above that can be checked (counts, whole segments, none
// of no length); else the first broken one.
std::string CheckTracks(const std::vector<Track>& tracks);

// The point at share u (0 the segment's start knot, 1 its end knot) of a segment, computed as the
// saver's BezierPoint at t = 1 - u.
Vec3 SegmentPoint(const Track& track, int segment, float u);
// The segment's arc length as the saver measures it: 150 chords of equal parameter steps.
float SegmentLength(const Track& track, int segment);
// Seconds the follower takes over the whole track at its knots' speeds (blended linearly with
// the distance along each segment, at least 0.01), without pauses.
float TrackSeconds(const Track& track);

}  // namespace scenefiles
