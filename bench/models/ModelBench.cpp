// The models of the embedded archive 453 on the layer's headless device: the time to load every
// one of them with its textures; the CPU skinning of the bird per frame (its wing beat, written
// into its vertex buffer), in microseconds per 1,000 vertices; and a frame of a scene map of
// 200 instances (150 birds riding a loop, each posed at its own clock, and 50 boats standing),
// its Update and its Render, in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "BufferManager.h"
#include "CamTracks.h"
#include "MapFile.h"
#include "MathUtils.h"
#include "MediaArchive.h"
#include "Model.h"
#include "SceneArchive.h"
#include "SceneMap.h"
#include "TextureManager.h"
#include "TrackFile.h"

namespace {

// Times model work on a Direct3D 8 device that needs no real window. A benchmark first builds a
// HeadlessDevice, which binds the global buffer and texture managers to the new device; models
// then load from the archive through those shared tables. The load benchmark empties the tables
// between iterations, the skinning benchmark advances one model's animation, and the map benchmark
// writes a track loop and a map to bytes in memory and loads those before timing frames. As the
// first local, the HeadlessDevice is destroyed last, after the models and maps that were built on
// it.
struct HeadlessDevice {
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;

  HeadlessDevice() {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (d3d == nullptr) return;
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 64;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    // The handle is a bare number cast to HWND; no window is created for it.
    p.hDeviceWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
    // On failure device keeps its null, which the benchmarks test before they load a model.
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, p.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
    g_bufferManager.Init(device, nullptr);
    g_textureManager.Init(d3d, device, D3DFMT_X8R8G8B8, nullptr);
    g_textureManager.suppressWarnings = 1;
  }
  ~HeadlessDevice() {
    // The tables go first, so that their buffers are released while the device still exists.
    ReleaseTables();
    if (device != nullptr) device->Release();
    if (d3d != nullptr) d3d->Release();
  }
  // Empties both tables, so that every load starts from the same state.
  static void ReleaseTables() {
    for (int i = 0; i < g_bufferManager.vbCount; ++i)
      if (g_bufferManager.vertexBuffers[i].buffer != nullptr) g_bufferManager.vertexBuffers[i].buffer->Release();
    for (int i = 0; i < g_bufferManager.ibCount; ++i)
      if (g_bufferManager.indexBuffers[i].buffer != nullptr) g_bufferManager.indexBuffers[i].buffer->Release();
    // The slots keep their old pointers; the zero counts stop a second call, such as the
    // destructor's after the last iteration, from releasing the same buffers twice.
    g_bufferManager.vbCount = g_bufferManager.ibCount = 0;
    g_textureManager.ReleaseAll();
    g_textureManager.count = 0;
  }
};

// The EMD entries of archive 453.
std::vector<std::string> ModelEntries() {
  MemoryStream stream{};
  LoadMediaArchive(&stream, kSceneArchive);
  ArchiveFileInfo* list = nullptr;
  ArchiveListFiles(&stream, &list);
  std::vector<std::string> names;
  for (ArchiveFileInfo* f = list; f != nullptr; f = f->next) {
    std::string name = f->name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The length test keeps size() - 4 from wrapping around on short names. Only the comparison
    // uses the lowered copy; the name is returned in its stored case.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".emd") == 0) names.push_back(f->name);
  }
  ArchiveFreeFileList(list);
  return names;
}

// Extraction reports success with 1 but Load with 0, hence the two different tests.
bool LoadModel(Model& model, const std::string& entry) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (ExtractSceneFile(entry.c_str(), &data, &size) != 1 || model.Load(entry.c_str(), data, size) != 0) return false;
  model.LoadTextures();
  return true;
}

void BM_LoadEveryModel(benchmark::State& state) {
  HeadlessDevice headless;
  const std::vector<std::string> entries = ModelEntries();
  if (headless.device == nullptr || entries.empty()) {
    state.SkipWithError("no device or no models in archive 453");
    return;
  }
  for (auto _ : state) {
    for (const std::string& entry : entries) {
      Model model;
      if (!LoadModel(model, entry)) state.SkipWithError(("cannot load " + entry).c_str());
      benchmark::DoNotOptimize(model.meshCount);
    }
    // Emptying the tables is kept out of the time, whereas destroying each Model at the end of its
    // inner pass is counted.
    state.PauseTiming();
    HeadlessDevice::ReleaseTables();
    state.ResumeTiming();
  }
  state.counters["models"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_LoadEveryModel)->Unit(benchmark::kMillisecond);

void BM_SkinTheBirdPerFrame(benchmark::State& state) {
  HeadlessDevice headless;
  Model bird;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  // The checks stop at the first failure, so nothing loads without a device and the animation is
  // read only for a loaded model.
  if (headless.device == nullptr || !LoadModel(bird, "Models\\Bird.emd") ||
      ExtractSceneFile("Models\\Bird.esa", &data, &size) != 1 ||
      bird.LoadAnimation("Models\\Bird.esa", data, size) != 0) {
    state.SkipWithError("no bird");
    return;
  }
  int vertices = 0;
  for (const ModelMesh& mesh : bird.meshes) vertices += mesh.vertexCount;
  for (auto _ : state) {
    bird.Animate(16.0f);  // one frame at 60 per second
    benchmark::DoNotOptimize(bird.animTime);
  }
  state.counters["vertices"] = vertices;
  // Seconds per frame and per 1,000 vertices (shown in microseconds).
  state.counters["per_1000_vertices"] = benchmark::Counter(
      vertices / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SkinTheBirdPerFrame)->Unit(benchmark::kMicrosecond);

// The bytes go into a malloc block that Load can take as a writable pointer; the code here does
// not free it after passing it on.
uint8_t* Copy(const std::vector<uint8_t>& bytes) {
  auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), copy);
  return copy;
}

