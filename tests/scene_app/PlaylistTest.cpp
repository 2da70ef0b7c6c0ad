// The camera's playlist: which shots it holds, its shuffle for a seed of the system's rand(),
// the rebuilt list that does not repeat the shot just ended, and its limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SceneApp.h"

namespace {

// Appends the value's raw bytes. Writing field by field keeps struct padding out of the file.
void Put(std::vector<uint8_t>& out, const void* value, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(value);
  out.insert(out.end(), p, p + bytes);
}

// A track file of `cameraTracks` camera tracks then `objectTracks` object tracks, each one
// straight segment of four points along x.
void LoadTracks(int cameraTracks, int objectTracks) {
  // The file is a 32-bit track count, then for each track 7 bytes of header and 21 bytes per
  // point. With four points a track takes 7 + 4 * 21 = 91 bytes.
  std::vector<uint8_t> file;
  const int32_t count = cameraTracks + objectTracks;
  Put(file, &count, 4);
  for (int t = 0; t < count; ++t) {
    const uint16_t points = 4, reserved = 0;
    // The second flag marks an object track; the tracks from index cameraTracks on get it.
    const uint8_t flags[3] = {0, static_cast<uint8_t>(t >= cameraTracks ? 1 : 0), 0};
    Put(file, &points, 2);
    Put(file, &reserved, 2);
    Put(file, flags, 3);
    for (int p = 0; p < points; ++p) {
      const float position[3] = {10.0f * p, 5.0f + t, 0}, speed = 1, pause = 0;
      const uint8_t hasTarget = 0;
      Put(file, position, 12);
      Put(file, &hasTarget, 1);
      Put(file, &speed, 4);
      Put(file, &pause, 4);
    }
  }
  auto* data = static_cast<uint8_t*>(std::malloc(file.size()));
  std::memcpy(data, file.data(), file.size());
  ASSERT_EQ(g_app.camTracks.Load(nullptr, "tracks", data, static_cast<uint32_t>(file.size())), 0);
}

// `followed` camera subjects riding track `track`.
void PlaceFollowedInstances(int followed, int track) {
  // Only the first `followed` instances are reset and filled; the count keeps older ones beyond
  // them out of use.
  g_app.sceneMap.instanceCount = followed;
  for (int i = 0; i < followed; ++i) {
    g_app.sceneMap.instances[i] = MapInstance{};
    g_app.sceneMap.instances[i].followedOnly = 1;
    g_app.sceneMap.instances[i].track = track;
  }
}

// The shuffle written out from its description, on the Microsoft generator.
struct ReferenceShuffle {
  uint32_t state;
  // Returns bits 16 to 30 of the new state, so 0 to 32767. From seed 5 the state becomes 3601076
  // and the first number is 54.
  int Rand() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fff);
  }
  int Index(int count) {
    const int i = static_cast<int>(static_cast<float>(Rand()) / 32767.0f * static_cast<float>(count));
    // A draw of 32767 scales to exactly `count`, one past the last index, and is pulled back.
    return i == count ? count - 1 : i;
  }
  // Must draw in the same order as BuildPlaylist, or all later numbers differ: first the number of
  // swaps, 25 to 125, then two indexes for each swap. A list of fewer than two entries draws
  // nothing.
  std::vector<PlaylistEntry> Shuffle(std::vector<PlaylistEntry> list) {
    const int count = static_cast<int>(list.size());
    if (count < 2) return list;
    const int swaps = static_cast<int>(static_cast<float>(Rand()) / 32767.0f * 100.0f + 25.0f);
    for (int s = 0; s < swaps; ++s) {
      const int a = Index(count);
      const int b = Index(count);
      std::swap(list[static_cast<size_t>(a)], list[static_cast<size_t>(b)]);
    }
    return list;
  }
};

std::vector<PlaylistEntry> Playlist() {
  return std::vector<PlaylistEntry>(g_app.playlist, g_app.playlist + g_app.playlistCount);
}

bool Same(const PlaylistEntry& a, const PlaylistEntry& b) { return a.index == b.index && a.kind == b.kind; }

class PlaylistTest : public ::testing::Test {
 protected:
  // The position starts at 7 so that a test can see BuildPlaylist set it to 0. An empty old list
  // means that no shot has just ended.
  void SetUp() override {
    g_app.playlistCount = 0;
    g_app.playlistPosition = 7;
    g_app.sceneMap.instanceCount = 0;
  }
};

