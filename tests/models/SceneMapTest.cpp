// The scene map with the models of the built archive 453: its files read and written, damaged
// and oversized ones, the rides and clocks of Update, and what Render asks of the device (the
// distance cut, the fog range, the sphere map, hidden camera subjects).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

#include "BufferManager.h"
#include "MapFile.h"
#include "MathUtils.h"
#include "ModelTestSupport.h"
#include "SceneArchive.h"
#include "SceneMap.h"
#include "TrackFixtures.h"

namespace models_test {
namespace {

using scenefiles::SceneMapData;

// Places in the models list of MapFixture. The tests index map->models with them, so the list and
// this enum must keep the same order.
enum Slot { kBirdSlot, kBoatSlot, kMissingSlot, kSecondBirdSlot };

// The boat standing; three birds riding the loop (track 1): one from segment 0, one that keeps
// its height (mode 1) from segment 2 in a slot of its own, one a camera subject; a model that
// is not in the archive.
SceneMapData MapFixture() {
  SceneMapData map;
  // Slots 0 and 3 name the same files but are separate models. A model keeps the placement it was
  // last drawn with, so the single bird in slot 3 can be examined after Render, while the birds of
  // slot 0 overwrite each other's.
  map.models = {{"Bird.emd", "Bird.esa"}, {"Boat.emd", "none"}, {"Missing.emd", "none"}, {"Bird.emd", "Bird.esa"}};
  scenefiles::MapInstance boat;
  boat.position = {0, 0, 50};
  boat.size = 10;
  boat.modelIndex = kBoatSlot;
  scenefiles::MapInstance rider;
  rider.size = 2;
  rider.track = 1;
  rider.animationSpeed = 2;
  rider.modelIndex = kBirdSlot;
  scenefiles::MapInstance level = rider;
  level.startSegment = 2;
  level.orientationMode = 1;
  level.position = {0, 7, 0};
  level.trackOffset = {1, 0, 0};
  level.modelIndex = kSecondBirdSlot;
  // Copied from rider and not from level, so it starts at segment 0 and shares the first bird's
  // slot.
  scenefiles::MapInstance subject = rider;
  subject.followedOnly = 1;
  scenefiles::MapInstance missing = boat;
  missing.modelIndex = kMissingSlot;
  // The tests address instances by these numbers: 0 the boat, 1 the rider, 2 the one that keeps
  // its height, 3 the camera subject, 4 the missing model.
  map.instances = {boat, rider, level, subject, missing};
  return map;
}

class SceneMapTest : public TracedDeviceTest {
 protected:
  void SetUp() override {
    TracedDeviceTest::SetUp();
    // The tracks have to be loaded and handed to the map before a LoadMap, because loading checks
    // a rider's track and start segment and drops the instance when they do not fit.
    const std::vector<uint8_t> evd = scenefiles::WriteTracks(CurvedTracks());
    ASSERT_EQ(tracks->Load(nullptr, "tracks", MallocCopy(evd), uint32_t(evd.size())), 0);
    map->tracks = tracks.get();
    // mkdtemp writes the final name over the X's, so the pattern must be a writable array and not
    // a string literal.
    char pattern[] = "/tmp/fenmarrow-map-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override {
    std::system(("rm -rf " + folder_).c_str());
    TracedDeviceTest::TearDown();
  }

  // The bytes are passed in directly, so the path serves only as a name here. With a null pointer
  // Load reads the path from disk instead, as the round-trip test does.
  HRESULT LoadMap(const std::vector<uint8_t>& bytes) {
    return map->Load(nullptr, "Data/Map.emp", MallocCopy(bytes), uint32_t(bytes.size()));
  }

  // What the scene does once the map is loaded: every rider on its start knot, then the rides on.
  void StartRides() {
    for (int i = 0; i < map->instanceCount; ++i) {
      MapInstance& n = map->instances[i];
      n.shownNow = 0;
      if (n.track == -1) continue;
      tracks->useTargets = 0;
      tracks->StartTrack(n.track, n.startSegment);
      tracks->useTargets = 1;
      // All riders share one follower, so its yaw and pitch are copied out here, before the next
      // StartTrack moves it to another ride.
      n.yaw = tracks->yaw;
      n.pitch = tracks->pitch;
      n.distance = 0;
      n.segment = n.startSegment;
    }
    map->followTracks = 1;
  }

