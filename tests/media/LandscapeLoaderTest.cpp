// Archive 453 through the saver's own loaders, on the layer's headless device: every model of the
// map (and the boat and bell) loads, with its animation where it has one, every picture the scene
// loads decodes in D3DX, and the sky list parses.
#include <gtest/gtest.h>

#include <d3dx8.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <memory>

#include "CamTracks.h"
#include "Grass.h"
#include "LandFile.h"
#include "Land.h"
#include "SceneMap.h"
#include "TrackFile.h"
#include "LandscapeTestSupport.h"
#include "MapFile.h"
#include "Model.h"
#include "ModelTestSupport.h"
#include "SkyBox.h"
#include "SkyListFile.h"

namespace {

using landscape_test::Extract;

// Adds nothing to its base but a name for these cases; device_ comes from ModelDeviceTest.
class LandscapeLoaderTest : public models_test::ModelDeviceTest {};

// The map's own model list drives the loop, so a model added to the map is covered here without a
// change to the test.
TEST_F(LandscapeLoaderTest, EveryModelLoadsWithItsAnimationAndTextures) {
  scenefiles::SceneMapData map;
  std::string error;
  ASSERT_TRUE(scenefiles::ReadMap(Extract("Data/Map.emp"), &map, &error)) << error;
  std::vector<scenefiles::MapModel> models = map.models;
  // These two are not taken from the map's list. "none" in the animation field sends them past the
  // animation check below.
  models.push_back({"Boat.emd", "none"});
  models.push_back({"kolokol.EMD", "none"});
  int loaded = 0;
  for (const scenefiles::MapModel& entry : models) {
    SCOPED_TRACE(entry.mesh);
    bool found = false;
    const std::vector<uint8_t> mesh = Extract("Models\\" + entry.mesh, &found);
    if (!found) continue;  // the boat, bell and gull arrive with the models' own generator
    Model model;
    // A failed load ends the whole test, because the checks below read the model's fields.
    ASSERT_EQ(models_test::LoadEmd(model, mesh), 0);
    EXPECT_GT(model.meshCount, 0);
    EXPECT_GT(model.boxMax.y - model.boxMin.y, 0);
    ++loaded;
    for (const ModelMaterial& material : model.materials) {
      bool textureFound = false;
      // Just the flag matters here; the extracted bytes are dropped.
      Extract(std::string("Texture\\") + material.texture0.fileName, &textureFound);
      EXPECT_TRUE(textureFound) << material.texture0.fileName;
    }
    if (entry.animation == "none") continue;
    // Extract writes the flag on each call, so the true left by the mesh does not carry over to
    // the animation.
    const std::vector<uint8_t> animation = Extract("Models\\" + entry.animation, &found);
    ASSERT_TRUE(found) << entry.animation;
    ASSERT_EQ(models_test::LoadEsa(model, animation), 0) << entry.animation;
    EXPECT_EQ(model.animationLoaded, 1);
  }
  // Absent models are skipped above, so without this floor an archive with no models at all would
  // pass.
  EXPECT_GE(loaded, 9);  // the village's nine at least
}

// The list mixes fixed names, the faces of the first sky and the terrain layers, and each goes
// through the same extract and decode. Both slash forms appear among the names, and Extract takes
// either.
TEST_F(LandscapeLoaderTest, EveryPictureDecodesInD3dx) {
  std::vector<scenefiles::SkyFaces> skies;
  std::string error;
  ASSERT_TRUE(scenefiles::ReadSkyList(Extract("Data/SkyBox.esb"), &skies, &error)) << error;
  std::vector<std::string> names = {"Texture\\wave_bumpDOT3.tga", "Texture\\grass5.tga", "Texture\\spheremap2.bmp",
                                    "Texture\\corona.tga", "Texture\\coronacircle.tga", "Texture\\coronaringa.tga",
                                    "Texture/Terra/Black.bmp"};
  for (int i = 0; i < 10; ++i) names.push_back("Texture\\tree0" + std::to_string(i) + ".tga");
  // at() throws on an empty sky list, which fails the test instead of reading past the vector's
  // end.
  for (const std::string& face : skies.at(0)) names.push_back(face);
  for (const char* layer : {"sand.jpg", "meadow.jpg", "forest.jpg", "rock.jpg", "mud.jpg", "heath.jpg", "earth.jpg"})
    names.push_back(std::string("Texture/Terra/") + layer);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    bool found = false;
    const std::vector<uint8_t> bytes = Extract(name, &found);
    ASSERT_TRUE(found);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device_, bytes.data(), UINT(bytes.size()), &texture), D3D_OK);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_GT(texture->GetLevelCount(), 1u);  // a mip chain: the sizes are powers of two
    // n & (n - 1) clears the lowest set bit, so it is zero just for powers of two: 256 & 255 is 0,
    // while 300 & 299 is 296.
    EXPECT_EQ(desc.Width & (desc.Width - 1), 0u);
    texture->Release();
  }
}

