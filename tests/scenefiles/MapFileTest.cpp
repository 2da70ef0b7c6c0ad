// The scene map: the writer's bytes read back field by field, and the rules CheckMap holds a map
// to against its tracks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MapFile.h"

namespace {

using scenefiles::MapInstance;
using scenefiles::SceneMapData;
using scenefiles::Track;

// Track 0 of one segment, track 1 of two.
std::vector<Track> TwoTracks() {
  Track one, two;
  // Neighbouring segments share an end point, so k segments take 3k + 1 points: four points make
  // one segment here, and the seven below make two.
  for (int i = 0; i < 4; ++i) one.points.push_back({{float(i), 0, 0}, false, {}, 1, 0});
  for (int i = 0; i < 7; ++i) two.points.push_back({{0, 0, float(i)}, false, {}, 1, 0});
  return {one, two};
}

// A boat standing and a bird riding track 1 from its second segment.
SceneMapData BoatAndBird() {
  // Fields not set here keep the defaults of MapInstance; the boat's track stays -1, which
  // CheckMap accepts as riding no track.
  SceneMapData map;
  map.models = {{"Boat.emd", "none"}, {"Bird.emd", "Bird.esa"}};
  MapInstance boat, bird;
  boat.position = {1, 2, 3};
  boat.size = 10;
  boat.rotation[1] = 0.5f;
  boat.fogStart = 30;
  boat.sphereMapped = 1;
  bird.size = 2;
  bird.modelIndex = 1;
  bird.track = 1;
  // Track 1 has segments 0 and 1, so this is the last start CheckMap allows; shortening that track
  // in TwoTracks would make this map invalid.
  bird.startSegment = 1;
  bird.trackOffset = {4, 5, 6};
  bird.orientationMode = 1;
  bird.followedOnly = 1;
  bird.animationSpeed = 2;
  map.instances = {boat, bird};
  return map;
}

TEST(MapFileTest, EveryFieldReadsBackAndWritesTheSameBytes) {
  const std::vector<uint8_t> bytes = scenefiles::WriteMap(BoatAndBird());
  // 4 + 14 + 18 + 4 + 280 = 320 bytes, so a renamed model or a field added to the record changes
  // the sum.
  EXPECT_EQ(bytes.size(), 4u + (9 + 5) + (9 + 9) + 4 + 2 * 140) << "names with their NULs, 140-byte records";
  SceneMapData map;
  std::string error;
  ASSERT_TRUE(scenefiles::ReadMap(bytes, &map, &error)) << error;
  ASSERT_EQ(map.models.size(), 2u);
  EXPECT_EQ(map.models[1].mesh, "Bird.emd");
  EXPECT_EQ(map.models[1].animation, "Bird.esa");
  ASSERT_EQ(map.instances.size(), 2u);
  const MapInstance &boat = map.instances[0], &bird = map.instances[1];
  EXPECT_EQ(boat.position, (scenefiles::Vec3{1, 2, 3}));
  EXPECT_EQ(boat.rotation[1], 0.5f);
  // BoatAndBird never sets this element, so the 1 is a default that has to survive the file, as
  // are maxDistance and track of -1 below.
  EXPECT_EQ(boat.rotation[15], 1.0f);
  EXPECT_EQ(boat.fogStart, 30.0f);
  EXPECT_EQ(boat.maxDistance, -1.0f);
  EXPECT_EQ(boat.sphereMapped, 1);
  EXPECT_EQ(boat.track, -1);
  EXPECT_EQ(bird.trackOffset, (scenefiles::Vec3{4, 5, 6}));
  EXPECT_EQ(bird.startSegment, 1);
  EXPECT_EQ(bird.orientationMode, 1);
  EXPECT_EQ(bird.followedOnly, 1);
  EXPECT_EQ(bird.animationSpeed, 2.0f);
  // Writing again also covers fields not compared above, such as size and modelIndex: a value lost
  // in reading would change the bytes.
  EXPECT_EQ(scenefiles::WriteMap(map), bytes);
}

TEST(MapFileTest, CheckMapNamesTheFirstBrokenRule) {
  // The unchanged map has to pass, or the messages below could not be put down to the one change
  // each case makes.
  EXPECT_EQ(scenefiles::CheckMap(BoatAndBird(), TwoTracks()), "");
  EXPECT_EQ(scenefiles::CheckMap(SceneMapData{}, {}), "");
  // Counts and indexes go just past their limits: 51 models, 201 instances, model 2 of two,
  // segment 2 of two. Track -2 fails although -1 is allowed. The overlong name is the animation's,
  // yet the message identifies the model by its mesh.
  const struct {
    const char* expected;
    std::function<void(SceneMapData&)> change;
  } cases[] = {
      {"more than 50 models", [](SceneMapData& m) { m.models.resize(51, m.models[0]); }},
      {"more than 200 instances", [](SceneMapData& m) { m.instances.resize(201, m.instances[0]); }},
      {"name 'Boat.emd' is too long", [](SceneMapData& m) { m.models[0].animation = std::string(100, 'a'); }},
      {"instance 1 names no model", [](SceneMapData& m) { m.instances[1].modelIndex = 2; }},
      {"instance 0 names no model", [](SceneMapData& m) { m.instances[0].modelIndex = -1; }},
      {"instance 1 rides a track that does not exist", [](SceneMapData& m) { m.instances[1].track = 2; }},
      {"instance 1 rides a track that does not exist", [](SceneMapData& m) { m.instances[1].track = -2; }},
      {"instance 1 starts on a segment that does not exist", [](SceneMapData& m) { m.instances[1].startSegment = 2; }},
      {"instance 1 starts on a segment that does not exist", [](SceneMapData& m) { m.instances[1].startSegment = -1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    SceneMapData map = BoatAndBird();
    c.change(map);
    EXPECT_EQ(scenefiles::CheckMap(map, TwoTracks()), c.expected);
  }
  // The bird keeps startSegment 1, valid on track 1 but one past the end here, so the limit must
  // come from the track ridden.
  SceneMapData onTrackZero = BoatAndBird();
  onTrackZero.instances[1].track = 0;
  EXPECT_EQ(scenefiles::CheckMap(onTrackZero, TwoTracks()), "instance 1 starts on a segment that does not exist")
      << "track 0 has one segment";
}

}  // namespace
