// The terrain and the grass of a valley-sized landscape on the headless device at 800 x 600:
// loading and meshing the terrain, building the grass, and the draw cost per frame of the
// terrain (one of its two passes) and of the grass, against an empty frame.
//
// The terrain and grass counts are the embedded "Data/Land.eld" and "Data/grass.egr" when the
// media hold them; otherwise a generated valley of the shipped size: 50 x 50 points over
// 1500 x 3000 units, six named layers, points up to 79 units off the nominal columns, 1,734
// tufts with at most 22 at one point. The benchmark's label says which.
#include <benchmark/benchmark.h>
#include <d3dx8math.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Gl.h"
#include "Grass.h"
#include "MathUtils.h"
#include "SceneApp.h"
#include "SceneArchive.h"
#include "TextureManager.h"

// The application object, as the saver's executable defines it.
SceneApp g_app;

namespace {

constexpr UINT kWidth = 800, kHeight = 600;
constexpr int kGrid = 50;

// Low byte first whatever the host's own order, so 6 goes out as 06 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The float's bit pattern is copied unchanged and stored like any integer: 1500.0f is 0x44BB8000,
// written as 00 80 BB 44.
void PutFloat(std::vector<uint8_t>& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  Put32(out, bits);
}

// One sequence with a fixed start feeds the land, the grass and the textures, so each run draws
// the same numbers. Adding or reordering a draw changes all data generated after it.
uint32_t g_seed = 12345;
uint32_t Next() { return g_seed = g_seed * 1103515245u + 12345u; }
// The low eight bits of this kind of generator repeat quickly, so they are dropped. The next
// sixteen give 0 to 1, both ends included.
float Noise() { return static_cast<float>((Next() >> 8) & 0xFFFF) / 65535.0f; }

// A lake along z between two ranges of hills, layers by height.
std::vector<uint8_t> GeneratedLand() {
  // Layout: the layer count, the names with their terminating zeros, both extents, both grid
  // counts, then layer, x, y and z for each point, row by row.
  std::vector<uint8_t> out;
  Put32(out, 6);
  for (const char* name : {"sand.jpg", "grass.jpg", "meadow.jpg", "forest.jpg", "rock.jpg", "snow.jpg"})
    out.insert(out.end(), name, name + std::strlen(name) + 1);
  PutFloat(out, 1500);
  PutFloat(out, 3000);
  Put32(out, kGrid);
  Put32(out, kGrid);
  const float cellX = 1500.0f / (kGrid - 1), cellZ = 3000.0f / (kGrid - 1);
  for (int r = 0; r < kGrid; ++r) {
    for (int c = 0; c < kGrid; ++c) {
      // The two edge columns stay at -750 and 750, so the valley keeps straight sides. Inner
      // points move by up to 0.5 * 158 = 79 units, and only they draw a random number here.
      const float x = -750 + cellX * static_cast<float>(c) + (c > 0 && c < kGrid - 1 ? (Noise() - 0.5f) * 158 : 0);
      const float z = 1500 - cellZ * static_cast<float>(r);
      const float across = std::fabs(x) / 750;
      // `across` runs from 0 in the middle to 1 at the sides. At x = 375 and z = 0 the height is
      // -40 + 105 + 0 plus up to 20, so 65 to 85, which is layer 3. The middle lies between -40
      // and -20, layer 1.
      const float y = -40 + 420 * across * across + 30 * std::sin(z * 0.004f) * across + 20 * Noise();
      const int layer = y < 5 ? 1 : y < 60 ? 2 : y < 120 ? 3 : y < 220 ? 4 : y < 320 ? 5 : 6;
      Put32(out, static_cast<uint32_t>(layer));
      PutFloat(out, x);
      PutFloat(out, y);
      PutFloat(out, z);
    }
  }
  return out;
}

// 1,734 tufts on the lower slopes, at most 22 at a point; columns outer, rows inner.
std::vector<uint8_t> GeneratedGrass(const Land& land) {
  std::vector<int32_t> counts(static_cast<size_t>(kGrid) * kGrid, 0);
  // Only an accepted tuft advances `placed`, so the loop ends only if enough points qualify: 1734
  // tufts at 22 each need at least 79 points with heights from 5 to 150.
  for (int placed = 0; placed < 1734;) {
    // The shift leaves 0 to 65535, so the cast cannot turn negative and the remainder is a valid
    // column or row.
    const int c = static_cast<int>(Next() >> 16) % kGrid, r = static_cast<int>(Next() >> 16) % kGrid;
    const float y = land.Point(c, r).position.y;
    int32_t& count = counts[static_cast<size_t>(c) * kGrid + r];
    if (y < 5 || y > 150 || count >= 22) continue;
    ++count;
    ++placed;
  }
  std::vector<uint8_t> out;
  for (int32_t v : counts) Put32(out, static_cast<uint32_t>(v));
  return out;
}

// A 256 x 256 TGA of soft noise around one colour.
std::vector<uint8_t> NoiseTga(uint32_t rgb, bool alpha) {
  // An 18-byte TGA header: type 2 is uncompressed true colour, the high bytes at 13 and 15 make
  // width and height 256, with 32 bits per pixel, 8 of them alpha.
  std::vector<uint8_t> out(18, 0);
  out[2] = 2;
  out[13] = 1;
  out[15] = 1;
  out[16] = 32;
  out[17] = 8;
  for (int i = 0; i < 256 * 256; ++i) {
    const float k = 0.75f + 0.25f * Noise();
    // With alpha, columns 11 to 15 of every 16 are transparent, which leaves upright opaque
    // stripes 11 texels wide.
    uint32_t pixel = alpha && (i % 256) % 16 > 10 ? 0 : 0xFF000000u;
    // One factor scales all three channels, so the brightness varies but the hue hardly does. It
    // never exceeds 1, so no channel spills into the next: 0xA0 becomes 120 to 160.
    for (int s = 0; s < 24; s += 8) pixel |= static_cast<uint32_t>(static_cast<float>((rgb >> s) & 0xFF) * k) << s;
    Put32(out, pixel);
  }
  return out;
}

// The archive's entry, or the generated stand-in; `label` says which was used.
uint8_t* MediaOr(const char* entry, const std::vector<uint8_t>& generated, uint32_t* size, std::string* label) {
  uint8_t* data = nullptr;
  if (ExtractSceneFile(entry, &data, size) == 1) {
    *label += std::string(entry) + " from the media ";
    return data;
  }
  *size = static_cast<uint32_t>(generated.size());
  data = static_cast<uint8_t*>(std::malloc(generated.size()));
  std::memcpy(data, generated.data(), generated.size());
  *label += std::string(entry) + " generated ";
  return data;
}

// The one shared scene, built on the first Get() and kept until exit. The loaded data sits in
// globals such as g_app.land and g_grassCells, so the benchmarks work on the same land and grass,
// and one that rebuilds them must leave an equal result for the next.
class Valley {
 public:
  static Valley& Get() {
    static Valley valley;
    return valley;
  }
  bool ok() const { return device_ != nullptr && g_app.land.width > 1; }
  IDirect3DDevice8* device() const { return device_; }
  const std::string& label() const { return label_; }
  const std::vector<uint8_t>& landFile() const { return landFile_; }

