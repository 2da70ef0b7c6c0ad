/*
 * Stores and loads the tracks, checks their shape and measures their curves. ReadTracks limits
 * counts and flag bytes but accepts a track whose points do not form whole segments; CheckTracks
 * is the test for that. TrackSeconds builds on SegmentLength, which samples SegmentPoint. The last
 * two index the points unchecked, so the segment passed in must lie from 0 to below
 * SegmentCount().
 */
#include "TrackFile.h"

#include <algorithm>
#include <cmath>

#include "ByteIo.h"

namespace scenefiles {
namespace {

void WriteVec(ByteWriter& out, const Vec3& v) {
  out.F32(v.x);
  out.F32(v.y);
  out.F32(v.z);
}

Vec3 ReadVec(ByteReader& in) {
  Vec3 v;
  v.x = in.F32();
  v.y = in.F32();
  v.z = in.F32();
  return v;
}

// A byte of 2 or more fails the reader and gives false, and so does a read past the end.
bool ReadFlag(ByteReader& in) {
  const uint32_t v = in.U8();
  if (v > 1) in.Fail("a flag byte of " + std::to_string(v));
  return v == 1;
}

}  // namespace

std::vector<uint8_t> WriteTracks(const std::vector<Track>& tracks) {
  ByteWriter out;
  out.I32(int32_t(tracks.size()));
  for (const Track& track : tracks) {
    out.U16(uint32_t(track.points.size()));
    out.U16(track.reserved);
    out.U8(track.closed);
    out.U8(track.objectTrack);
    out.U8(track.stationaryCamera);
    for (const TrackPoint& p : track.points) {
      WriteVec(out, p.position);
      out.U8(p.hasTarget);
      // The target is present only when its flag is set, so a point takes 21 bytes without one and
      // 33 with it. ReadTracks therefore cannot compare a record total with the file size up front
      // and relies on the reader's bounds check.
      if (p.hasTarget) WriteVec(out, p.target);
      out.F32(p.speed);
      out.F32(p.pause);
    }
  }
  return out.Take();
}

bool ReadTracks(const std::vector<uint8_t>& bytes, std::vector<Track>* tracks, std::string* error) {
  ByteReader in(bytes);
  tracks->clear();
  const int32_t count = in.I32();
  if (in.Ok() && (count < 0 || count > kMaxTracks)) in.Fail("track count " + std::to_string(count));
  for (int32_t t = 0; in.Ok() && t < count; ++t) {
    Track track;
    const uint32_t points = in.U16();
    track.reserved = uint16_t(in.U16());
    track.closed = ReadFlag(in);
    track.objectTrack = ReadFlag(in);
    track.stationaryCamera = ReadFlag(in);
    if (in.Ok() && points > Track::kMaxPoints) in.Fail("track " + std::to_string(t) + " has " + std::to_string(points) + " points");
    for (uint32_t i = 0; in.Ok() && i < points; ++i) {
      TrackPoint p;
      p.position = ReadVec(in);
      p.hasTarget = ReadFlag(in);
      if (p.hasTarget) p.target = ReadVec(in);
      p.speed = in.F32();
      p.pause = in.F32();
      track.points.push_back(p);
    }
    tracks->push_back(track);
  }
  in.ExpectEnd();
  if (!in.Ok()) *error = "Cam_Tracks.evd: " + in.Error();
  return in.Ok();
}

std::string CheckTracks(const std::vector<Track>& tracks) {
  if (tracks.size() > size_t(kMaxTracks)) return "more than 50 tracks";
  for (size_t t = 0; t < tracks.size(); ++t) {
    const std::vector<TrackPoint>& p = tracks[t].points;
    const std::string name = "track " + std::to_string(t);
    if (p.size() > size_t(Track::kMaxPoints)) return name + " has more than 150 points";
    // Sizes 4, 7 and 10 pass; 5 and 6 leave handles without an end knot.
    if (p.size() < 4 || (p.size() - 1) % 3 != 0) return name + " is not 3k + 1 points of k >= 1 segments";
    // All four points must coincide to fail. A segment that returns to its start knot by way of
    // handles placed elsewhere has length and passes.
    for (size_t s = 0; s + 3 < p.size(); s += 3)
      if (p[s].position == p[s + 1].position && p[s].position == p[s + 2].position &&
          p[s].position == p[s + 3].position)
        return name + " has a segment of no length";
  }
  return "";
}

Vec3 SegmentPoint(const Track& track, int segment, float u) {
  const float t = 1 - u;
  // The Bernstein weights of the four points, which sum to 1 apart from rounding: at u = 0.5 they
  // are 0.125, 0.375, 0.375 and 0.125.
  const float w0 = std::pow(t, 3.0f), w1 = std::pow(t, 2.0f) * 3 * (1 - t);
  const float w2 = std::pow(1 - t, 2.0f) * (3 * t), w3 = std::pow(1 - t, 3.0f);
  const Vec3* p[4];
  for (int i = 0; i < 4; ++i) p[i] = &track.points[size_t(segment * 3 + i)].position;
  auto mix = [&](float Vec3::* axis) {
    return (w0 * (p[0]->*axis) + w1 * (p[1]->*axis)) + (w2 * (p[2]->*axis) + w3 * (p[3]->*axis));
  };
  return {mix(&Vec3::x), mix(&Vec3::y), mix(&Vec3::z)};
}

float SegmentLength(const Track& track, int segment) {
  float length = 0;
  Vec3 prev = SegmentPoint(track, segment, 0);
  // Chords cut across the bends, so apart from rounding the sum does not exceed the true arc
  // length.
  for (int k = 1; k <= 150; ++k) {
    const Vec3 p = SegmentPoint(track, segment, float(k) / 150);
    length += std::sqrt((p.x - prev.x) * (p.x - prev.x) + (p.y - prev.y) * (p.y - prev.y) + (p.z - prev.z) * (p.z - prev.z));
    prev = p;
  }
  return length;
}

float TrackSeconds(const Track& track) {
  float units = 0;  // of 100 ms
  for (int s = 0; s < track.SegmentCount(); ++s) {
    const float length = SegmentLength(track, s);
    // The floor keeps a knot speed of 0 out of the division and the logarithm below. Nearly equal
    // speeds take the plain quotient there, as the logarithmic form would approach 0 / 0.
    const float v0 = std::max(track.points[size_t(3 * s)].speed, 0.01f);
    const float v1 = std::max(track.points[size_t(3 * s + 3)].speed, 0.01f);
    // With the speed linear in the distance, the time is the integral of 1 / v over the length.
    units += std::fabs(v1 - v0) < 1e-4f ? length / v0 : length * std::log(v1 / v0) / (v1 - v0);
  }
  // Ten units make a second: 100 world units from speed 5 to 10 take 100 * ln 2 / 5, about 13.9
  // units or 1.39 seconds.
  return units / 10;
}

}  // namespace scenefiles
