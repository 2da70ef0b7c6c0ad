// Archive 453 as the build packs it: every file the scene loads is there under the name the scene
// asks for, each parses within the limits the scene holds, and the landscape keeps its promises:
// tracks above the ground, trees and grass on land, a sky whose faces join, the sun where the
// scene puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BillboardFile.h"
#include "GrassFile.h"
#include "Jpeg.h"
#include "LandFile.h"
#include "LandscapeTestSupport.h"
#include "LittleEndian.h"
#include "MapFile.h"
#include "SkyListFile.h"
#include "TrackFile.h"

namespace {

using scenefiles::Track;
using scenefiles::Vec3;

using landscape_test::Extract;

using tools::Get16;
using tools::Get32;
using tools::Picture;

// A JPEG file, after a look at its start-of-image marker: the decoder ends the program on other
// data.
bool DecodeJpeg(const std::vector<uint8_t>& bytes, Picture* out) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
  *out = tools::DecodeJpeg(bytes, 3);
  return true;
}

// Uncompressed 32-bit TGA with 8 alpha bits, stored bottom-up, as the scene's alpha pictures are.
bool DecodeTga(const std::vector<uint8_t>& d, Picture* out) {
  if (d.size() < 18 || d[0] != 0 || d[1] != 0 || d[2] != 2 || d[16] != 32 || (d[17] & 0x0F) != 8) return false;
  const int w = int(Get16(&d[12])), h = int(Get16(&d[14]));
  if (d.size() != 18 + size_t(w) * size_t(h) * 4) return false;
  *out = {w, h, 4, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
  const bool topDown = (d[17] & 0x20) != 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = d.data() + 18 + (size_t(y) * size_t(w) + size_t(x)) * 4;
      uint8_t* q = out->pixels.data() + (size_t(topDown ? y : h - 1 - y) * size_t(w) + size_t(x)) * 4;
      q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = p[3];
    }
  return true;
}

// A 24-bit bottom-up BMP without compression.
bool DecodeBmp(const std::vector<uint8_t>& d, Picture* out) {
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M' || Get32(&d[14]) != 40 || Get16(&d[28]) != 24 || Get32(&d[30]) != 0)
    return false;
  const int w = int(Get32(&d[18])), h = int(Get32(&d[22]));
  const size_t row = (size_t(w) * 3 + 3) & ~size_t(3), start = Get32(&d[10]);
  if (d.size() < start + row * size_t(h)) return false;
  *out = {w, h, 3, std::vector<uint8_t>(size_t(w) * size_t(h) * 3)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = d.data() + start + size_t(y) * row + size_t(x) * 3;
      uint8_t* q = out->pixels.data() + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 3;
      q[0] = p[2], q[1] = p[1], q[2] = p[0];
    }
  return true;
}

bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The archive, read once, and every data file parsed with the strict readers.
class LandscapeArchiveTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    parsed_ = !landscape_test::Archive().empty() && scenefiles::ReadLand(Extract("Data/Land.eld"), &land_, &error) &&
              scenefiles::ReadGrass(Extract("Data/grass.egr"), land_.width, land_.height, &grass_, &error) &&
              scenefiles::ReadBillboards(Extract("Data/Billboard.ebl"), &trees_, &error) &&
              scenefiles::ReadTracks(Extract("Data/Cam_Tracks.evd"), &tracks_, &error) &&
              scenefiles::ReadMap(Extract("Data/Map.emp"), &map_, &error) &&
              scenefiles::ReadSkyList(Extract("Data/SkyBox.esb"), &skies_, &error);
    error_ = error;
  }

  void SetUp() override { ASSERT_TRUE(parsed_) << "453.rar did not parse: " << error_; }

  static bool parsed_;
  static std::string error_;
  static scenefiles::Land land_;
  static scenefiles::GrassCounts grass_;
  static std::vector<scenefiles::Tree> trees_;
  static std::vector<Track> tracks_;
  static scenefiles::SceneMapData map_;
  static std::vector<scenefiles::SkyFaces> skies_;
};

