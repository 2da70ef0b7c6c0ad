// Helpers of the model tests: managers bound to the layer's headless device (and cleared after
// each test), loaders fed the way the archive feeds them, and buffer read-back.
#pragma once

#include <cstdint>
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

// Every line a device wrote to its trace file from `from` (a byte offset) on.
std::vector<std::string> TraceLines(const std::string& path, long from);
long FileSize(const std::string& path);

}  // namespace models_test
