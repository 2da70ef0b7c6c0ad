// The terrain and grass tests that need the layer's headless device: the Direct3D tests' own
// fixture, with the terrain's and the grass's device objects released before its leak check.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "Grass.h"
#include "SceneApp.h"
#include "TerrainFixtures.h"
#include "TextureManager.h"

namespace terrain_test {

class TerrainDeviceTest : public d3d8test::DeviceTest {
 protected:
  void SetUp() override {
    IDirect3D8* probe = Direct3DCreate8(D3D_SDK_VERSION);
    if (probe == nullptr) GTEST_SKIP() << "no Direct3D object in this build";
    probe->Release();
    DeviceTest::SetUp();
    g_textureManager.suppressWarnings = 1;
    g_textureManager.Init(d3d_, device_, D3DFMT_X8R8G8B8, nullptr);
  }

  void TearDown() override {
    ReleaseSceneObjects();
    g_textureManager.device = nullptr;
    DeviceTest::TearDown();
  }

  // What the terrain, the grass and the texture table hold of the device.
  void ReleaseSceneObjects() {
    land_->InvalidateDeviceObjects();
    g_app.land.InvalidateDeviceObjects();
    for (GrassCell& cell : g_grassCells)
      if (cell.buffer != nullptr) cell.buffer->Release();
    g_grassCells.clear();
    g_grassPoints.clear();
    if (g_grassShader != 0 && device_ != nullptr) device_->DeleteVertexShader(g_grassShader);
    g_grassShader = 0;
    g_textureManager.ReleaseAll();
  }

  // Makes the device again with every call traced into a file of its own (what was made on the
  // old one goes with it); TraceSince(n) gives the lines after the first n.
  void TraceDevice(UINT width = kSize, UINT height = kSize) {
    tracePath_ = d3d8test::TempDir() + "/trace.txt";
    ReleaseSceneObjects();
    ReleaseDevice();
    setenv("FENMARROW_TRACE", tracePath_.c_str(), 1);
    CreateDevice(width, height, D3DFMT_X8R8G8B8, true);
    unsetenv("FENMARROW_TRACE");
    g_textureManager.Init(d3d_, device_, D3DFMT_X8R8G8B8, nullptr);
  }
  size_t TraceLength() const { return ReadLines(tracePath_).size(); }
  std::vector<std::string> TraceSince(size_t start) const {
    std::vector<std::string> lines = ReadLines(tracePath_);
    return std::vector<std::string>(lines.begin() + static_cast<long>(std::min(start, lines.size())), lines.end());
  }

  std::unique_ptr<Land> land_ = std::make_unique<Land>();
  std::string tracePath_;
};

}  // namespace terrain_test
