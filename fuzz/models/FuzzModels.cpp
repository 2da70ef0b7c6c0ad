// Any bytes through the loaders of the models' files. The first byte picks the format: 0 an EMD
// model, 1 an ESA animation for a two-bone model (then posed at a few clocks), 2 camera tracks
// (then every track followed for a few steps), 3 the same in the text form, 4 a scene map
// (ridden and updated on a loop of tracks). Without a device no buffer is made, and without the
// archive no map model loads, so the loaders' parsing and checks, the follower and the rides
// are what runs.
//
// FENMARROW_WRITE_SEEDS=DIR writes a seed of each kind, made with the model writer and the scene
// files' track and map writers, and exits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EmdWriter.h"
#include "CamTracks.h"
#include "EsaWriter.h"
#include "MapFile.h"
#include "MeshBuilder.h"
#include "Model.h"
#include "SceneMap.h"
#include "TrackFile.h"

#include <unistd.h>

namespace {

using namespace modelwriter;

EmdFile TwoBoneModel() {
  EmdFile file;
  Material material;
  material.texture0 = "strip.tga";
  file.materials = {material};
  file.bones = {{"a", 0}, {"b", 0}};
  MeshBuilder builder("strip");
  builder.SetBindPose({Matrix{}, Translation({1, 0, 0})});
  builder.SetSkinFunction([](Vec3 p) -> std::vector<SkinWeight> { return {{0, 2 - p.x}, {1, p.x}}; });
  const Vec3 n{0, 0, -1};
  builder.AddQuad(0, {{0, 0, 0}, n, {0, 1}}, {{2, 0, 0}, n, {1, 1}}, {{2, 1, 0}, n, {1, 0}}, {{0, 1, 0}, n, {0, 0}});
  file.meshes.push_back(builder.mesh());
  return file;
}

EsaFile TwoBoneAnimation() {
  return SampleAnimation(466, 100, 2, [](int32_t time, size_t bone) {
    return Multiply(RotationAxis({0, 0, 1}, 0.01f * float(time) * float(bone)), Translation({float(bone), 0, 0}));
  });
}

std::vector<scenefiles::Track> Loop() {
  using scenefiles::Vec3;
  scenefiles::Track loop;
  loop.closed = loop.objectTrack = true;
  const Vec3 knots[4] = {{10, 0, 0}, {0, 0, 10}, {-10, 0, 0}, {0, 0, -10}};
  for (int s = 0; s < 4; ++s) {
    const Vec3 a = knots[s], b = knots[(s + 1) % 4];
    loop.points.push_back({a, s == 1, {0, 5, 0}, 2, s == 2 ? 0.5f : 0});
    loop.points.push_back({a + 0.33f * (b - a) + Vec3{0, 1, 0}, false, {}, 0, 0});
    loop.points.push_back({a + 0.66f * (b - a), false, {}, 0, 0});
  }
  loop.points.push_back(loop.points[0]);
  std::vector<scenefiles::Track> tracks = {loop, loop};
  tracks[1].objectTrack = false;
  return tracks;
}

scenefiles::SceneMapData Map() {
  scenefiles::SceneMapData map;
  map.models = {{"Bird.emd", "Bird.esa"}, {"Boat.emd", "none"}};
  scenefiles::MapInstance rider, boat;
  rider.size = boat.size = 1;
  rider.track = 0;
  rider.startSegment = 1;
  rider.followedOnly = 1;
  boat.modelIndex = 1;
  boat.fogStart = 10;
  boat.fogEnd = 50;
  map.instances = {rider, boat};
  return map;
}

uint8_t* Copy(const uint8_t* data, size_t size) {
  auto* copy = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (size != 0) std::memcpy(copy, data, size);
  return copy;
}

// The follower on every track, from every segment, for a few steps of odd sizes.
void FollowEveryTrack(CamTracks& tracks) {
  for (int t = 0; t < tracks.trackCount; ++t)
    for (int s = 0; s < tracks.tracks[t].segmentCount && s < 4; ++s) {
      tracks.StartTrack(t, s);
      for (float dt : {0.16f, 0.0f, 3.0f, 1e7f, -1.0f}) tracks.Advance(dt);
    }
}

// The text form goes through a file, as LoadText reads one.
HRESULT LoadText(CamTracks& tracks, const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_models_" + std::to_string(getpid()) + ".txt";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return E_FAIL;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  return tracks.LoadText(path.c_str());
}

CamTracks* LoopTracks() {
  auto* tracks = new CamTracks;
  const std::vector<uint8_t> bytes = scenefiles::WriteTracks(Loop());
  if (tracks->Load(nullptr, "", Copy(bytes.data(), bytes.size()), static_cast<uint32_t>(bytes.size())) != 0)
    __builtin_trap();
  return tracks;
}

void WriteSeed(const std::string& path, uint8_t kind, const std::vector<uint8_t>& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return;
  std::fputc(kind, out);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("FENMARROW_WRITE_SEEDS");
  if (dir == nullptr) return 0;
  const std::string folder = dir;
  WriteSeed(folder + "/model.emd", 0, WriteEmd(TwoBoneModel()));
  WriteSeed(folder + "/animation.esa", 1, WriteEsa(TwoBoneAnimation()));
  WriteSeed(folder + "/tracks.evd", 2, scenefiles::WriteTracks(Loop()));
  const std::string text = "1\n4\n0\n1\n0\n0 0 0\n1\n3 4 5\n0.75\n2\n1 0 0\n0\n0.75\n0\n"
                           "2 1 0\n0\n0.75\n0\n3 0 1\n0\n1.5\n0\n";
  WriteSeed(folder + "/tracks.txt", 3, std::vector<uint8_t>(text.begin(), text.end()));
  WriteSeed(folder + "/map.emp", 4, scenefiles::WriteMap(Map()));
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t kind = data[0];
  ++data;
  --size;
  if (kind == 0) {
    Model model;
    if (model.Load("fuzz.emd", Copy(data, size), static_cast<uint32_t>(size)) == 0) model.BuildNormalLines();
  } else if (kind == 1) {
    static const std::vector<uint8_t> base = WriteEmd(TwoBoneModel());
    Model model;
    if (model.Load("base.emd", Copy(base.data(), base.size()), static_cast<uint32_t>(base.size())) != 0)
      __builtin_trap();
    if (model.LoadAnimation("fuzz.esa", Copy(data, size), static_cast<uint32_t>(size)) == 0) {
      for (float clock : {0.0f, 250.0f, -17.0f, 1e30f}) {
        model.SetAnimationTime(clock);
        model.Animate(3.5f);
      }
    }
  } else if (kind == 2 || kind == 3) {
    static CamTracks* tracks = new CamTracks;  // 300 KB: one for the run
    const HRESULT loaded = kind == 2 ? tracks->Load(nullptr, "", Copy(data, size), static_cast<uint32_t>(size))
                                     : LoadText(*tracks, data, size);
    if (loaded == 0) FollowEveryTrack(*tracks);
  } else if (kind == 4) {
    static CamTracks* loop = LoopTracks();
    static SceneMap* map = new SceneMap;
    map->tracks = loop;
    if (map->Load(nullptr, "", Copy(data, size), static_cast<uint32_t>(size)) == 0) {
      map->followTracks = 1;
      for (int i = 0; i < map->instanceCount; ++i) map->instances[i].shownNow = 1;
      for (float dt : {0.16f, 0.0f, 40.0f, 1e9f}) map->Update(dt);
    }
  }
  return 0;
}
