/*
 * Feeds byte vectors to the model loaders, reads vertex and index buffers back, and ties
 * g_bufferManager and g_textureManager to the fixture's device. Those two globals are the shared
 * state: BindManagers points them at the current device, and ClearManagers empties them, which has
 * to happen while that device still exists. SetSceneStates comes before SetView, because the
 * frustum planes depend on the projection. The traced fixture creates its device again with
 * tracing on, and Calls returns the trace lines that a function adds.
 */
#include "ModelTestSupport.h"

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "BufferManager.h"
#include "MathUtils.h"
#include "TextureManager.h"

namespace models_test {

uint8_t* MallocCopy(const std::vector<uint8_t>& bytes) {
  // Empty input still gets one byte, because malloc(0) may return null and a loader would then see
  // no data instead of data of size 0.
  auto* copy = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  return copy;
}

HRESULT LoadEmd(Model& model, const std::vector<uint8_t>& bytes) {
  return model.Load("fixture.emd", MallocCopy(bytes), static_cast<uint32_t>(bytes.size()));
}

HRESULT LoadEsa(Model& model, const std::vector<uint8_t>& bytes) {
  return model.LoadAnimation("fixture.esa", MallocCopy(bytes), static_cast<uint32_t>(bytes.size()));
}

std::vector<ModelVertex> ReadVertices(BufferId id) {
  std::vector<ModelVertex> out;
  const auto* v = static_cast<const ModelVertex*>(g_bufferManager.LockVertexBuffer(id));
  if (v == nullptr) return out;
  // Copied while the buffer is locked, since the pointer is good only until the unlock. The count
  // comes from the buffer's size in bytes, so the whole buffer is returned.
  out.assign(v, v + g_bufferManager.vertexBuffers[id].bytes / sizeof(ModelVertex));
  g_bufferManager.UnlockVertexBuffer(id);
  return out;
}

std::vector<WORD> ReadIndices(BufferId id) {
  std::vector<WORD> out;
  const auto* v = static_cast<const WORD*>(g_bufferManager.LockIndexBuffer(id));
  if (v == nullptr) return out;
  out.assign(v, v + g_bufferManager.indexBuffers[id].bytes / sizeof(WORD));
  g_bufferManager.UnlockIndexBuffer(id);
  return out;
}

void ClearManagers() {
  BufferManager& buffers = g_bufferManager;
  // Direct3D 8 keeps a reference to whatever is bound, so the device lets go first; otherwise the
  // Release calls below would leave bound buffers alive. After an earlier clear the device is
  // null, and a second call skips this step.
  if (buffers.device != nullptr) {
    buffers.device->SetStreamSource(0, nullptr, 0);
    buffers.device->SetIndices(nullptr, 0);
    for (DWORD stage = 0; stage < 8; ++stage) buffers.device->SetTexture(stage, nullptr);
  }
  for (int i = 0; i < buffers.vbCount; ++i) {
    if (buffers.vertexBuffers[i].buffer != nullptr) buffers.vertexBuffers[i].buffer->Release();
    buffers.vertexBuffers[i] = VertexBufferEntry{};
  }
  for (int i = 0; i < buffers.ibCount; ++i) {
    if (buffers.indexBuffers[i].buffer != nullptr) buffers.indexBuffers[i].buffer->Release();
    buffers.indexBuffers[i] = IndexBufferEntry{};
  }
  buffers.vbCount = buffers.ibCount = 0;
  buffers.device = nullptr;
  g_textureManager.ReleaseAll();
  for (int i = 0; i < g_textureManager.count; ++i) g_textureManager.entries[i] = TextureEntry{};
  g_textureManager.count = 0;
  g_textureManager.device = nullptr;
}

void ModelDeviceTest::SetUp() {
  DeviceTest::SetUp();
  BindManagers();
}

void ModelDeviceTest::BindManagers() {
  g_bufferManager.Init(device_, nullptr);
  g_textureManager.Init(d3d_, device_, D3DFMT_X8R8G8B8, nullptr);
  g_textureManager.suppressWarnings = 1;
}

void ModelDeviceTest::TearDown() {
  // Runs before the base class's TearDown, because clearing still makes calls on the device.
  ClearManagers();
  DeviceTest::TearDown();
}

void SetSceneStates(IDirect3DDevice8* d) {
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  d->SetRenderState(D3DRS_ALPHAREF, 0x30);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  for (DWORD stage = 0; stage < 2; ++stage) {
    d->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  }
  d->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  D3DMATERIAL8 material{};
  material.Diffuse = {0.95f, 0.95f, 0.95f, 1};
  material.Ambient = {0.75f, 0.75f, 0.75f, 1};
  material.Specular = {1, 1, 1, 1};
  material.Power = 200;
  d->SetMaterial(&material);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {-0.5f, -0.75f, -0.5f};
  light.Diffuse = {0.95f, 0.95f, 0.95f, 0};
  light.Specular = {0.9f, 0.9f, 0.9f, 0};
  // Ambient light also reaches faces turned away from the light: with the material above and the
  // grey 0x19 set below, such a face gets 0.75 x (0.95 + 0.098), about 0.79.
  light.Ambient = {0.95f, 0.95f, 0.95f, 0};
  d->SetLight(0, &light);
  d->LightEnable(0, TRUE);
  const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  d->SetTransform(D3DTS_WORLD, &identity);
  D3DXMATRIX projection = identity;
  // A left-handed perspective whose w is the view depth. The near plane is 0.0500083 / 1.0001667 =
  // 0.05, the far plane about 300, and the vertical field 2 x atan(1 / 2.4750868) = 44 degrees.
  projection._11 = 1.9626106f;
  projection._22 = 2.4750868f;
  projection._33 = 1.0001667f;
  projection._34 = 1;
  projection._43 = -0.0500083f;
  d->SetTransform(D3DTS_PROJECTION, &projection);
  // The pass of the terrain and the models.
  d->SetRenderState(D3DRS_LIGHTING, TRUE);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  d->SetRenderState(D3DRS_AMBIENT, 0xff191919);
  d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  d->SetTexture(1, nullptr);
}

void SetView(IDirect3DDevice8* device, D3DXVECTOR3 eye, D3DXVECTOR3 at) {
  D3DXMATRIX view;
  BuildViewMatrix(&view, eye, at, D3DXVECTOR3(0, 1, 0));
  device->SetTransform(D3DTS_VIEW, &view);
  // Takes the device and no matrices, so the view just set and the projection from SetSceneStates
  // must both be in place.
  ExtractFrustumPlanes(device, g_frustumPlanes);
}

namespace {

std::vector<std::string> TraceLines(const std::string& path, long from) {
  std::ifstream in(path);
  in.seekg(from);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

long FileSize(const std::string& path) {
  std::ifstream in(path, std::ios::ate);
  return in ? static_cast<long>(in.tellg()) : 0;
}

// The line with every pointer argument ("0x..." of 6 digits or more, "(nil)") as '*'.
std::string WithoutPointers(const std::string& line) {
  std::istringstream words(line);
  std::string out, word;
  while (words >> word) {
    // Eight characters are "0x" and six digits: 0x55d0c2a0 becomes '*', while a short number such
    // as 0xff stays readable.
    const bool pointer = word == "(nil)" || (word.rfind("0x", 0) == 0 && word.size() >= 8);
    out += (out.empty() ? "" : " ") + (pointer ? std::string("*") : word);
  }
  return out;
}

}  // namespace

void TracedDeviceTest::SetUp() {
  // Skips ModelDeviceTest::SetUp, so that the managers are bound once, to the traced device. Bound
  // to the first device, they would point at one that ReleaseDevice has already let go.
  DeviceTest::SetUp();
  ReleaseDevice();
  trace_ = d3d8test::TempDir() + "/trace.txt";
  setenv("FENMARROW_TRACE", trace_.c_str(), 1);
  CreateDevice(kSize, kSize, D3DFMT_X8R8G8B8, true);
  unsetenv("FENMARROW_TRACE");
  BindManagers();
}

std::vector<std::string> TracedDeviceTest::Calls(const std::function<void()>& fn) {
  // The size before fn marks where its lines begin. This relies on each call having reached the
  // file by the time fn returns.
  const long from = FileSize(trace_);
  fn();
  std::vector<std::string> lines = TraceLines(trace_, from);
  for (std::string& line : lines)
    if (line.rfind("SetVertexShader", 0) != 0) line = WithoutPointers(line);  // its handles are FVF codes
  return lines;
}

int TracedDeviceTest::Count(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  // Counts lines that start with the prefix, not whole words: "SetRenderState 2" would also count
  // "SetRenderState 27 1".
  for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
  return n;
}

}  // namespace models_test
