/*
 * Packs camera and object tracks into bytes and, as a separate step that writing does not run,
 * checks their counts and segments.
 */
#include "EvdWriter.h"

#include "WriterBytes.h"

namespace modelwriter {

std::vector<uint8_t> WriteEvd(const EvdFile& file) {
  std::vector<uint8_t> out;
  PutInt(out, int64_t(file.tracks.size()));
  for (const EvdTrack& track : file.tracks) {
    tools::Put16(out, uint32_t(track.points.size()));
    tools::Put16(out, track.reserved);
    out.push_back(track.closed ? 1 : 0);
    out.push_back(track.objectTrack ? 1 : 0);
    out.push_back(track.stationaryCamera ? 1 : 0);
    for (const EvdPoint& point : track.points) {
      PutVec3(out, point.position);
      out.push_back(point.hasTarget ? 1 : 0);
      // The target is present only after a flag byte of 1, so a point takes 21 or 33 bytes and can
      // be found only by walking the points before it.
      if (point.hasTarget) PutVec3(out, point.target);
      PutFloat(out, point.speed);
      PutFloat(out, point.pause);
    }
  }
  return out;
}

std::string CheckEvd(const EvdFile& file) {
  if (file.tracks.size() > 50) return "more than 50 tracks";
  for (size_t t = 0; t < file.tracks.size(); ++t) {
    const std::vector<EvdPoint>& p = file.tracks[t].points;
    const std::string name = "track " + std::to_string(t);
    if (p.size() > 150) return name + " has more than 150 points";
    // Four points make one segment and seven make two; six fail, as 5 % 3 is 2. The size test must
    // stay: with no points the unsigned subtraction wraps to a multiple of 3.
    if (p.size() < 4 || (p.size() - 1) % 3 != 0) return name + " is not 3k + 1 points of k >= 1 segments";
    for (size_t s = 0; s + 3 < p.size(); s += 3)
      if (p[s].position == p[s + 1].position && p[s].position == p[s + 2].position &&
          p[s].position == p[s + 3].position)
        return name + " has a segment of no length";
  }
  return "";
}

}  // namespace modelwriter
