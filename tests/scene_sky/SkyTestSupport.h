// Helpers of the sky, sun and cross-fade suites: small images made in memory, a scene archive
// 453 of stored entries installed as the program's resource, and a headless device with the
// process-wide texture and buffer tables bound to it and its calls traced.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "BufferManager.h"
#include "DeviceFixture.h"
#include "LayerTesting.h"
#include "TextureManager.h"
#include "VertexTypes.h"

namespace sky_test {

inline void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// A 24-bit bottom-up BMP whose pixel (x, y), row 0 at the top, is rgb(x, y) as 0xRRGGBB.
inline std::vector<uint8_t> Bmp(int width, int height, const std::function<uint32_t(int, int)>& rgb) {
  const int rowBytes = (width * 3 + 3) & ~3;
  std::vector<uint8_t> file(static_cast<size_t>(54 + rowBytes * height), 0);
  auto put32 = [&](int at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[static_cast<size_t>(at + i)] = static_cast<uint8_t>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  file[26] = 1;
  file[28] = 24;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = rgb(x, y);
      uint8_t* p = &file[static_cast<size_t>(54 + (height - 1 - y) * rowBytes + x * 3)];
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
    }
  }
  return file;
}

// An uncompressed 32-bit top-down TGA whose pixel (x, y) is argb(x, y) as 0xAARRGGBB.
inline std::vector<uint8_t> Tga(int width, int height, const std::function<uint32_t(int, int)>& argb) {
  std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutLe16(file, static_cast<uint32_t>(width));
  PutLe16(file, static_cast<uint32_t>(height));
  file.push_back(32);
  file.push_back(0x28);  // top-left origin, 8 alpha bits
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = argb(x, y);
      for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(c >> (8 * i)));
    }
  }
  return file;
}

// Archive 453 of stored entries as the program's only resource, while the object lives.
class SceneArchive {
 public:
  SceneArchive& Add(const std::string& name, const std::vector<uint8_t>& content) {
    builder_.Add(archive_test::StoredEntry(name, content));
    return *this;
  }
  void Install() {
    bytes_ = builder_.Bytes();
    entry_ = {"MEDIADATA", 0, nullptr, 453, bytes_.data(), bytes_.data() + bytes_.size()};
    table_ = {&entry_, 1};
    platform::SetEmbeddedResourceTableForTesting(&table_);
  }
  ~SceneArchive() { platform::SetEmbeddedResourceTableForTesting(nullptr); }

 private:
  archive_test::ArchiveBuilder builder_;
  std::vector<uint8_t> bytes_;
  platform::EmbeddedResource entry_{};
  platform::EmbeddedResourceTable table_{};
};

// The four vertices of a sprite quad as made: z 0.99, rhw 0.5, white, texture corners
// (0, 1), (0, 0), (1, 1), (1, 0).
inline void ExpectFreshQuad(const ScreenVertex* v) {
  const float us[4] = {0, 0, 1, 1}, vs[4] = {1, 0, 1, 0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    EXPECT_EQ(v[i].z, 0.99f);
    EXPECT_EQ(v[i].rhw, 0.5f);
    EXPECT_EQ(v[i].colour, 0xffffffffu);
    EXPECT_EQ(v[i].u, us[i]);
    EXPECT_EQ(v[i].v, vs[i]);
  }
}

inline int KeepBox(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }
inline HCURSOR KeepCursor(HCURSOR) { return nullptr; }

// The headless device with g_textureManager and g_bufferManager bound to it and every device
// call written to a trace file; both tables are emptied again at the end.
class SceneDeviceTest : public d3d8test::DeviceTest {
 protected:
  void SetUp() override {
    IDirect3D8* probe = Direct3DCreate8(D3D_SDK_VERSION);
    if (probe == nullptr) GTEST_SKIP() << "no Direct3D object in this build";
    probe->Release();
    tracePath_ = d3d8test::TempDir() + "/trace.txt";
    setenv("FENMARROW_TRACE", tracePath_.c_str(), 1);
    DeviceTest::SetUp();
    unsetenv("FENMARROW_TRACE");
    BindManagers();
  }

  void TearDown() override {
    EmptyManagers();
    DeviceTest::TearDown();
  }

  // A device of another size or with device loss after `loseAtFrame` presents (0: never).
  void RecreateDevice(UINT width, UINT height, UINT loseAtFrame = 0) {
    EmptyManagers();
    ReleaseDevice();
    if (loseAtFrame != 0) setenv("FENMARROW_LOSE_DEVICE", std::to_string(loseAtFrame).c_str(), 1);
    setenv("FENMARROW_TRACE", tracePath_.c_str(), 1);
    CreateDevice(width, height, D3DFMT_X8R8G8B8, true);
    unsetenv("FENMARROW_TRACE");
    unsetenv("FENMARROW_LOSE_DEVICE");
    BindManagers();
  }

  // Where the trace stands now; TraceSince(mark) gives the lines written after it.
  size_t TraceMark() { return ReadTrace().size(); }
  std::vector<std::string> TraceSince(size_t mark) {
    std::vector<std::string> lines = ReadTrace();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(mark < lines.size() ? mark : lines.size()));
    return lines;
  }
  // The lines of `lines` that start with `prefix`.
  static std::vector<std::string> Only(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
      if (line.rfind(prefix, 0) == 0) kept.push_back(line);
    return kept;
  }
  // "SetTexture 0 <pointer>" as the trace writes it.
  static std::string SetTextureLine(const void* texture) {
    char line[64];
    std::snprintf(line, sizeof line, "SetTexture 0 %p", texture);
    return line;
  }

 private:
  void BindManagers() {
    g_textureManager.Init(d3d_, device_, D3DFMT_X8R8G8B8, nullptr);
    g_textureManager.services.messageBox = &KeepBox;
    g_textureManager.services.setCursor = &KeepCursor;
    g_bufferManager.Init(device_, nullptr);
  }

  void EmptyManagers() {
    if (device_ != nullptr) {
      for (DWORD stage = 0; stage < 8; ++stage) device_->SetTexture(stage, nullptr);
      device_->SetStreamSource(0, nullptr, 0);
    }
    g_textureManager.ReleaseAll();
    g_textureManager.count = 0;
    for (TextureEntry& entry : g_textureManager.entries) entry = TextureEntry{};
    for (int i = 0; i < g_bufferManager.vbCount; ++i) {
      if (g_bufferManager.vertexBuffers[i].buffer != nullptr) g_bufferManager.vertexBuffers[i].buffer->Release();
      g_bufferManager.vertexBuffers[i] = VertexBufferEntry{};
    }
    g_bufferManager.vbCount = 0;
  }

  std::vector<std::string> ReadTrace() {
    std::ifstream in(tracePath_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::string tracePath_;
};

}  // namespace sky_test