  // A camera at the origin looking along +z: view depth is z.
  void LookAlongZ() {
    SetSceneStates(device_);
    SetView(device_, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1));
  }

  // Members are destroyed in reverse order, so the map goes before the tracks it points to. That
  // happens after TearDown, when the managers' tables are already empty.
  std::unique_ptr<CamTracks> tracks = std::make_unique<CamTracks>();
  std::unique_ptr<SceneMap> map = std::make_unique<SceneMap>();
  std::string folder_;
};

TEST_F(SceneMapTest, LoadsItsModelsAndInstancesFromTheArchive) {
  // A model that cannot be found does not fail the load: all four slots and all five instances are
  // kept, and the slot simply has no meshes.
  ASSERT_EQ(LoadMap(scenefiles::WriteMap(MapFixture())), 0);
  EXPECT_EQ(map->modelCount, 4);
  EXPECT_EQ(map->instanceCount, 5);
  EXPECT_STREQ(map->models[kBirdSlot].modelFolder, "Models\\");
  EXPECT_STREQ(map->models[kBirdSlot].animationName, "Bird.esa");
  EXPECT_EQ(map->models[kBirdSlot].model.animationLoaded, 1);
  EXPECT_GT(map->models[kBirdSlot].model.normalLineCount, 0);
  EXPECT_EQ(map->models[kBoatSlot].model.animationLoaded, 0) << "'none' names no animation";
  EXPECT_GE(map->models[kBoatSlot].model.materials[0].texture0.textureId, 0);
  EXPECT_EQ(map->models[kMissingSlot].model.meshCount, 0) << "not in the archive: an empty slot";
  EXPECT_EQ(map->models[kSecondBirdSlot].model.meshCount, map->models[kBirdSlot].model.meshCount);
  for (int m = 0; m < 4; ++m) EXPECT_EQ(map->models[m].alphaRef, 50);
  EXPECT_EQ(map->instances[2].trackOffset.x, 1.0f);
  EXPECT_EQ(map->instances[0].maxDistance, -1.0f);
  EXPECT_EQ(map->instances[1].animationSpeed, 2.0f);
}

TEST_F(SceneMapTest, BinaryAndTextFormsRoundTrip) {
  SceneMapData file = MapFixture();
  // A value that needs all the digits a float can hold: written with six digits it would come back
  // as 0.123457, a different float, and the exact comparisons below would fail.
  file.instances[0].rotation[1] = 0.123456789f;  // row 0, column 1
  file.instances[0].fogStart = 30;
  file.instances[0].fogEnd = 40;
  ASSERT_EQ(LoadMap(scenefiles::WriteMap(file)), 0);
  // Changed after the load, because the two forms differ in this field: the binary file must still
  // equal WriteMap's bytes, while the text file has to carry the 77.
  map->models[kBoatSlot].alphaRef = 77;
  const std::string binary = folder_ + "/map.emp", text = folder_ + "/map.txt";
  ASSERT_EQ(map->Save(binary.c_str()), 0);
  std::ifstream in(binary, std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), scenefiles::WriteMap(file));
  ASSERT_EQ(map->SaveText(text.c_str()), 0);

  auto again = std::make_unique<SceneMap>();
  again->tracks = tracks.get();
  // A null pointer and size 0 make Load read the file itself.
  ASSERT_EQ(again->Load(nullptr, binary.c_str(), nullptr, 0), 0);
  EXPECT_EQ(again->models[kBoatSlot].alphaRef, 50) << "the binary form does not keep it";
  EXPECT_EQ(again->instances[0].rotation._12, 0.123456789f);

