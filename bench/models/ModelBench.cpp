// The models of the embedded archive 453 on the layer's headless device: the time to load every
// one of them with its textures, and the CPU skinning of the bird per frame (its wing beat,
// written into its vertex buffer), in microseconds per 1,000 vertices.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "BufferManager.h"
#include "MediaArchive.h"
#include "Model.h"
#include "SceneArchive.h"
#include "TextureManager.h"

namespace {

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
    p.hDeviceWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, p.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
    g_bufferManager.Init(device, nullptr);
    g_textureManager.Init(d3d, device, D3DFMT_X8R8G8B8, nullptr);
    g_textureManager.suppressWarnings = 1;
  }
  ~HeadlessDevice() {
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
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".emd") == 0) names.push_back(f->name);
  }
  ArchiveFreeFileList(list);
  return names;
}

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
  if (headless.device == nullptr || !LoadModel(bird, "Models\\Bird.emd") ||
      ExtractSceneFile("Models\\Bird.esa", &data, &size) != 1 || bird.LoadAnimation("Models\\Bird.esa", data, size) != 0) {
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
  state.counters["per_1000_vertices"] =
      benchmark::Counter(vertices / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SkinTheBirdPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