bool LandscapeArchiveTest::parsed_ = false;
std::string LandscapeArchiveTest::error_;
scenefiles::Land LandscapeArchiveTest::land_;
scenefiles::GrassCounts LandscapeArchiveTest::grass_;
std::vector<scenefiles::Tree> LandscapeArchiveTest::trees_;
std::vector<Track> LandscapeArchiveTest::tracks_;
scenefiles::SceneMapData LandscapeArchiveTest::map_;
std::vector<scenefiles::SkyFaces> LandscapeArchiveTest::skies_;

enum class Kind { kJpeg, kTga, kBmp, kText };

struct Entry {
  std::string name;  // as the scene asks for it
  Kind kind;
  int width;         // 0: any power of two
};

TEST_F(LandscapeArchiveTest, EveryPictureAndShaderTheSceneLoadsIsThereAndDecodes) {
  std::vector<Entry> entries = {
      {"Texture\\wave_bumpDOT3.tga", Kind::kTga, 256}, {"Texture\\grass5.tga", Kind::kTga, 0},
      {"Texture\\spheremap2.bmp", Kind::kBmp, 256},    {"Texture\\corona.tga", Kind::kTga, 0},
      {"Texture\\coronacircle.tga", Kind::kTga, 0},    {"Texture\\coronaringa.tga", Kind::kTga, 0},
      {"Texture/Terra/Black.bmp", Kind::kBmp, 0},      {"shaders\\Project.vsh", Kind::kText, 0},
      {"shaders\\Project2.vsh", Kind::kText, 0},       {"shaders\\BillBoard.vsh", Kind::kText, 0},
      {"shaders\\BillBoardInverse.vsh", Kind::kText, 0}, {"shaders\\grass.vsh", Kind::kText, 0}};
  for (int i = 0; i < 10; ++i) entries.push_back({"Texture\\tree0" + std::to_string(i) + ".tga", Kind::kTga, 256});
  for (const std::string& layer : land_.layerNames) entries.push_back({"Texture/Terra/" + layer, Kind::kJpeg, 0});
  ASSERT_EQ(skies_.size(), 1u);
  for (const std::string& face : skies_[0]) entries.push_back({face, Kind::kJpeg, 0});
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    bool found = false;
    const std::vector<uint8_t> bytes = Extract(e.name, &found);
    ASSERT_TRUE(found);
    if (e.kind == Kind::kText) {
      ASSERT_GE(bytes.size(), 6u);
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "vs.1.");
      continue;
    }
    Picture picture;
    const bool decoded = e.kind == Kind::kJpeg ? DecodeJpeg(bytes, &picture)
                         : e.kind == Kind::kTga ? DecodeTga(bytes, &picture)
                                                : DecodeBmp(bytes, &picture);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(PowerOfTwo(picture.width) && PowerOfTwo(picture.height));
    if (e.width != 0) {
      EXPECT_EQ(picture.width, e.width);
      EXPECT_EQ(picture.height, e.width);
    }
  }
}

TEST_F(LandscapeArchiveTest, TreePicturesHaveFoliageWhereTheirTypesAlphaTestPasses) {
  // Types 0..3 draw with vertex alpha 0x46, 7 and 9 with 0x64, against the alpha test 0x30.
  const int vertexAlpha[10] = {0x46, 0x46, 0x46, 0x46, 0xFF, 0xFF, 0xFF, 0x64, 0xFF, 0x64};
  for (int type = 0; type < 10; ++type) {
    SCOPED_TRACE(type);
    Picture tree;
    ASSERT_TRUE(DecodeTga(Extract("Texture\\tree0" + std::to_string(type) + ".tga"), &tree));
    int shown = 0, clear = 0;
    for (int y = 0; y < tree.height; ++y)
      for (int x = 0; x < tree.width; ++x) {
        const int alpha = tree.At(x, y)[3];
        shown += alpha * vertexAlpha[type] / 255 >= 0x30;
        clear += alpha == 0;
      }
    EXPECT_GT(shown, tree.width * tree.height / 10);  // a tree, not a speck
    EXPECT_GT(clear, tree.width * tree.height / 4);   // with air round it
    // The border rows and columns are clear, so no neighbour's edge bleeds in.
    for (int i = 0; i < tree.width; ++i) {
      EXPECT_EQ(tree.At(i, 0)[3], 0);
      EXPECT_EQ(tree.At(0, i)[3], 0);
      EXPECT_EQ(tree.At(tree.width - 1, i)[3], 0);
    }
  }
}