  // The text form's models come from the disk folder "Meshes".
  char cwd[4096];
  // LoadText looks for "Meshes" in the current folder, so the test moves into its temporary folder
  // and remembers the old one.
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(folder_.c_str()), 0);
  mkdir("Meshes", 0755);
  for (const char* name : {"Bird.emd", "Bird.esa", "Boat.emd"}) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(ExtractSceneFile((std::string("Models\\") + name).c_str(), &data, &size), 1);
    std::ofstream(std::string("Meshes/") + name, std::ios::binary).write(reinterpret_cast<char*>(data), size);
    std::free(data);
  }
  // A leftover from before the load. LoadText has to replace it, so y must read 0 and not 2
  // afterwards.
  again->instances[1].extraAngles = D3DXVECTOR3(1, 2, 3);
  testing::internal::CaptureStderr();  // the missing model says so
  const HRESULT result = again->LoadText("map.txt");
  // The capture is ended and the old folder restored before the result is checked, so a failed
  // LoadText leaves neither changed for the tests that follow.
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(again->models[kBoatSlot].alphaRef, 77) << "the text form keeps it";
  EXPECT_STREQ(again->models[kBoatSlot].modelFolder, "Meshes\\");
  EXPECT_GT(again->models[kBoatSlot].model.meshCount, 0);
  EXPECT_EQ(again->models[kBirdSlot].model.animationLoaded, 1);
  EXPECT_EQ(again->instances[0].rotation._12, 0.123456789f) << "nine digits bring the float back";
  EXPECT_EQ(again->instances[0].fogEnd, 40.0f);
  EXPECT_EQ(again->instances[2].startSegment, 2);
  EXPECT_EQ(again->instances[1].extraAngles.y, 0.0f);
  EXPECT_EQ(again->selectedInstance, -1);
  EXPECT_EQ(map->Save((folder_ + "/no/such/map.emp").c_str()), E_FAIL);
  EXPECT_EQ(map->SaveText((folder_ + "/no/such/map.txt").c_str()), E_FAIL);
  EXPECT_EQ(map->LoadText((folder_ + "/none.txt").c_str()), E_FAIL);
}

