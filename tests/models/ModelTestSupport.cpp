#include "ModelTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "BufferManager.h"
#include "TextureManager.h"

namespace models_test {

uint8_t* MallocCopy(const std::vector<uint8_t>& bytes) {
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
  ClearManagers();
  DeviceTest::TearDown();
}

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

}  // namespace models_test