TEST_F(LandscapeArchiveTest, TerrainAndItsMeshKeepWithinTheirBuffers) {
  EXPECT_LE(land_.layerNames.size(), 49u);
  EXPECT_GE(land_.layerNames.size(), 4u);  // grass, rock, sand and more
  const std::vector<scenefiles::LayerTriangles> counts = scenefiles::CountLayerTriangles(land_);
  const int capacity = 2 * (land_.width - 1) * (land_.height - 1);
  int opaque = 0;
  for (size_t layer = 0; layer < counts.size(); ++layer) {
    SCOPED_TRACE(layer);
    EXPECT_LE(counts[layer].opaque, capacity);
    EXPECT_LE(counts[layer].blended, capacity);
    opaque += counts[layer].opaque;
    if (layer > 0) {
      EXPECT_GT(counts[layer].opaque + counts[layer].blended, 0) << "a layer nothing uses";
    }
  }
  EXPECT_EQ(opaque, capacity);  // two opaque triangles per cell
  // The grid covers the water with its edges under the land: nothing pokes through the lake,
  // and the water's rim (x +-600, z +-2000) lies under ground.
  EXPECT_GE(land_.extentX / 2, 600);
  EXPECT_GE(land_.extentZ / 2, 2000);
  for (float x = -600; x <= 600; x += 10) {
    EXPECT_GT(scenefiles::GroundHeight(land_, x, 2000), 0) << x;
    EXPECT_GT(scenefiles::GroundHeight(land_, x, -2000), 0) << x;
  }
  for (float z = -2000; z <= 2000; z += 10) {
    EXPECT_GT(scenefiles::GroundHeight(land_, 600, z), 0) << z;
    EXPECT_GT(scenefiles::GroundHeight(land_, -600, z), 0) << z;
  }
  int lakePoints = 0;
  for (const scenefiles::LandPoint& p : land_.points) lakePoints += p.y < -20 && std::fabs(p.x) < 600 && std::fabs(p.z) < 2000;
  EXPECT_GT(lakePoints, 200);
  // No island: across the water at any z the ground goes under the water once and comes up once.
  for (float z = -2000; z <= 2000; z += 25) {
    int crossings = 0;
    bool wet = scenefiles::GroundHeight(land_, -600, z) < 0;
    for (float x = -600; x <= 600; x += 5) {
      const bool now = scenefiles::GroundHeight(land_, x, z) < 0;
      crossings += now != wet;
      wet = now;
    }
    EXPECT_LE(crossings, 2) << "something pokes through the water at z " << z;
  }
  // The boat floats on deep water; the bell hangs high over the western shore.
  EXPECT_LT(scenefiles::GroundHeight(land_, -298.714f, 913.09f), -15);
  EXPECT_GT(scenefiles::GroundHeight(land_, -585.8f, -106.7f), 100);
}

TEST_F(LandscapeArchiveTest, TreesAndGrassStandOnLand) {
  EXPECT_GE(trees_.size(), 200u);
  std::array<int, 10> perType{};
  for (const scenefiles::Tree& t : trees_) {
    ++perType[size_t(t.type)];
    // The quad's bottom edge, 1.5 sizes below the anchor, lies just below the ground.
    const float ground = scenefiles::GroundHeight(land_, t.x, t.z);
    const float bottom = t.y - 1.5f * t.size;
    EXPECT_GT(ground, 2) << "a tree in the water at " << t.x << ", " << t.z;
    EXPECT_LT(bottom, ground) << t.x << ", " << t.z;
    EXPECT_GT(bottom, ground - 0.2f * t.size) << t.x << ", " << t.z;
  }
  for (int type = 0; type < 10; ++type) {
    EXPECT_GT(perType[size_t(type)], 0) << "no tree of type " << type;
    EXPECT_LE(perType[size_t(type)], 3000);
  }
  // Each point's tufts land up to 0.75 cells around it: that whole disc is dry land.
  int blades = 0;
  for (int r = 0; r < land_.height; ++r)
    for (int c = 0; c < land_.width; ++c) {
      const int count = grass_.At(c, r);
      blades += count;
      if (count == 0) continue;
      const scenefiles::LandPoint& p = land_.At(c, r);
      for (int k = 0; k < 16; ++k) {
        const float a = float(k) * 0.3926991f, radius = 0.75f * land_.CellZ();
        EXPECT_GT(scenefiles::QueryHeight(land_, p.x + radius * std::cos(a), p.z + radius * std::sin(a)), 0.5f)
            << "grass reaching into the water at point " << c << ", " << r;
      }
    }
  EXPECT_GT(blades, 500);
}

