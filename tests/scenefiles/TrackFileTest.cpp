// Camera and object tracks: the writer's bytes read back field by field, and the rules
// CheckTracks holds them to.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TrackFile.h"

namespace {

using scenefiles::Track;
using scenefiles::Vec3;

// One straight segment of length 3 along x, at the given speed.
Track Straight(float speed) {
  Track track;
  // Four points are 3k + 1 with k = 1, the fewest CheckTracks accepts; the last two values of each
  // point are its speed and pause.
  for (int i = 0; i < 4; ++i) track.points.push_back({{float(i), 0, 0}, false, {}, speed, 0});
  return track;
}

TEST(TrackFileTest, EveryFieldReadsBackAndWritesTheSameBytes) {
  Track camera = Straight(1.5f);
  camera.stationaryCamera = true;
  // Two different bytes, so that a swapped byte order shows in the checks of bytes 6 and 7 below.
  camera.reserved = 0xBEEF;
  // Only this point stores a target. The points after it read back correctly only if the reader
  // skips those 12 bytes here and nowhere else.
  camera.points[0].hasTarget = true;
  camera.points[0].target = {3, 4, 5};
  camera.points[3].pause = 2.5f;
  Track loop = Straight(2);
  loop.closed = loop.objectTrack = true;
  const std::vector<uint8_t> bytes = scenefiles::WriteTracks({camera, loop});
  // 4 + 14 + 168 + 12 = 198 bytes: both tracks have four points of 21 bytes, and a point without a
  // target takes no room for one.
  EXPECT_EQ(bytes.size(), 4u + 2 * 7 + 8 * 21 + 12) << "counts, track headers, points, one target";
  EXPECT_EQ(bytes[6], 0xEF) << "the reserved field, low byte first";
  EXPECT_EQ(bytes[7], 0xBE);

  std::vector<Track> tracks;
  std::string error;
  ASSERT_TRUE(scenefiles::ReadTracks(bytes, &tracks, &error)) << error;
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_TRUE(tracks[0].stationaryCamera);
  EXPECT_FALSE(tracks[0].closed);
  EXPECT_EQ(tracks[0].reserved, 0xBEEF);
  EXPECT_TRUE(tracks[1].closed && tracks[1].objectTrack);
  EXPECT_EQ(tracks[0].points[0].target, (Vec3{3, 4, 5}));
  EXPECT_FALSE(tracks[0].points[1].hasTarget);
  EXPECT_EQ(tracks[0].points[3].pause, 2.5f);
  EXPECT_EQ(tracks[1].points[2].speed, 2.0f);
  // The second write also compares what is not checked above, such as the positions of the points.
  EXPECT_EQ(scenefiles::WriteTracks(tracks), bytes);
}

TEST(TrackFileTest, CheckTracksNamesTheFirstBrokenRule) {
  EXPECT_EQ(scenefiles::CheckTracks({}), "");
  EXPECT_EQ(scenefiles::CheckTracks({Straight(1), Straight(1)}), "");
  // Point counts 3, 1 and 5 miss 3k + 1 with k >= 1. The 151 points do fit it (k = 50), but repeat
  // the last point and so also hold segments of no length; the count has to be reported first.
  // With seven points, the second segment's four all lie at x = 3.
  const struct {
    const char* expected;
    std::function<void(std::vector<Track>&)> change;
  } cases[] = {
      {"more than 50 tracks", [](std::vector<Track>& t) { t.resize(51, t[0]); }},
      {"track 1 has more than 150 points",
       [](std::vector<Track>& t) { t[1].points.resize(151, t[1].points.back()); }},
      {"track 1 is not 3k + 1 points of k >= 1 segments", [](std::vector<Track>& t) { t[1].points.resize(3); }},
      {"track 1 is not 3k + 1 points of k >= 1 segments", [](std::vector<Track>& t) { t[1].points.resize(1); }},
      {"track 1 is not 3k + 1 points of k >= 1 segments",
       [](std::vector<Track>& t) { t[1].points.push_back(t[1].points.back()); }},
      {"track 1 has a segment of no length",  // the second segment stands on the first's end
       [](std::vector<Track>& t) { t[1].points.resize(7, t[1].points.back()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Both tracks start valid and the point cases alter only the second, so the message must name
    // track 1, counting from 0.
    std::vector<Track> tracks = {Straight(1), Straight(1)};
    c.change(tracks);
    EXPECT_EQ(scenefiles::CheckTracks(tracks), c.expected);
  }
}

}  // namespace
