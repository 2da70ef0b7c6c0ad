// Helpers of the model tests: managers bound to the layer's headless device (and cleared after
// each test), loaders fed the way the archive feeds them, and buffer read-back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "Model.h"

namespace models_test {

// A malloc'ed copy of bytes, as ArchiveExtractFile hands entries out; the loader frees it.
uint8_t* MallocCopy(const std::vector<uint8_t>& bytes);
HRESULT LoadEmd(Model& model, const std::vector<uint8_t>& bytes);
HRESULT LoadEsa(Model& model, const std::vector<uint8_t>& bytes);

std::vector<ModelVertex> ReadVertices(BufferId id);
std::vector<WORD> ReadIndices(BufferId id);

// Releases every buffer and texture of the process-wide tables and unbinds them from the
// device, so that the next test starts with empty tables.
void ClearManagers();

// The layer's headless device (width x height) with g_bufferManager and g_textureManager
// bound to it.
class ModelDeviceTest : public d3d8test::DeviceTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void BindManagers();
};

// The fixed states, light, material and projection the scene sets after creating its device,
// then those of its pass that draws the terrain and the models: models lit as in the scene.
void SetSceneStates(IDirect3DDevice8* device);
// A view from eye towards at (y up).
void SetView(IDirect3DDevice8* device, D3DXVECTOR3 eye, D3DXVECTOR3 at);

// The same device with every call written to a trace file.
class TracedDeviceTest : public ModelDeviceTest {
 protected:
  void SetUp() override;
  // The device calls fn makes, one a line ("SetRenderState 27 1"), pointers as '*'.
  std::vector<std::string> Calls(const std::function<void()>& fn);
  static int Count(const std::vector<std::string>& lines, const std::string& prefix);

  std::string trace_;
};

}  // namespace models_test