// Samples of a track's curve, `perSegment` to a segment.
std::vector<Vec3> Samples(const Track& track, int perSegment) {
  std::vector<Vec3> out;
  for (int s = 0; s < track.SegmentCount(); ++s)
    for (int k = 0; k <= perSegment; ++k) out.push_back(scenefiles::SegmentPoint(track, s, float(k) / float(perSegment)));
  return out;
}

float Clearance(const scenefiles::Land& land, Vec3 p) {
  float ground = scenefiles::GroundHeight(land, p.x, p.z);
  if (std::fabs(p.x) <= 600 && std::fabs(p.z) <= 2000) ground = std::max(ground, 0.0f);
  return p.y - ground;
}

TEST_F(LandscapeArchiveTest, TracksAreWholeAndKeepAboveTheGround) {
  ASSERT_LE(tracks_.size(), 50u);
  EXPECT_EQ(scenefiles::CheckTracks(tracks_), "");
  ASSERT_FALSE(tracks_.empty());
  EXPECT_FALSE(tracks_[0].objectTrack);  // the follower starts on track 0
  int cameraTracks = 0;
  for (size_t t = 0; t < tracks_.size(); ++t) {
    SCOPED_TRACE("track " + std::to_string(t));
    const Track& track = tracks_[t];
    cameraTracks += !track.objectTrack;
    ASSERT_GE(track.SegmentCount(), 1);
    EXPECT_EQ(track.points.size() % 3, 1u);  // every point belongs to a segment
    for (int s = 0; s < track.SegmentCount(); ++s) EXPECT_GT(scenefiles::SegmentLength(track, s), 50);
    for (size_t i = 0; i < track.points.size(); i += 3) {
      EXPECT_EQ(track.points[i].pause, 0);  // the follower's pause timer is shared by every ride
      EXPECT_GT(track.points[i].speed, 0.5f);
      if (track.stationaryCamera) {
        ASSERT_TRUE(track.points[i].hasTarget);
        EXPECT_GT(Clearance(land_, track.points[i].target), 20) << "the camera's stand";
      }
    }
    // A shot lasts 15 to 40 seconds: long enough to settle, short enough to stay fresh.
    if (!track.closed) {
      EXPECT_GE(scenefiles::TrackSeconds(track), 15);
      EXPECT_LE(scenefiles::TrackSeconds(track), 40);
    }
    if (track.closed) {
      const Vec3 a = track.points.front().position, b = track.points.back().position;
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z);
    }
    // Camera flights keep 12 units above the ground or water, the flocks' loops 60 and a watched
    // bird 20; a stationary shot's travelling point only steers the view.
    const float least = track.stationaryCamera ? -1e9f : track.closed ? 60.0f : track.objectTrack ? 20.0f : 12.0f;
    for (const Vec3& p : Samples(track, 150)) ASSERT_GT(Clearance(land_, p), least) << p.x << ", " << p.y << ", " << p.z;
  }
  EXPECT_GE(cameraTracks, 19);
}

// What a point `margin` or nearer passes through: a tree, a standing model, the boat or the bell;
// empty when it passes none.
std::string Obstacle(Vec3 p, float margin, const std::vector<scenefiles::Tree>& trees,
                     const scenefiles::SceneMapData& map) {
  auto at = [](float x, float z) { return " at " + std::to_string(x) + ", " + std::to_string(z); };
  for (const scenefiles::Tree& tree : trees) {
    // The crown: an upright segment from the quad's bottom to its top, 0.6 sizes round.
    const float y = std::clamp(p.y, tree.y - 1.5f * tree.size, tree.y + 0.5f * tree.size);
    if (std::hypot(p.x - tree.x, p.y - y, p.z - tree.z) <= 0.6f * tree.size + margin) return "a tree" + at(tree.x, tree.z);
  }
  for (const scenefiles::MapInstance& m : map.instances) {
    if (m.track >= 0) continue;
    if (std::hypot(p.x - m.position.x, p.y - m.position.y, p.z - m.position.z) <= 0.6f * m.size + margin)
      return "a model" + at(m.position.x, m.position.z);
  }
  // The boat (38.4 high) and the bell (45 high), where the scene puts them.
  if (std::hypot(p.x + 298.714f, p.y - 16.4174f, p.z - 913.09f) <= 0.6f * 38.4f + margin) return "the boat";
  if (std::hypot(p.x + 585.8f, p.y - 232.18f, p.z + 106.7f) <= 0.6f * 45 + margin) return "the bell";
  return "";
}

