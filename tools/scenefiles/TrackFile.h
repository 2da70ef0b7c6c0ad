// "Data/Cam_Tracks.evd": the camera and object tracks, chains of cubic Bezier segments, and the
// curve arithmetic the saver's follower uses on them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scenefiles {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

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
  std::vector<TrackPoint> points;  // knots at indices divisible by 3, two handles between

  int SegmentCount() const { return points.size() < 2 ? 0 : int(points.size() - 1) / 3; }
};

constexpr int kMaxTracks = 50;

std::vector<uint8_t> WriteTracks(const std::vector<Track>& tracks);
// At most 50 tracks of at most 150 points; the flags and hasTarget bytes must be 0 or 1.
bool ReadTracks(const std::vector<uint8_t>& bytes, std::vector<Track>* tracks, std::string* error);

// The point at share u (0 the segment's start knot, 1 its end knot) of a segment, computed as the
// saver's BezierPoint at t = 1 - u.
Vec3 SegmentPoint(const Track& track, int segment, float u);
// The segment's arc length as the saver measures it: 150 chords of equal parameter steps.
float SegmentLength(const Track& track, int segment);
// Seconds the follower takes over the whole track at its knots' speeds (blended linearly with
// the distance along each segment, at least 0.01), without pauses.
float TrackSeconds(const Track& track);

}  // namespace scenefiles
