// Small terrains, grass counts, images and archives for the terrain and grass tests.
//
// EldFile writes "Data/Land.eld" field by field, so tests can also write files that break the
// format; NominalGrid lays points on the nominal grid. TestSceneArchive puts a media archive 453
// of the test's own entries in front of the program's resources for as long as it lives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "Land.h"
#include "LayerTesting.h"

namespace terrain_test {

inline void PutFloat(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  archive_test::Put32(out, bits);
}

struct EldPoint {
  int32_t layer;
  float x, y, z;
};

struct EldFile {
  std::vector<std::string> names;
  float extentX = 0, extentZ = 0;
  int32_t width = 0, height = 0;
  std::vector<EldPoint> points;  // rows outer, columns inner

  EldPoint& At(int c, int r) { return points[static_cast<size_t>(r) * width + c]; }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    archive_test::Put32(out, static_cast<uint32_t>(names.size()));
    for (const std::string& name : names) out.insert(out.end(), name.c_str(), name.c_str() + name.size() + 1);
    PutFloat(out, extentX);
    PutFloat(out, extentZ);
    archive_test::Put32(out, static_cast<uint32_t>(width));
    archive_test::Put32(out, static_cast<uint32_t>(height));
    for (const EldPoint& p : points) {
      archive_test::Put32(out, static_cast<uint32_t>(p.layer));
      PutFloat(out, p.x);
      PutFloat(out, p.y);
      PutFloat(out, p.z);
    }
    return out;
  }
};

// A W x H grid on the nominal places (column c at x = -extentX / 2 + c cellX, row r at
// z = extentZ / 2 - r cellZ), heights from height(c, r) and layers from layer(c, r).
inline EldFile NominalGrid(int width, int height, float extentX, float extentZ,
                           const std::function<float(int c, int r)>& heightAt,
                           const std::function<int(int c, int r)>& layerAt = nullptr, int nameCount = 0) {
  EldFile file;
  for (int i = 1; i <= nameCount; ++i) file.names.push_back("layer" + std::to_string(i) + ".tga");
  file.extentX = extentX;
  file.extentZ = extentZ;
  file.width = width;
  file.height = height;
  const float cellX = extentX / static_cast<float>(width - 1), cellZ = extentZ / static_cast<float>(height - 1);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      file.points.push_back({layerAt ? layerAt(c, r) : 0, -extentX / 2 + static_cast<float>(c) * cellX, heightAt(c, r),
                             extentZ / 2 - static_cast<float>(r) * cellZ});
  return file;
}

// A malloc'ed copy, as the archive extraction hands out (the loaders free it).
inline uint8_t* MallocCopy(const std::vector<uint8_t>& bytes) {
  auto* copy = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  return copy;
}

inline void LoadBytes(Land* land, IDirect3DDevice8* device, const std::vector<uint8_t>& bytes) {
  land->Load(device, "Data/Land.eld", MallocCopy(bytes), static_cast<uint32_t>(bytes.size()));
}

// Little-endian int32 values, as "Data/grass.egr" holds them.
inline std::vector<uint8_t> Int32Bytes(const std::vector<int32_t>& values) {
  std::vector<uint8_t> out;
  for (int32_t v : values) archive_test::Put32(out, static_cast<uint32_t>(v));
  return out;
}

// An uncompressed 32-bit TGA of one colour (0xAARRGGBB).
inline std::vector<uint8_t> SolidTga(int width, int height, uint32_t argb) {
  std::vector<uint8_t> out(18, 0);
  out[2] = 2;
  out[12] = static_cast<uint8_t>(width);
  out[13] = static_cast<uint8_t>(width >> 8);
  out[14] = static_cast<uint8_t>(height);
  out[15] = static_cast<uint8_t>(height >> 8);
  out[16] = 32;
  out[17] = 8;  // alpha bits
  for (int i = 0; i < width * height; ++i) archive_test::Put32(out, argb);
  return out;
}

inline std::vector<uint8_t> ReadSourceFile(const std::string& relative) {
  return archive_test::ReadFile(std::string(FENMARROW_SOURCE_DIR) + "/" + relative);
}

// Archive 453 of the given stored entries, in front of the program's resources while it lives.
class TestSceneArchive {
 public:
  TestSceneArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    archive_test::ArchiveBuilder builder;
    for (const auto& entry : entries) builder.Add(archive_test::StoredEntry(entry.first, entry.second));
    bytes_ = builder.Bytes();
    resource_ = {"MEDIADATA", 0, nullptr, 453, bytes_.data(), bytes_.data() + bytes_.size()};
    table_ = {&resource_, 1};
    platform::SetEmbeddedResourceTableForTesting(&table_);
  }
  ~TestSceneArchive() { platform::SetEmbeddedResourceTableForTesting(nullptr); }
  TestSceneArchive(const TestSceneArchive&) = delete;
  TestSceneArchive& operator=(const TestSceneArchive&) = delete;

 private:
  std::vector<uint8_t> bytes_;
  platform::EmbeddedResource resource_{};
  platform::EmbeddedResourceTable table_{};
};

inline std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The triangles of one list as LitVertex records, read back through a lock.
inline std::vector<LitVertex> ListVertices(IDirect3DVertexBuffer8* buffer, int triangles) {
  std::vector<LitVertex> vertices(static_cast<size_t>(triangles) * 3);
  BYTE* data = nullptr;
  if (triangles == 0 || buffer == nullptr || buffer->Lock(0, 0, &data, D3DLOCK_READONLY) != D3D_OK) return {};
  std::memcpy(vertices.data(), data, vertices.size() * sizeof(LitVertex));
  buffer->Unlock();
  return vertices;
}

}  // namespace terrain_test