// The same bytes go through the saver's Land and through scenefiles::ReadLand, and the two results
// are compared: size, layers, triangle counts, then heights. The grass is then scattered on the
// saver's land.
TEST_F(LandscapeLoaderTest, TerrainAndGrassLoadAsOurReadersSeeThem) {
  const std::vector<uint8_t> bytes = Extract("Data/Land.eld");
  scenefiles::Land ours;
  std::string error;
  ASSERT_TRUE(scenefiles::ReadLand(bytes, &ours, &error)) << error;
  Land land;
  land.Load(device_, "Data/Land.eld", models_test::MallocCopy(bytes), uint32_t(bytes.size()));
  ASSERT_EQ(land.width, ours.width);
  ASSERT_EQ(land.height, ours.height);
  // The saver counts one layer more than the file has layer names.
  EXPECT_EQ(land.layerCount, int(ours.layerNames.size()) + 1);
  // The same triangles in every layer's lists, and the same ground under the grass's feet.
  std::vector<int32_t> opaque, blended;
  land.CountLayerTriangles(&opaque, &blended);
  const std::vector<scenefiles::LayerTriangles> counts = scenefiles::CountLayerTriangles(ours);
  ASSERT_GE(opaque.size(), counts.size());
  ASSERT_GE(blended.size(), counts.size());
  for (size_t layer = 0; layer < opaque.size(); ++layer) {
    // The saver's lists may be longer than ours; layers past the end of counts are held against a
    // default LayerTriangles.
    const scenefiles::LayerTriangles expected = layer < counts.size() ? counts[layer] : scenefiles::LayerTriangles{};
    EXPECT_EQ(opaque[layer], expected.opaque) << layer;
    EXPECT_EQ(blended[layer], expected.blended) << layer;
  }
  // Steps of 137 and 211 give 22 values on each axis, 484 samples in all, ending at x 1377 and z
  // 2131.
  for (float x = -1500; x <= 1500; x += 137)
    for (float z = -2300; z <= 2300; z += 211) {
      float y = 0;
      land.GetHeight(x, &y, z, 0);
      // The saver's height is expected 0.075 above the mesh. With the tolerance of 0.05 a result
      // from 0.025 to 0.125 above it passes, so a height without the lift fails.
      EXPECT_NEAR(y, scenefiles::MeshHeight(ours, x, z) + 0.075f, 0.05f) << x << ", " << z;
    }
  // Wherever the scatter puts them, the tufts stand on dry land.
  const std::vector<uint8_t> grass = Extract("Data/grass.egr");
  LoadGrassCounts(land, "Data/grass.egr", models_test::MallocCopy(grass), uint32_t(grass.size()));
  int counted = 0;
  // The sum of the counts in the file is the number of tufts the scatter has to place, checked at
  // the end.
  for (const GrassPoint& p : g_grassPoints) counted += p.bladeCount;
  EXPECT_GT(counted, 500);
  // A constant seed makes draws from rand the same on each run.
  std::srand(453);
  std::vector<GrassCell> cells = MakeGrassCells(land);
  PlaceGrassBlades(land, g_grassPoints, &cells);
  size_t placed = 0;
  for (const GrassCell& cell : cells)
    for (const D3DXVECTOR3& foot : cell.blades) {
      ++placed;
      EXPECT_GT(foot.y, 0.5f) << "a tuft in the water at " << foot.x << ", " << foot.z;
    }
  // Equality catches a tuft that is dropped as well as one entered in two cells.
  EXPECT_EQ(placed, size_t(counted));  // none falls off the terrain
  land.InvalidateDeviceObjects();
}