  // Must run before LoadGrass: it sets label_ afresh, while LoadGrass appends to it and needs the
  // land's heights.
  void LoadTerrain() {
    uint32_t size = 0;
    std::string label;
    uint8_t* data = MediaOr("Data/Land.eld", GeneratedLand(), &size, &label);
    // Copied before Load gets the buffer, so BM_LoadTerrain can replay the same bytes later.
    landFile_.assign(data, data + size);
    g_app.land.forceOneDiagonal = 0;
    g_app.land.Load(device_, "Data/Land.eld", data, size);
    for (int i = 0; i < g_app.land.layerCount; ++i) {
      // Each layer is one step lighter, from 0x406030 for the first to 0x90B080 for the sixth.
      const std::vector<uint8_t> image = NoiseTga(0x406030u + 0x101010u * static_cast<uint32_t>(i), false);
      g_app.land.layers[i].texture = g_textureManager.LoadFromMemory(image.data(), static_cast<UINT>(image.size()),
                                                                     g_app.land.layers[i].name, "Texture/Terra/", 0);
    }
    label_ = label;
  }

  void LoadGrass() {
    uint32_t size = 0;
    uint8_t* data = MediaOr("Data/grass.egr", GeneratedGrass(g_app.land), &size, &label_);
    LoadGrassCounts(g_app.land, "Data/grass.egr", data, size);
    const std::vector<uint8_t> image = NoiseTga(0x50A030u, true);
    g_grassTexture =
        g_textureManager.LoadFromMemory(image.data(), static_cast<UINT>(image.size()), "grass5.tga", "Texture\\", 0);
    // A fixed seed makes whatever BuildGrass takes from rand() repeat. BM_BuildGrass sets the same
    // one before each build.
    srand(1);
    g_app.BuildGrass(device_);
  }