// A loop of four segments of radius 200 about (0, 60, 300), ahead of a camera at the origin.
std::vector<scenefiles::Track> Loop() {
  scenefiles::Track loop;
  loop.closed = loop.objectTrack = true;
  // 0.5523 is the usual handle length for drawing a quarter circle as a cubic Bezier, so k is
  // 110.46. Segment 0 starts at (200, 60, 300), has handles (200, 60, 410.46) and (110.46, 60,
  // 500), and ends at the next knot, (0, 60, 500).
  const float r = 200, k = r * 0.5523f;
  const scenefiles::Vec3 c{0, 60, 300};
  const scenefiles::Vec3 knots[4] = {{r, 0, 0}, {0, 0, r}, {-r, 0, 0}, {0, 0, -r}};
  const scenefiles::Vec3 tangents[4] = {{0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}};
  for (int s = 0; s < 4; ++s) {
    loop.points.push_back({c + knots[s], false, {}, 3, 0});
    loop.points.push_back({c + knots[s] + k * tangents[s], false, {}, 3, 0});
    loop.points.push_back({c + knots[(s + 1) % 4] - k * tangents[(s + 1) % 4], false, {}, 3, 0});
  }
  // Each segment adds its start and two handles but not its end, so the first point is repeated to
  // close the last one: 4 * 3 + 1 = 13 points.
  loop.points.push_back(loop.points[0]);
  return {loop};
}

scenefiles::SceneMapData BusyMap() {
  scenefiles::SceneMapData map;
  map.models = {{"Bird.emd", "Bird.esa"}, {"Boat.emd", "none"}};
  for (int i = 0; i < 200; ++i) {
    scenefiles::MapInstance n;
    n.size = i < 150 ? 3.0f : 20.0f;
    n.modelIndex = i < 150 ? 0 : 1;
    // 37 and 466 share no factor, so the 200 instances get 200 different clocks; instance 13 gets
    // 481 % 466 = 15.
    n.animationTime = float(i * 37 % 466);
    if (i < 150) {
      n.track = 0;
      n.startSegment = i % 4;
      // Spreads the birds over ten columns 6 apart and fifteen rows 2 apart. Bird 47 gets 7 * 6 -
      // 30 = 12 across and 4 * 2 = 8 up; i / 10 must stay an integer division for the rows to
      // form.
      n.trackOffset = {float(i % 10) * 6 - 30, float(i / 10) * 2, 0};
    } else {
      n.position = {float(i - 175) * 25, 0, 250};
    }
    map.instances.push_back(n);
  }
  return map;
}

void BM_SceneMapFrameOf200Instances(benchmark::State& state) {
  HeadlessDevice headless;
  // Declared before the map, which holds a raw pointer to it, so the tracks are destroyed after
  // the map.
  auto tracks = std::make_unique<CamTracks>();
  auto map = std::make_unique<SceneMap>();
  const std::vector<uint8_t> evd = scenefiles::WriteTracks(Loop()), emp = scenefiles::WriteMap(BusyMap());
  if (headless.device == nullptr || tracks->Load(nullptr, "", Copy(evd), uint32_t(evd.size())) != 0) {
    state.SkipWithError("no device or no tracks");
    return;
  }
  map->tracks = tracks.get();
  if (map->Load(nullptr, "", Copy(emp), uint32_t(emp.size())) != 0 || map->instanceCount != 200) {
    state.SkipWithError("the map did not load");
    return;
  }
  // Puts each riding instance on its own start segment before followTracks is switched on; -1
  // marks an instance with no track.
  for (int i = 0; i < map->instanceCount; ++i) {
    MapInstance& n = map->instances[i];
    if (n.track == -1) continue;
    tracks->StartTrack(n.track, n.startSegment);
    n.segment = n.startSegment;
  }
  map->followTracks = 1;
  IDirect3DDevice8* device = headless.device;
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(0, 80, -100), at(0, 60, 300), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.77f, 1.0f, 0.05f, 3000.0f);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  // The planes are taken from the device, so both transforms must be set before this call. The
  // camera stays still, so once is enough for the whole run.
  ExtractFrustumPlanes(device, g_frustumPlanes);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  // A small back buffer: the frame's cost is the map's (rides, poses, skinning, draw calls), not
  // the rasteriser's.
  for (auto _ : state) {
    // Update counts in units of 10 ms, unlike Animate above, which is given 16.0 for one frame.
    map->Update(1.6f);  // 16 ms
    device->BeginScene();
    map->Render(device);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}
BENCHMARK(BM_SceneMapFrameOf200Instances)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
