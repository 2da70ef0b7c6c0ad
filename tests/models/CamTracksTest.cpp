// Camera tracks: the binary and text forms, read back and written, the damaged and oversized
// files that are refused or trimmed, the arc lengths and the line strips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "BufferManager.h"
#include "CamTracks.h"
#include "ModelTestSupport.h"
#include "TrackFixtures.h"

namespace models_test {
namespace {

using scenefiles::Track;
using scenefiles::TrackPoint;

// Loads from memory: the name is only a label here, as the bytes come with the call. With null
// data and size 0, Load reads the named file from disk instead, which some cases below use
// directly.
HRESULT LoadTracks(CamTracks& tracks, const std::vector<uint8_t>& bytes) {
  return tracks.Load(nullptr, "Data/Cam_Tracks.evd", MallocCopy(bytes), static_cast<uint32_t>(bytes.size()));
}

// The empty braces make a default iterator, which marks the end of the stream. A file that cannot
// be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Gives each case a temporary folder of its own, so files written by cases running side by side
// cannot collide.
class CamTracksTest : public TracedDeviceTest {
 protected:
  void SetUp() override {
    TracedDeviceTest::SetUp();
    // mkdtemp writes the final name over the six X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/fenmarrow-tracks-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so the files go first. Removing one that a case did not
    // write fails harmlessly; a case that writes under another name has to add it here.
    for (const char* name : {"/tracks.evd", "/tracks.txt"}) std::remove((folder_ + name).c_str());
    rmdir(folder_.c_str());
    TracedDeviceTest::TearDown();
  }
  // Every field the files hold, of both objects, equal to the bit.
  void ExpectSameTracks(const CamTracks& a, const CamTracks& b) {
    // The counts are asserted before the loops, because a mismatch would index points that one
    // side does not have. An ASSERT in this helper leaves the helper only, not the calling test.
    ASSERT_EQ(a.trackCount, b.trackCount);
    for (int t = 0; t < a.trackCount; ++t) {
      SCOPED_TRACE(t);
      const CamTrack &x = a.tracks[t], &y = b.tracks[t];
      ASSERT_EQ(x.pointCount, y.pointCount);
      EXPECT_EQ(x.closed, y.closed);
      EXPECT_EQ(x.objectTrack, y.objectTrack);
      EXPECT_EQ(x.stationaryCamera, y.stationaryCamera);
      EXPECT_EQ(x.segmentCount, y.segmentCount);
      for (int p = 0; p < x.pointCount; ++p) {
        EXPECT_EQ(x.points[p].position.x, y.points[p].position.x);
        EXPECT_EQ(x.points[p].position.z, y.points[p].position.z);
        EXPECT_EQ(x.points[p].hasTarget, y.points[p].hasTarget);
        // The files hold a target only for points with the flag set, so without it there is
        // nothing to compare.
        if (x.points[p].hasTarget != 0) {
          EXPECT_EQ(x.points[p].target.y, y.points[p].target.y);
        }
        EXPECT_EQ(x.points[p].speed, y.points[p].speed);
        EXPECT_EQ(x.points[p].pause, y.points[p].pause);
      }
      for (int s = 0; s < x.segmentCount; ++s) EXPECT_EQ(x.segmentLength[s], y.segmentLength[s]);
    }
  }
  std::string folder_;
};

// Goes through the loader and both ways back: the saved file must match the input byte for byte,
// and loading it from disk must give the same tracks.
TEST_F(CamTracksTest, LoadsTheWritersFileAndWritesTheSameBytesBack) {
  const std::vector<uint8_t> bytes = scenefiles::WriteTracks(CurvedTracks());
  auto tracks = std::make_unique<CamTracks>();
  ASSERT_EQ(LoadTracks(*tracks, bytes), 0);
  EXPECT_EQ(tracks->trackCount, 2);
  EXPECT_EQ(tracks->currentTrack, 0);
  const CamTrack& camera = tracks->tracks[0];
  EXPECT_EQ(camera.pointCount, 10);
  // Neighbouring segments share a knot, so 10 points make (10 - 1) / 3 = 3 segments.
  EXPECT_EQ(camera.segmentCount, 3);
  EXPECT_EQ(camera.points[3].pause, 1.5f);
  // Point 6 is a knot, the start of the third segment; points 7 and 8 are its handles.
  EXPECT_EQ(camera.points[6].hasTarget, 1);
  EXPECT_EQ(camera.points[6].target.x, 30.0f);
  EXPECT_EQ(tracks->tracks[1].closed, 1);
  EXPECT_EQ(tracks->tracks[1].objectTrack, 1);
  EXPECT_EQ(tracks->tracks[1].segmentCount, 4);
  // A loop of radius 10 in four Bézier quarters: about 2 pi 10 / 4 each.
  EXPECT_NEAR(tracks->tracks[1].segmentLength[2], 15.71f, 0.02f);

  ASSERT_EQ(tracks->Save((folder_ + "/tracks.evd").c_str()), 0);
  EXPECT_EQ(ReadBytes(folder_ + "/tracks.evd"), bytes);
  auto again = std::make_unique<CamTracks>();
  ASSERT_EQ(again->Load(nullptr, (folder_ + "\\tracks.evd").c_str(), nullptr, 0), 0) << "from disk, '\\' as '/'";
  ExpectSameTracks(*tracks, *again);
}

TEST_F(CamTracksTest, TextFormRoundTripsToTheBitAndReadsOldSixDigitFiles) {
  std::vector<Track> file = CurvedTracks();
  // These values need more than six digits: 1234.5678f prints as 1234.57 with six and would come
  // back as another float, while nine digits restore any float exactly.
  file[0].points[1].position = {1234.5678f, -0.000123456789f, 98765.4321f};
  auto tracks = std::make_unique<CamTracks>();
  ASSERT_EQ(LoadTracks(*tracks, scenefiles::WriteTracks(file)), 0);
  const std::string path = folder_ + "/tracks.txt";
  ASSERT_EQ(tracks->SaveText(path.c_str()), 0);
  const std::vector<uint8_t> text = ReadBytes(path);
  // Two tracks; then ten points and three flags for the first; then for each point its position,
  // the target flag and two more values. The second point's position ends the prefix and shows the
  // nine digits.
  const std::string start =
      "2\r\n10\r\n0\r\n0\r\n0\r\n0 0 0\r\n0\r\n1\r\n0\r\n1234.56775 -0.00012345679 98765.4297\r\n";
  ASSERT_GE(text.size(), start.size());
  EXPECT_EQ(std::string(text.begin(), text.begin() + long(start.size())), start)
      << "one value a line, a position on one line, nine digits";
  auto again = std::make_unique<CamTracks>();
  ASSERT_EQ(again->LoadText(path.c_str()), 0);
  ExpectSameTracks(*tracks, *again);

  // A file as the six-digit writer left it.
  std::ofstream(path, std::ios::binary) << "1\r\n4\r\n0\r\n1\r\n2\r\n0 0 0\r\n1\r\n1234.57 0 -5\r\n0.75\r\n2\r\n"
                                            "1 0 0\r\n0\r\n0.75\r\n0\r\n2 0 0\r\n0\r\n0.75\r\n0\r\n"
                                            "3 0 1e+06\r\n0\r\n1.5\r\n0\r\n";
  // Loads into the object that still holds two tracks, so the count of 1 below shows that a load
  // replaces the old table.
  ASSERT_EQ(again->LoadText(path.c_str()), 0);
  EXPECT_EQ(again->trackCount, 1);
  EXPECT_EQ(again->tracks[0].points[0].target.x, 1234.57f);
  EXPECT_EQ(again->tracks[0].points[3].position.z, 1e6f);
  EXPECT_EQ(again->tracks[0].objectTrack, 1);
  EXPECT_EQ(again->tracks[0].stationaryCamera, 0) << "only 1 sets a flag";
}

TEST_F(CamTracksTest, FlagBytesOtherThanOneAreClearAndReservedBytesAreIgnored) {
  // The reserved field is deliberately not zero, so a loader that let it leak into another field
  // would show up in the checks.
  const std::vector<Track> file = {{false, false, false, 0xBEEF, StraightSegment({0, 0, 0}, {3, 0, 0}, 1)}};
  std::vector<uint8_t> bytes = scenefiles::WriteTracks(file);
  bytes[8] = 2;  // closed
  bytes[9] = 1;  // objectTrack
  bytes[23] = 2;  // the first point's hasTarget: no target follows
  auto tracks = std::make_unique<CamTracks>();
  ASSERT_EQ(LoadTracks(*tracks, bytes), 0);
  EXPECT_EQ(tracks->tracks[0].closed, 0);
  EXPECT_EQ(tracks->tracks[0].objectTrack, 1);
  EXPECT_EQ(tracks->tracks[0].points[0].hasTarget, 0);
  // Shows that the loader stayed in step: had it taken the 2 for true, it would have read a target
  // that is not there and every later value would be shifted. The handles lie at thirds, so point
  // 1 is at x = 1.
  EXPECT_EQ(tracks->tracks[0].points[1].position.x, 1.0f);
  EXPECT_FLOAT_EQ(tracks->tracks[0].segmentLength[0], 3.0f) << "a straight segment measures its length";
}

TEST_F(CamTracksTest, DamagedFilesChangeNothingAndOversizedOnesAreTrimmed) {
  auto tracks = std::make_unique<CamTracks>();
  // A good table is loaded first, so that the refused loads have something they could spoil.
  ASSERT_EQ(LoadTracks(*tracks, scenefiles::WriteTracks(CurvedTracks())), 0);
  const std::vector<uint8_t> good = scenefiles::WriteTracks(CurvedTracks());
  // Cuts the file at each length from 0 to one byte short. No prefix passes as a smaller valid
  // file, because the counts promise more than is there.
  for (size_t length = 0; length < good.size(); ++length)
    ASSERT_EQ(LoadTracks(*tracks, std::vector<uint8_t>(good.begin(), good.begin() + long(length))), E_FAIL) << length;
  std::vector<uint8_t> negative = good;
  // Byte 3 is the top byte of the little-endian track count; 0x80 sets the sign bit and turns 2
  // into -2147483646.
  negative[3] = 0x80;
  EXPECT_EQ(LoadTracks(*tracks, negative), E_FAIL);
  EXPECT_EQ(tracks->trackCount, 2) << "nothing changed";
  EXPECT_EQ(tracks->tracks[0].pointCount, 10);

  // Tracks the follower could not follow keep their index and have no points.
  const Track straight{false, false, false, 0, StraightSegment({0, 0, 0}, {3, 0, 0}, 1)};
  // Each entry spoils one copy of the straight track in its own way; the loop below puts it
  // between two good ones.
  const struct {
    const char* name;
    std::function<void(Track&)> change;
  } unfollowable[] = {
      {"no whole segment", [](Track& t) { t.points.resize(3); }},
      {"one point", [](Track& t) { t.points.resize(1); }},
      {"a segment of no length", [](Track& t) {
         // With all points on one spot the segment's length comes out as 0.
         for (TrackPoint& p : t.points) p.position = {5, 5, 5};
       }},
      {"more than 150 points", [](Track& t) {
         while (t.points.size() < 151) t.points.push_back(t.points.back());
       }},
  };
  for (const auto& c : unfollowable) {
    SCOPED_TRACE(c.name);
    std::vector<Track> file = {straight, straight, straight};
    c.change(file[1]);
    ASSERT_EQ(LoadTracks(*tracks, scenefiles::WriteTracks(file)), 0);
    // The load succeeds and the spoiled track still counts, so indices held elsewhere keep
    // pointing at the same tracks.
    EXPECT_EQ(tracks->trackCount, 3);
    EXPECT_EQ(tracks->tracks[1].pointCount, 0);
    EXPECT_FALSE(tracks->Followable(1));
    EXPECT_TRUE(tracks->Followable(2)) << "the next track keeps its index";
    EXPECT_EQ(tracks->tracks[2].points[3].position.x, 3.0f);
  }

  // Tracks past 50 are not read (nothing follows the 50th here: they need not be there).
  const std::vector<Track> many(50, straight);
  std::vector<uint8_t> bytes = scenefiles::WriteTracks(many);
  bytes[0] = 60;
  ASSERT_EQ(LoadTracks(*tracks, bytes), 0);
  EXPECT_EQ(tracks->trackCount, 50);
  EXPECT_TRUE(tracks->Followable(49));
  EXPECT_EQ(tracks->useTargets, 1) << "the follower's fields after the table are untouched";
}

// Four zero bytes are a valid count of no tracks, unlike the file of no bytes at all, which is
// refused above.
TEST_F(CamTracksTest, EmptyFileLeavesNoTracks) {
  auto tracks = std::make_unique<CamTracks>();
  ASSERT_EQ(LoadTracks(*tracks, {0, 0, 0, 0}), 0);
  EXPECT_EQ(tracks->trackCount, 0);
  EXPECT_EQ(tracks->currentTrack, 0);
  EXPECT_FALSE(tracks->Followable(0));
  EXPECT_EQ(tracks->Load(nullptr, (folder_ + "/missing.evd").c_str(), nullptr, 0), E_FAIL);
  EXPECT_EQ(tracks->LoadText((folder_ + "/missing.txt").c_str()), E_FAIL);
}

// Neither writer creates missing folders, so the open fails and both have to report it.
TEST_F(CamTracksTest, WritingWhereNoFileCanBeMadeFails) {
  auto tracks = std::make_unique<CamTracks>();
  const std::string path = folder_ + "/no/such/folder/tracks.evd";
  EXPECT_EQ(tracks->Save(path.c_str()), E_FAIL);
  EXPECT_EQ(tracks->SaveText(path.c_str()), E_FAIL);
}

// A segment's 58 vertices, as checked here: 1 is the first handle, 3 the end of the target line, 5
// to 54 the 50 curve samples, and 56 the second handle.
TEST_F(CamTracksTest, LineStripHas58VerticesASegmentFromKnotToKnot) {
  auto tracks = std::make_unique<CamTracks>();
  ASSERT_EQ(LoadTracks(*tracks, scenefiles::WriteTracks(CurvedTracks())), 0);
  const CamTrack& camera = tracks->tracks[0];
  // The id indexes the manager's table below, so a negative one has to stop the test first.
  ASSERT_GE(camera.vertexBufferId, 0);
  EXPECT_EQ(g_bufferManager.vertexBuffers[camera.vertexBufferId].bytes, 3u * 58 * sizeof(LitVertex));
  const auto* v = static_cast<const LitVertex*>(g_bufferManager.LockVertexBuffer(camera.vertexBufferId));
  ASSERT_NE(v, nullptr);
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    const LitVertex* seg = v + 58 * s;
    // Segment s uses points 3s to 3s + 3: segment 2 runs from point 6 to point 9.
    const D3DXVECTOR3 &p0 = camera.points[3 * s].position, &p3 = camera.points[3 * s + 3].position;
    EXPECT_EQ(seg[5].x, p0.x);
    EXPECT_EQ(seg[5].z, p0.z);
    EXPECT_EQ(seg[54].x, p3.x) << "the last sample is the end knot";
    EXPECT_EQ(seg[54].y, p3.y);
    EXPECT_EQ(seg[54].nx, p3.x) << "samples carry their position as the normal";
    EXPECT_EQ(seg[1].x, camera.points[3 * s + 1].position.x);
    EXPECT_EQ(seg[56].x, camera.points[3 * s + 2].position.x);
    // Only knot 6, where segment 2 starts, has a target: its line is red and ends at x = 30. For
    // the other knots the line is yellow and ends on the knot itself, so it has no length.
    EXPECT_EQ(seg[3].colour, s == 2 ? 0xffff0000u : 0xffffff00u) << "the line to a knot's target";
    EXPECT_EQ(seg[3].x, s == 2 ? 30.0f : p0.x);
  }
  // v points into the locked buffer and must not be read after this.
  g_bufferManager.UnlockVertexBuffer(camera.vertexBufferId);
}

TEST_F(CamTracksTest, TheEditorDrawsTheCurrentTrackAsOneLineStrip) {
  auto tracks = std::make_unique<CamTracks>();
  ASSERT_EQ(LoadTracks(*tracks, scenefiles::WriteTracks(CurvedTracks())), 0);
  // Without the markers the recorded calls hold just the strip.
  tracks->drawPoints = 0;
  const std::vector<std::string> calls = Calls([&] { tracks->RenderTrack(device_); });
  // Primitive type 3 is a line strip, which draws one line fewer than it has vertices: 3 * 58 - 1
  // = 173. The loop's four segments give 4 * 58 - 1 = 231.
  EXPECT_EQ(Count(calls, "DrawPrimitive 3 0 173"), 1) << "three segments of 58 vertices, one strip";
  tracks->currentTrack = 1;
  tracks->drawPoints = 1;
  const std::vector<std::string> loop = Calls([&] { tracks->RenderTrack(device_); });
  EXPECT_EQ(Count(loop, "DrawPrimitive 3 0 231"), 1);
  // 256 is the world transform, read once for each marker. Four segments have 13 points, and
  // leaving out the repeated one gives 12.
  EXPECT_EQ(Count(loop, "GetTransform 256"), 12) << "a marker at every point but the loop's repeated first";
}

}  // namespace
}  // namespace models_test