TEST_F(SceneMapTest, DamagedFilesChangeNothingAndBadInstancesAreDropped) {
  const std::vector<uint8_t> good = scenefiles::WriteMap(MapFixture());
  // The map starts out loaded but empty, so the model count of 0 after the loop shows that none of
  // the refused files got as far as filling it.
  ASSERT_EQ(LoadMap({0, 0, 0, 0, 0, 0, 0, 0}), 0) << "an empty map is 8 bytes";
  EXPECT_EQ(map->instanceCount, 0);
  // Steps of 7 put the cut at every remainder of 4 in turn (0, 7, 14, 21), so it falls inside
  // fields as well as between them. Length 0 is refused too and is not read from disk, because
  // MallocCopy returns a real pointer even for no bytes.
  for (size_t length = 0; length < good.size(); length += 7)
    ASSERT_EQ(LoadMap(std::vector<uint8_t>(good.begin(), good.begin() + long(length))), E_FAIL) << length;
  EXPECT_EQ(map->modelCount, 0) << "nothing changed";

  // The first four cases spoil one of the five instances, so 4 remain. The last pads the list with
  // boats up to 230, of which 200 are kept. The models stay at 4 throughout, which also shows that
  // a load replaces the previous map and does not add to it.
  const struct {
    const char* name;
    std::function<void(SceneMapData&)> change;
    int instances;
  } cases[] = {
      {"a model that does not exist", [](SceneMapData& f) { f.instances[0].modelIndex = 9; }, 4},
      {"a negative model index", [](SceneMapData& f) { f.instances[4].modelIndex = -1; }, 4},
      {"a track that does not exist", [](SceneMapData& f) { f.instances[1].track = 2; }, 4},
      {"a start segment past the track", [](SceneMapData& f) { f.instances[1].startSegment = 4; }, 4},
      {"more than 200 instances", [](SceneMapData& f) { f.instances.resize(230, f.instances[0]); }, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneMapData file = MapFixture();
    c.change(file);
    ASSERT_EQ(LoadMap(scenefiles::WriteMap(file)), 0);
    EXPECT_EQ(map->instanceCount, c.instances);
    EXPECT_EQ(map->modelCount, 4);
  }
  SceneMapData longName = MapFixture();
  longName.models[kBoatSlot].mesh = std::string(100, 'n');
  ASSERT_EQ(LoadMap(scenefiles::WriteMap(longName)), 0);
  EXPECT_STREQ(map->models[kBoatSlot].modelName, "") << "a name that does not fit names no file";
  EXPECT_EQ(map->models[kBoatSlot].model.meshCount, 0);
  EXPECT_EQ(map->instanceCount, 5) << "its instances stay, and draw nothing";

  SceneMapData many = MapFixture();
  // The first four models stay in place, so the instances' indices still fit. The ten surplus
  // records lie before the instances in the reading order, and all five instances are found only
  // if those records are stepped over.
  many.models.resize(60, {"Boat.emd", "none"});
  ASSERT_EQ(LoadMap(scenefiles::WriteMap(many)), 0);
  EXPECT_EQ(map->modelCount, 50) << "records past 50 are read over";
  EXPECT_EQ(map->instanceCount, 5);
}

TEST_F(SceneMapTest, RidersMoveWithTheFollowerAndTheirClocksRun) {
  ASSERT_EQ(LoadMap(scenefiles::WriteMap(MapFixture())), 0);
  StartRides();
  // The same ride on a follower of its own.
  auto own = std::make_unique<CamTracks>();
  const std::vector<uint8_t> evd = scenefiles::WriteTracks(CurvedTracks());
  ASSERT_EQ(own->Load(nullptr, "tracks", MallocCopy(evd), uint32_t(evd.size())), 0);
  own->useTargets = 0;
  own->StartTrack(1, 0);
  // The private follower must be set up as Update sets the shared one for a rider: targets off and
  // this turn rate. With another rate the yaw would part from the rider's, and the comparisons
  // below are exact.
  own->turnRate = 10.5f;
  // A step of 0.16 is 16 ms, so a clock at speed 2 gains 32 ms a frame. After 30 frames that is
  // 960 ms, and two full beats of 466 ms less leave 28.
  for (int frame = 0; frame < 30; ++frame) {
    map->Update(0.16f);
    own->Advance(0.16f);
  }
  const MapInstance& rider = map->instances[1];
  EXPECT_EQ(rider.followerPosition.x, own->position.x);
  EXPECT_EQ(rider.followerPosition.z, own->position.z);
  EXPECT_EQ(rider.segment, own->segment);
  EXPECT_EQ(rider.yaw, own->yaw);
  // Update borrows the shared follower for its riders, so it has to put back the turn rate and the
  // targets that the camera's own ride uses.
  EXPECT_EQ(tracks->turnRate, 0.125f) << "the follower's own settings come back";
  EXPECT_EQ(tracks->useTargets, 1);
  // 30 frames of 16 ms at speed 2: 960 ms, twice round the 466 ms beat.
  EXPECT_NEAR(rider.animationTime, 960 - 2 * 466, 1e-3);
  EXPECT_EQ(map->instances[0].animationTime, 0.0f) << "the boat has no animation";
  // Standing instances do not move; with the rides off, nobody does.
  EXPECT_EQ(map->instances[0].followerPosition.x, 0.0f);
  map->followTracks = 0;
  const D3DXVECTOR3 before = map->instances[1].followerPosition;
  map->Update(0.16f);
  EXPECT_EQ(map->instances[1].followerPosition.x, before.x);
}

TEST_F(SceneMapTest, RidersAreDrawnOnTheirRideAndModeOneKeepsItsHeight) {
  ASSERT_EQ(LoadMap(scenefiles::WriteMap(MapFixture())), 0);
  StartRides();
  for (int frame = 0; frame < 10; ++frame) map->Update(0.16f);
  LookAlongZ();
  device_->BeginScene();
  map->Render(device_);
  device_->EndScene();
  // Only this instance uses the second bird slot, so after Render the model still holds the
  // placement made for it.
  const MapInstance& level = map->instances[2];
  const Model& model = map->models[kSecondBirdSlot].model;
  EXPECT_EQ(model.position.x, level.followerPosition.x - 1) << "the ride's point less the offset";
  EXPECT_EQ(model.position.y, 7.0f) << "mode 1 keeps the base height";
  // Guards the check above: if the ride itself passed at height 7, keeping the base height would
  // prove nothing.
  EXPECT_NE(level.followerPosition.y, 7.0f);
  EXPECT_GT(level.pickRadius, 0.0f);
  EXPECT_EQ(model.rotationOrder, 5);
}

TEST_F(SceneMapTest, CameraSubjectsShowOnlyDuringTheirShotUntilTheRideEnds) {
  ASSERT_EQ(LoadMap(scenefiles::WriteMap(MapFixture())), 0);
  // The draws then count who is drawn, wherever the rides have taken the birds.
  for (int slot : {kBirdSlot, kSecondBirdSlot}) map->models[slot].model.frustumCulling = 0;
  StartRides();
  LookAlongZ();
  // StartRides has cleared shownNow, so the camera subject is missing from this first count.
  const int drawnAll = Count(Calls([&] { map->Render(device_); }), "DrawIndexedPrimitive");
  map->instances[3].shownNow = 1;
  const int drawnWithSubject = Count(Calls([&] { map->Render(device_); }), "DrawIndexedPrimitive");
  EXPECT_GT(drawnWithSubject, drawnAll) << "the subject appears in its shot";
  // Its ride runs on; once it passes the end of the loop the subject is hidden again.
  int frames = 0;
  // The limit turns a ride that never ends into a failed test instead of an endless loop.
  while (map->instances[3].shownNow != 0 && frames < 10000) {
    map->Update(0.5f);
    ++frames;
  }
  EXPECT_LT(frames, 10000);
  EXPECT_EQ(map->instances[3].segment, 0) << "it passed the end: back at the start";
  // The counts can be compared although the birds have moved, because their culling is off, and
  // the boat and the camera have stayed where they were.
  EXPECT_EQ(Count(Calls([&] { map->Render(device_); }), "DrawIndexedPrimitive"), drawnAll);
}

TEST_F(SceneMapTest, TheDistanceCutKeepsWhatIsExactlyAtTheLimit) {
  SceneMapData file = MapFixture();
  file.instances.resize(1);  // the boat, at depth 50
  ASSERT_EQ(LoadMap(scenefiles::WriteMap(file)), 0);
  LookAlongZ();
  // The camera is at the origin, so the boat's depth is exactly 50. A limit of 50 separates a cut
  // for "farther than" from one for "at least as far", and -1 stands for no limit.
  const struct {
    float limit;
    bool drawn;
  } cases[] = {{-1, true}, {50, true}, {49.99f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    map->instances[0].maxDistance = c.limit;
    EXPECT_EQ(Count(Calls([&] { map->Render(device_); }), "DrawIndexedPrimitive") > 0, c.drawn);
  }
}

TEST_F(SceneMapTest, ARiderIsCutByWhereItIsDrawnNotByItsBase) {
  SceneMapData file = MapFixture();
  file.instances = {file.instances[1]};  // the bird on the loop round (0, 5, 0), radius 10
  // The base is 560 deep from the first camera and 660 from the second, past the limit of 100 both
  // times. The loop lies 50 to 70 deep from the first and 150 to 170 from the second, so only a
  // cut by the drawn place gives two different answers.
  file.instances[0].position = {0, 0, 500};
  file.instances[0].maxDistance = 100;
  ASSERT_EQ(LoadMap(scenefiles::WriteMap(file)), 0);
  StartRides();
  // StartRides does not set followerPosition, so one Update is needed before Render has a point on
  // the ride to draw at.
  map->Update(0.16f);
  SetSceneStates(device_);
  SetView(device_, D3DXVECTOR3(0, 5, -60), D3DXVECTOR3(0, 5, 0));
  EXPECT_GT(Count(Calls([&] { map->Render(device_); }), "DrawIndexedPrimitive"), 0) << "60 to 70 deep, inside 100";
  SetView(device_, D3DXVECTOR3(0, 5, -160), D3DXVECTOR3(0, 5, 0));
  EXPECT_EQ(Count(Calls([&] { map->Render(device_); }), "DrawIndexedPrimitive"), 0) << "150 or more deep";
}

TEST_F(SceneMapTest, FogRangeOfAnInstanceMovesOutWithIt) {
  SceneMapData file = MapFixture();
  file.instances.resize(1);
  // Depth 95 is 55 units past the fog end of 40, half of the 110 units between that end and 150,
  // where the instance's own fog stops. This is the f = 0.5 of the expected values below.
  file.instances[0].position = {0, 0, 95};
  file.instances[0].fogStart = 30;
  file.instances[0].fogEnd = 40;
  ASSERT_EQ(LoadMap(scenefiles::WriteMap(file)), 0);
  LookAlongZ();
  const std::vector<std::string> calls = Calls([&] { map->Render(device_); });
  // The trace prints values as decimal numbers, and the device takes float states as their bit
  // patterns, so the fog distances are passed through FloatAsDword before they are compared.
  auto state = [](D3DRENDERSTATETYPE s, DWORD v) {
    return "SetRenderState " + std::to_string(int(s)) + " " + std::to_string(v);
  };
  // f = 0.5: the start 17.5 nearer, the end at the model, the colour half way to the scene's.
  const std::vector<std::string> expected = {state(D3DRS_FOGSTART, FloatAsDword(12.5f)),
                                             state(D3DRS_FOGEND, FloatAsDword(95)), state(D3DRS_FOGCOLOR, 0xff0c699b)};
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], "GetTransform 2") << "the view, for the depth";
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.begin() + 4), expected);
  EXPECT_EQ(Count(calls, state(D3DRS_FOGSTART, FloatAsDword(20))), 1) << "put back after the instance";
  EXPECT_EQ(Count(calls, state(D3DRS_FOGCOLOR, 0xff0f88c8)), 1);
  // Nearer than its end: its own range; beyond 150: none.
  map->instances[0].position.z = 30;
  // Call 0 is again the GetTransform, so call 1 is the fog start. At depth 30 the model is nearer
  // than its end of 40, and the start stays at 30, unshifted.
  EXPECT_EQ(Calls([&] { map->Render(device_); })[1], state(D3DRS_FOGSTART, FloatAsDword(30)));
  map->instances[0].position.z = 160;
  EXPECT_EQ(Count(Calls([&] { map->Render(device_); }), state(D3DRS_FOGSTART, FloatAsDword(30))), 0);
}