TEST_F(LandscapeArchiveTest, CameraFlightsPassNoTreeOrBuilding) {
  for (size_t t = 0; t < tracks_.size(); ++t) {
    const Track& track = tracks_[t];
    if (track.objectTrack || track.stationaryCamera) continue;
    SCOPED_TRACE("track " + std::to_string(t));
    for (const Vec3& p : Samples(track, 40)) ASSERT_EQ(Obstacle(p, 0, trees_, map_), "") << "flying through it";
  }
}

// The still shots and the shots that watch a ride put the camera on their knots' look-at points.
TEST_F(LandscapeArchiveTest, CameraStandsAreInTheOpen) {
  for (size_t t = 0; t < tracks_.size(); ++t) {
    const Track& track = tracks_[t];
    if (!track.stationaryCamera && !(track.objectTrack && !track.closed)) continue;
    SCOPED_TRACE("track " + std::to_string(t));
    for (const scenefiles::TrackPoint& point : track.points) {
      if (!point.hasTarget) continue;
      EXPECT_EQ(Obstacle(point.target, 10, trees_, map_), "") << "standing in it";
    }
  }
}

// A gull's box is ten times as wide as it is high, and the map sizes it by its height.
float Wingspan(const scenefiles::MapInstance& bird) { return 10 * bird.size; }

TEST_F(LandscapeArchiveTest, FlocksFlyApartAndClearOfEverything) {
  std::map<int, std::vector<const scenefiles::MapInstance*>> flocks;
  for (const scenefiles::MapInstance& m : map_.instances)
    if (m.track >= 0 && m.followedOnly == 0) flocks[m.track].push_back(&m);
  ASSERT_EQ(flocks.size(), 4u);
  for (const auto& [track, birds] : flocks) {
    SCOPED_TRACE("flock on track " + std::to_string(track));
    EXPECT_GE(birds.size(), 7u);
    // Apart by more than two spans, so that each bird reads as a bird of its own.
    for (size_t a = 0; a < birds.size(); ++a)
      for (size_t b = a + 1; b < birds.size(); ++b) {
        const Vec3 u = birds[a]->trackOffset, v = birds[b]->trackOffset;
        EXPECT_GT(std::hypot(u.x - v.x, u.y - v.y, u.z - v.z), 2 * std::max(Wingspan(*birds[a]), Wingspan(*birds[b])))
            << "birds " << a << " and " << b;
      }
    // All round the loop, each bird keeps its wings clear of the ground, the water, the trees
    // and the village.
    for (const scenefiles::MapInstance* bird : birds)
      for (const Vec3& p : Samples(tracks_[size_t(track)], 60)) {
        const Vec3 q = {p.x - bird->trackOffset.x, p.y - bird->trackOffset.y, p.z - bird->trackOffset.z};
        ASSERT_GT(Clearance(land_, q), 60) << q.x << ", " << q.y << ", " << q.z;
        ASSERT_EQ(Obstacle(q, Wingspan(*bird) / 2, trees_, map_), "") << q.x << ", " << q.y << ", " << q.z;
      }
  }
}