TEST_F(PlaylistTest, ShufflesTheCameraTracksForASeed) {
  LoadTracks(19, 2);
  // BuildPlaylist draws from the system's rand(), so the same seed here and in the reference must
  // give the same order.
  srand(20251);
  g_app.BuildPlaylist();
  ASSERT_EQ(g_app.playlistCount, 19) << "object tracks are no shots";
  EXPECT_EQ(g_app.playlistPosition, 0);
  std::vector<PlaylistEntry> inOrder;
  for (int i = 0; i < 19; ++i) inOrder.push_back({i, kShotFlyTrack});
  const std::vector<PlaylistEntry> expected = ReferenceShuffle{20251}.Shuffle(inOrder);
  const std::vector<PlaylistEntry> got = Playlist();
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(Same(got[i], expected[i])) << "entry " << i << ": " << got[i].index << " not " << expected[i].index;
  }
  // Guards against a shuffle and a reference that both leave the list in order.
  EXPECT_FALSE(std::equal(got.begin(), got.end(), inOrder.begin(), Same)) << "not shuffled";
}

TEST_F(PlaylistTest, ARebuiltListDoesNotStartWithTheShotJustEnded) {
  LoadTracks(6, 0);
  std::vector<PlaylistEntry> inOrder;
  for (int i = 0; i < 6; ++i) inOrder.push_back({i, kShotFlyTrack});
  // A seed whose shuffle would put the last shot of the list before first again.
  const PlaylistEntry ended = {4, kShotFlyTrack};
  unsigned seed = 1;
  while (!Same(ReferenceShuffle{seed}.Shuffle(inOrder)[0], ended)) ++seed;
  g_app.playlistCount = 6;
  // Gives 5, 0, 1, 2, 3, 4, so the old list ends with the shot that the chosen seed would put
  // first.
  for (int i = 0; i < 6; ++i) g_app.playlist[i] = {(i + 5) % 6, kShotFlyTrack};  // ends with 4
  srand(seed);
  g_app.BuildPlaylist();
  std::vector<PlaylistEntry> expected = ReferenceShuffle{seed}.Shuffle(inOrder);
  // The repeat is avoided by exchanging the first and last entries after the shuffle, so the shot
  // just ended now comes last.
  std::swap(expected.front(), expected.back());
  const std::vector<PlaylistEntry> got = Playlist();
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(Same(got[i], expected[i])) << "entry " << i;
  EXPECT_TRUE(Same(got.back(), ended));
}

TEST_F(PlaylistTest, OneShotPlaysAgainAndNoShotIsAnEmptyList) {
  LoadTracks(1, 3);
  g_app.BuildPlaylist();
  ASSERT_EQ(g_app.playlistCount, 1);
  // With a single shot the repeat cannot be avoided, and the rebuilt list must still hold it.
  g_app.BuildPlaylist();
  ASSERT_EQ(g_app.playlistCount, 1);
  EXPECT_TRUE(Same(g_app.playlist[0], {0, kShotFlyTrack}));

  LoadTracks(0, 2);
  srand(5);
  g_app.BuildPlaylist();
  EXPECT_EQ(g_app.playlistCount, 0);
  EXPECT_EQ(g_app.playlistPosition, 0);
  // The first number after srand(5) is still to come, which shows that BuildPlaylist took none.
  EXPECT_EQ(rand(), ReferenceShuffle{5}.Rand()) << "an empty list draws nothing";
}

// The 50 camera tracks go in first and leave 50 places for the 80 instances. Instances 0 to 2 are
// made unfit below, so 3 to 52 fill the list.
TEST_F(PlaylistTest, HoldsAtMostAHundredShotsOfFollowableTracks) {
  LoadTracks(50, 0);
  PlaceFollowedInstances(80, 3);
  // Subjects whose track is missing or cannot be followed are no shots.
  g_app.sceneMap.instances[0].track = -1;
  // Beyond the 50 loaded tracks, whose indexes end at 49.
  g_app.sceneMap.instances[1].track = 61;
  g_app.sceneMap.instances[2].followedOnly = 0;
  g_app.BuildPlaylist();
  ASSERT_EQ(g_app.playlistCount, kMaxPlaylistEntries);
  std::vector<PlaylistEntry> got = Playlist();
  int tracks = 0;
  // The list is shuffled, so the loop checks which shots it holds and not where they stand.
  for (const PlaylistEntry& e : got) {
    if (e.kind == kShotFlyTrack) {
      ++tracks;
    } else {
      EXPECT_GE(e.index, 3) << "instance " << e.index << " is no camera subject";
      EXPECT_LT(e.index, 53) << "the list was full before instance " << e.index;
    }
  }
  EXPECT_EQ(tracks, 50);
}

}  // namespace