  // The scene's camera low over the lake looking up the valley, its lighting and stages.
  void SetSceneStates() {
    const D3DXVECTOR3 eye(-100, 120, -1300), at(0, 60, 0), up(0, 1, 0);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.785f, 4.0f / 3, 1, 6300);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    // The planes come from the device, so both transforms must be set by now. BM_GrassFrame tests
    // its cells against them.
    ExtractFrustumPlanes(device_, g_frustumPlanes);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.95f, 0.95f, 0.95f, 1};
    light.Ambient = {0.95f, 0.95f, 0.95f, 1};
    light.Direction = {-0.5f, -0.75f, -0.5f};
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    D3DMATERIAL8 material{};
    material.Diffuse = {0.95f, 0.95f, 0.95f, 1};
    material.Ambient = {0.75f, 0.75f, 0.75f, 1};
    device_->SetMaterial(&material);
    for (DWORD stage : {0u, 1u}) {
      device_->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
      device_->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
      device_->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    }
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  }

  // Called inside the timed frame, so these state changes count towards the terrain's cost, and
  // the states set here do not depend on which benchmark ran before.
  void TerrainStates() {
    const float c1[4] = {g_animationClock, 0, 0, 0};
    device_->SetVertexShaderConstant(1, c1, 1);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_ZENABLE, TRUE);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_AMBIENT, 0xFF191919);
    // Alpha comes from the vertex colour alone and the texture's alpha is ignored. When blending
    // is on, it weights what a layer adds to the picture.
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  }

  void BeginFrame() {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF8090A0, 1.0f, 0);
    device_->BeginScene();
  }
  void EndFrame() {
    device_->EndScene();
    // Waits until all queued drawing is done. Without it the timer would mostly measure handing
    // over the commands, not carrying them out.
    glFinish();  // the device's context is current
  }

 private:
  // The order matters: the texture manager needs the device, the textures need the manager, and
  // the grass needs the land. A failure returns early with device_ null, which ok() reports.
  Valley() {
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    if (d3d_ == nullptr) return;
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24X8;
    // No window is created; this is just a non-null number in place of a handle.
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
    if (d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device_) != D3D_OK) {
      device_ = nullptr;
      return;
    }
    g_textureManager.suppressWarnings = 1;
    g_textureManager.Init(d3d_, device_, D3DFMT_X8R8G8B8, nullptr);
    LoadTerrain();
    LoadGrass();
    SetSceneStates();
  }

  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  std::string label_;
  std::vector<uint8_t> landFile_;
};