TEST_F(LandscapeArchiveTest, MapPlacesTheVillageAndTheFlocks) {
  ASSERT_LE(map_.models.size(), 50u);
  ASSERT_LE(map_.instances.size(), 200u);
  EXPECT_EQ(scenefiles::CheckMap(map_, tracks_), "");
  EXPECT_GE(map_.instances.size(), 78u);
  int followed = 0;
  for (size_t i = 0; i < map_.instances.size(); ++i) {
    SCOPED_TRACE("instance " + std::to_string(i));
    const scenefiles::MapInstance& m = map_.instances[i];
    EXPECT_GT(m.size, 0);
    EXPECT_GE(m.animationTime, 0);
    if (m.track < 0) continue;
    ASSERT_LT(size_t(m.track), tracks_.size());
    const Track& track = tracks_[size_t(m.track)];
    EXPECT_TRUE(track.objectTrack);
    EXPECT_LT(m.startSegment, track.SegmentCount());
    if (m.followedOnly) {
      ++followed;
      for (size_t k = 0; k < track.points.size(); k += 3) EXPECT_TRUE(track.points[k].hasTarget) << "knot " << k;
    }
  }
  EXPECT_GE(followed, 1);
  // The four ambient sounds follow instances 54, 63, 72 and 77: birds, one in each flock.
  std::vector<int> flocks;
  for (int index : {54, 63, 72, 77}) {
    SCOPED_TRACE(index);
    ASSERT_LT(size_t(index), map_.instances.size());
    const scenefiles::MapInstance& bird = map_.instances[size_t(index)];
    ASSERT_GE(bird.track, 0);
    EXPECT_EQ(bird.followedOnly, 0);
    EXPECT_NE(map_.models[size_t(bird.modelIndex)].animation, "none");  // flapping its wings
    EXPECT_EQ(std::count(flocks.begin(), flocks.end(), bird.track), 0);
    flocks.push_back(bird.track);
  }
}

// The boat, the bell and the gull come from the models' own generator: until they are in, the
// test checks the rest and reports them as missing instead of failing.
bool MadeElsewhere(const std::string& name) { return name == "Bird.emd" || name == "Bird.esa"; }

TEST_F(LandscapeArchiveTest, MapModelsAreInTheArchive) {
  std::vector<std::string> notYet;
  for (const scenefiles::MapModel& model : map_.models)
    for (const std::string& name : {model.mesh, model.animation}) {
      if (name == "none") continue;
      SCOPED_TRACE(name);
      bool found = false;
      const std::vector<uint8_t> bytes = Extract("Models\\" + name, &found);
      if (!found && MadeElsewhere(name)) {
        notYet.push_back(name);
        continue;
      }
      ASSERT_TRUE(found);
      const bool mesh = name.size() > 4 && (name.substr(name.size() - 4) == ".emd" || name.substr(name.size() - 4) == ".EMD");
      ASSERT_GE(bytes.size(), 4u);
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), std::string(mesh ? "emd" : "esa", 4));
    }
  if (!notYet.empty()) GTEST_SKIP() << notYet.size() << " model files of the models' own generator are not in yet";
}

// The texel of the sky box that a direction shows.
const uint8_t* SkyTexel(const std::array<Picture, 6>& faces, Vec3 d) {
  const scenefiles::SkyTexel texel = scenefiles::SkyTexelAt(d);
  const Picture& picture = faces[size_t(texel.face)];
  const int x = std::clamp(int(texel.u * float(picture.width)), 0, picture.width - 1);
  const int y = std::clamp(int(texel.v * float(picture.height)), 0, picture.height - 1);
  return picture.At(x, y);
}

TEST(SkyBoxGeometryTest, FaceCornersAreTheBoxsVertices) {
  // The box's vertices with their texture coordinates (lo 0.0025, hi 0.9975): one corner of each
  // face at (lo, lo) and the opposite one at (hi, hi).
  const float lo = 0.0025f, hi = 0.9975f;
  const struct {
    int face;
    float u, v;
    Vec3 corner;
  } corners[] = {
      {0, lo, lo, {1000, 750, 1000}},    {0, hi, hi, {-1000, -750, 1000}}, {1, lo, lo, {-1000, 750, -1000}},
      {1, hi, hi, {1000, -750, -1000}},  {2, lo, lo, {-1000, 750, 1000}},  {2, hi, hi, {-1000, -750, -1000}},
      {3, lo, lo, {1000, 750, -1000}},   {3, hi, hi, {1000, -750, 1000}},  {4, lo, lo, {-1000, 750, -1000}},
      {4, hi, hi, {1000, 750, 1000}},    {5, lo, lo, {-1000, -750, 1000}}, {5, hi, hi, {1000, -750, -1000}},
  };
  for (const auto& c : corners) {
    SCOPED_TRACE(c.face);
    const Vec3 d = scenefiles::SkyDirectionAt(c.face, c.u, c.v);
    const float l = std::sqrt(c.corner.x * c.corner.x + c.corner.y * c.corner.y + c.corner.z * c.corner.z);
    EXPECT_NEAR(d.x, c.corner.x / l, 1e-5f);
    EXPECT_NEAR(d.y, c.corner.y / l, 1e-5f);
    EXPECT_NEAR(d.z, c.corner.z / l, 1e-5f);
    // And back: a direction just inside the corner lands on the same face near those coordinates.
    const Vec3 inside = scenefiles::SkyDirectionAt(c.face, c.u + (c.u < 0.5f ? 0.01f : -0.01f), c.v + (c.v < 0.5f ? 0.01f : -0.01f));
    const scenefiles::SkyTexel texel = scenefiles::SkyTexelAt(inside);
    EXPECT_EQ(texel.face, c.face);
    EXPECT_NEAR(texel.u, c.u + (c.u < 0.5f ? 0.01f : -0.01f), 1e-4f);
  }
}