TEST_F(LandscapeLoaderTest, TracksAndMapLoadAndEveryShotFlies) {
  const std::vector<uint8_t> trackBytes = Extract("Data/Cam_Tracks.evd");
  std::vector<scenefiles::Track> ours;
  std::string error;
  ASSERT_TRUE(scenefiles::ReadTracks(trackBytes, &ours, &error)) << error;
  scenefiles::Land land;
  ASSERT_TRUE(scenefiles::ReadLand(Extract("Data/Land.eld"), &land, &error)) << error;
  auto tracks = std::make_unique<CamTracks>();
  ASSERT_EQ(tracks->Load(device_, "Data/Cam_Tracks.evd", models_test::MallocCopy(trackBytes), uint32_t(trackBytes.size())), 0);
  ASSERT_EQ(tracks->trackCount, int(ours.size()));
  // Fly every camera shot with the saver's follower at 40 ms a frame, as the playlist would: it
  // ends within 15 to 40 seconds and the camera never comes within 12 units of the ground.
  for (int t = 0; t < tracks->trackCount; ++t) {
    SCOPED_TRACE("track " + std::to_string(t));
    ASSERT_TRUE(tracks->Followable(t));
    // Object tracks have to be followable too, but the length and height limits are for camera
    // shots.
    if (tracks->tracks[t].objectTrack) continue;
    tracks->StartTrack(t, 0);
    int frames = 0;
    float lowest = 1e9f;
    // 2000 frames are 80 seconds, twice the longest shot allowed, so a track that never ends
    // leaves the loop and fails on finished.
    while (frames < 2000) {
      // The follower counts in tenths of a second: 0.4 here is the 0.04 s a frame used in the
      // limits below.
      tracks->Advance(0.4f);
      ++frames;
      if (tracks->finished) break;
      const D3DXVECTOR3 p = tracks->position;
      float ground = scenefiles::GroundHeight(land, p.x, p.z);
      // Near the middle of the map, ground below zero counts as zero. A camera at height 10 over a
      // bed at -5 has a clearance of 10, not 15, and fails the limit of 12.
      if (std::fabs(p.x) <= 600 && std::fabs(p.z) <= 2000) ground = std::max(ground, 0.0f);
      if (!tracks->tracks[t].stationaryCamera) lowest = std::min(lowest, p.y - ground);
    }
    EXPECT_EQ(tracks->finished, 1);
    // 15 to 40 seconds are 375 to 1000 frames.
    EXPECT_GE(frames * 0.04f, 15);
    EXPECT_LE(frames * 0.04f, 40);
    if (!tracks->tracks[t].stationaryCamera) {
      EXPECT_GT(lowest, 12);
    }
  }
  // The map through the saver's reader: every instance and model record, the riders on their
  // object tracks.
  const std::vector<uint8_t> mapBytes = Extract("Data/Map.emp");
  scenefiles::SceneMapData map;
  ASSERT_TRUE(scenefiles::ReadMap(mapBytes, &map, &error)) << error;
  auto sceneMap = std::make_unique<SceneMap>();
  // The map gets a plain pointer and tracks keeps ownership. sceneMap is declared later and so
  // destroyed first, which keeps the pointer valid for its whole life.
  sceneMap->tracks = tracks.get();
  ASSERT_EQ(sceneMap->Load(device_, "Data/Map.emp", models_test::MallocCopy(mapBytes), uint32_t(mapBytes.size())), 0);
  EXPECT_EQ(sceneMap->instanceCount, int(map.instances.size()));
  EXPECT_EQ(sceneMap->modelCount, int(map.models.size()));
  for (int i = 0; i < sceneMap->instanceCount; ++i) {
    const int track = sceneMap->instances[i].track;
    // A negative index means the instance rides no track, and it must not reach the table below.
    if (track < 0) continue;
    EXPECT_TRUE(tracks->tracks[track].objectTrack) << "instance " << i;
  }
}

TEST_F(LandscapeLoaderTest, SkyListParsesIntoOneSky) {
  const std::vector<uint8_t> list = Extract("Data/SkyBox.esb");
  std::vector<SkyFaceSet> skies;
  ASSERT_TRUE(SkyBox::ParseSkyList(list.data(), list.size(), &skies));
  // Stops here on any other count, since skies[0] is read below.
  ASSERT_EQ(skies.size(), 1u);
  for (int face = 0; face < kSkyFaceCount; ++face) {
    bool found = false;
    Extract(skies[0].Face(face).fileName, &found);
    EXPECT_TRUE(found) << skies[0].Face(face).fileName;
  }
}

}  // namespace