TEST_F(SceneMapTest, SphereMappedInstancesAddTheMapOnStageOne) {
  SceneMapData file = MapFixture();
  file.instances.resize(1);
  file.instances[0].sphereMapped = 1;
  ASSERT_EQ(LoadMap(scenefiles::WriteMap(file)), 0);
  LookAlongZ();
  const std::vector<std::string> calls = Calls([&] { map->Render(device_); });
  auto stage1 = [](D3DTEXTURESTAGESTATETYPE s, DWORD v) {
    return "SetTextureStageState 1 " + std::to_string(int(s)) + " " + std::to_string(v);
  };
  // The search wants these five calls next to each other and in this order. ADDSMOOTH adds the map
  // without passing full brightness: 0.6 and 0.5 give 0.6 + 0.5 - 0.3 = 0.8. Transform 17 is the
  // texture matrix of stage 1, applied to coordinates taken from the camera-space normals.
  const std::vector<std::string> start = {stage1(D3DTSS_COLOROP, D3DTOP_ADDSMOOTH),
                                          "SetRenderState " + std::to_string(D3DRS_SPECULARENABLE) + " 1",
                                          "SetTransform 17", stage1(D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2),
                                          stage1(D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL)};
  auto found = std::search(calls.begin(), calls.end(), start.begin(), start.end());
  EXPECT_NE(found, calls.end());
  // These must be the last calls of the whole Render, so that whatever is drawn next finds stage 1
  // in its usual state. The texture shows as '*' because Calls masks pointers, null ones included.
  const std::vector<std::string> end = {"SetRenderState " + std::to_string(D3DRS_SPECULARENABLE) + " 0",
                                        "SetTexture 1 *", stage1(D3DTSS_COLOROP, D3DTOP_MODULATE),
                                        stage1(D3DTSS_TEXCOORDINDEX, 0),
                                        stage1(D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE)};
  ASSERT_GE(calls.size(), end.size());
  EXPECT_EQ(std::vector<std::string>(calls.end() - long(end.size()), calls.end()), end);
}

}  // namespace
}  // namespace models_test