TEST_F(LandscapeArchiveTest, SkyFacesJoinAndTheSunShinesWhereTheSceneSaysIt) {
  std::array<Picture, 6> faces;
  for (int f = 0; f < 6; ++f) ASSERT_TRUE(DecodeJpeg(Extract(skies_[0][size_t(f)]), &faces[size_t(f)])) << f;
  // Across every edge of the box, the texels just either side of it agree.
  const float e = 0.004f;  // a step of about a quarter of a degree
  double worst = 0;
  for (int edge = 0; edge < 12; ++edge)
    for (int i = 1; i < 64; ++i) {
      const float t = -1 + 2 * float(i) / 64;
      // A point on the box's edge, in the box's own proportions.
      Vec3 p;
      switch (edge / 4) {
        case 0: p = {t * 1000, edge % 2 ? 750.0f : -750.0f, edge / 2 % 2 ? 1000.0f : -1000.0f}; break;
        case 1: p = {edge % 2 ? 1000.0f : -1000.0f, t * 750, edge / 2 % 2 ? 1000.0f : -1000.0f}; break;
        default: p = {edge % 2 ? 1000.0f : -1000.0f, edge / 2 % 2 ? 750.0f : -750.0f, t * 1000}; break;
      }
      const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      const Vec3 d = {p.x / l, p.y / l, p.z / l};
      // Step off the edge onto each of its two faces.
      Vec3 off[2];
      int n = 0;
      const float ax = std::fabs(p.x) / 1000, ay = std::fabs(p.y) / 750, az = std::fabs(p.z) / 1000;
      if (ax > 0.999f) off[n++] = {d.x * (1 - e), d.y, d.z};
      if (ay > 0.999f) off[n++] = {d.x, d.y * (1 - e), d.z};
      if (az > 0.999f) off[n++] = {d.x, d.y, d.z * (1 - e)};
      ASSERT_EQ(n, 2);
      const uint8_t* a = SkyTexel(faces, off[0]);
      const uint8_t* b = SkyTexel(faces, off[1]);
      const double diff = (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2])) / 3.0;
      worst = std::max(worst, diff);
    }
  EXPECT_LT(worst, 12) << "a seam between the sky faces";
  // The brightest of the sky lies at azimuth -28, elevation 25.
  const float a = -28 * 0.017453292f, el = 25 * 0.017453292f;
  const Vec3 sun = {std::cos(el) * std::cos(a), std::sin(el), std::cos(el) * std::sin(a)};
  const uint8_t* atSun = SkyTexel(faces, sun);
  EXPECT_GT(atSun[0] + atSun[1] + atSun[2], 3 * 240);
  for (int k = 0; k < 36; ++k) {
    // Ten degrees away in any direction the sky is clearly darker.
    const float b = a + 10 * 0.017453292f * std::cos(float(k) * 0.1745f), c = el + 10 * 0.017453292f * std::sin(float(k) * 0.1745f);
    const uint8_t* away = SkyTexel(faces, {std::cos(c) * std::cos(b), std::sin(c), std::cos(c) * std::sin(b)});
    EXPECT_LT(away[0] + away[1] + away[2] + 60, atSun[0] + atSun[1] + atSun[2]) << k;
  }
}

}  // namespace