// A macro because it declares `valley` in the benchmark and returns from it. The first benchmark
// to run builds the scene here, ahead of its timed loop, so the setup is not measured.
#define VALLEY_OR_SKIP(state)                                  \
  Valley& valley = Valley::Get();                              \
  if (!valley.ok()) {                                          \
    (state).SkipWithError("no headless device or no terrain"); \
    return;                                                    \
  }                                                            \
  (state).SetLabel(valley.label())

void BM_LoadTerrain(benchmark::State& state) {
  VALLEY_OR_SKIP(state);
  // A Land of its own, so that reloading it leaves g_app.land as the other benchmarks expect it.
  auto land = std::make_unique<Land>();
  for (auto _ : state) {
    const std::vector<uint8_t>& file = valley.landFile();
    // Load gets a fresh buffer each time, so the allocation and the copy are part of the measured
    // time.
    auto* copy = static_cast<uint8_t*>(std::malloc(file.size()));
    std::memcpy(copy, file.data(), file.size());
    land->Load(valley.device(), "Data/Land.eld", copy, static_cast<uint32_t>(file.size()));
  }
  // Lets go of the device objects while the device still exists, before the Land itself is
  // destroyed.
  land->InvalidateDeviceObjects();
}
BENCHMARK(BM_LoadTerrain)->Unit(benchmark::kMillisecond);

void BM_BuildMesh(benchmark::State& state) {
  VALLEY_OR_SKIP(state);
  for (auto _ : state) g_app.land.BuildMesh();
  // Summed after the loop, so the counters describe the last build and cost no measured time.
  int opaque = 0, blended = 0;
  for (const LayerBuffers& b : g_app.land.layerBuffers) opaque += b.opaqueTriangles, blended += b.blendedTriangles;
  state.counters["opaque"] = opaque;
  state.counters["blended"] = blended;
}
BENCHMARK(BM_BuildMesh)->Unit(benchmark::kMillisecond);

void BM_BuildGrass(benchmark::State& state) {
  VALLEY_OR_SKIP(state);
  for (auto _ : state) {
    srand(1);
    g_app.BuildGrass(valley.device());
  }
  size_t tufts = 0;
  for (const GrassCell& cell : g_grassCells) tufts += cell.blades.size();
  state.counters["tufts"] = static_cast<double>(tufts);
}
BENCHMARK(BM_BuildGrass)->Unit(benchmark::kMillisecond);

// The baseline: clearing, the scene calls and the wait in EndFrame. Subtract it from the other
// frame times to get the drawing alone.
void BM_EmptyFrame(benchmark::State& state) {
  VALLEY_OR_SKIP(state);
  for (auto _ : state) {
    valley.BeginFrame();
    valley.EndFrame();
  }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

void BM_TerrainFrame(benchmark::State& state) {
  VALLEY_OR_SKIP(state);
  for (auto _ : state) {
    valley.BeginFrame();
    valley.TerrainStates();
    g_app.land.Render(valley.device());
    valley.EndFrame();
  }
}
BENCHMARK(BM_TerrainFrame)->Unit(benchmark::kMillisecond);

void BM_GrassFrame(benchmark::State& state) {
  VALLEY_OR_SKIP(state);
  // The camera never moves between frames, so the visible cells are counted once, outside the
  // timed loop.
  int drawn = 0;
  for (const GrassCell& cell : g_grassCells) {
    const D3DXVECTOR3 lo = cell.boxMin, hi = cell.boxMax;
    const D3DXVECTOR3 corners[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
                                    {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
    // The condition adds 1 or 0; a cell without a buffer is not counted even when its box is in
    // view.
    drawn += cell.buffer != nullptr && IsBoxInFrustum(corners, g_frustumPlanes);
  }
  for (auto _ : state) {
    valley.BeginFrame();
    g_app.RenderGrass(valley.device());
    valley.EndFrame();
  }
  state.counters["cells"] = drawn;
}
BENCHMARK(BM_GrassFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
