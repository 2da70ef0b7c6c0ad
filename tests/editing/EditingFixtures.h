// The editing tests' fixtures: the scene tests' headless device (traced, with the texture and
// buffer tables bound to it), a camera the picking tests look through, a small bumpy terrain,
// and water-course files written field by field.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <d3dx8math.h>

#include "Land.h"
#include "SkyTestSupport.h"
#include "TerrainFixtures.h"
#include "WaterCourses.h"

namespace editing_test {

using terrain_test::EldFile;
using terrain_test::MallocCopy;
using terrain_test::NominalGrid;

// A camera `height` units above (x, z) looking straight down, +z up on the screen and +x to the
// right, with a 90-degree field of view: the point (x + a, 0, z + b) shows at (a, b) / height
// in normalised device coordinates.
inline void LookDown(IDirect3DDevice8* device, float x, float height, float z) {
  D3DXMATRIX world, view, projection;
  D3DXMatrixIdentity(&world);
  const D3DXVECTOR3 eye(x, height, z), at(x, 0, z), up(0, 0, 1);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 1.0f, 1000.0f);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
}

// Where a point on the ground under the LookDown camera (at the origin) shows, in fractions
// of the viewport from its top-left corner.
inline float MouseX(float x, float height) { return (1 + x / height) / 2; }
inline float MouseY(float z, float height) { return (1 - z / height) / 2; }

// 5 x 5 points, 10 units apart over 40 x 40 units (column c at x = -20 + 10c, row r at
// z = 20 - 10r), flat at 0 but for a bump of 10 at point (2, 2); `named` layers, every point
// on layer 1 (0 without names).
inline EldFile BumpGround(int named = 0) {
  return NominalGrid(
      5, 5, 40, 40, [](int c, int r) { return c == 2 && r == 2 ? 10.0f : 0.0f; },
      [named](int, int) { return named > 0 ? 1 : 0; }, named);
}

inline std::unique_ptr<Land> LandOf(const EldFile& file) {
  auto land = std::make_unique<Land>();
  const std::vector<uint8_t> bytes = file.Bytes();
  EXPECT_TRUE(land->LoadGrid(bytes.data(), bytes.size()));
  return land;
}

// --- Water-course files ----------------------------------------------------------------------

struct CourseSpec {
  std::vector<WaterCoursePoint> points;
  std::string texture = "river.tga";
  float textureLength = 20;
  int32_t closed = 0;
  uint16_t reserved = 0;
};

inline void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void PutFloat(std::vector<uint8_t>& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  PutLe(out, bits, 4);
}

inline std::vector<uint8_t> CourseBytes(const CourseSpec& course) {
  std::vector<uint8_t> out;
  PutLe(out, static_cast<uint32_t>(course.points.size()), 2);
  PutLe(out, course.reserved, 2);
  out.insert(out.end(), course.texture.begin(), course.texture.end());
  out.push_back(0);
  PutFloat(out, course.textureLength);
  PutLe(out, static_cast<uint32_t>(course.closed), 4);
  for (const WaterCoursePoint& p : course.points) {
    PutFloat(out, p.x);
    PutFloat(out, p.y);
    PutFloat(out, p.z);
    PutFloat(out, p.halfWidth);
  }
  return out;
}

inline std::vector<uint8_t> CourseFileBytes(const std::vector<CourseSpec>& courses) {
  std::vector<uint8_t> out;
  PutLe(out, static_cast<uint32_t>(courses.size()), 4);
  for (const CourseSpec& course : courses) {
    const std::vector<uint8_t> bytes = CourseBytes(course);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

// n points along +x, 10 units apart, at height 1, half-width 2 + index.
inline std::vector<WaterCoursePoint> StraightPoints(int n) {
  std::vector<WaterCoursePoint> points;
  for (int i = 0; i < n; ++i) points.push_back({10.0f * static_cast<float>(i), 1, 0, 2.0f + static_cast<float>(i)});
  return points;
}

inline bool LoadCourses(WaterCourses* courses, const std::vector<uint8_t>& bytes) {
  return courses->Load(nullptr, "courses.ewc", MallocCopy(bytes), static_cast<uint32_t>(bytes.size()));
}

// The headless device of the scene tests, with the terrain's buffers and the water-course
// shader given back before the device goes, and the tables unbound after it.
class EditingDeviceTest : public sky_test::SceneDeviceTest {
 protected:
  void TearDown() override {
    if (land_ != nullptr) land_->InvalidateDeviceObjects();
    if (g_waterCourseShader != 0 && device_ != nullptr) device_->DeleteVertexShader(g_waterCourseShader);
    g_waterCourseShader = 0;
    sky_test::SceneDeviceTest::TearDown();
    // The tests without a device that follow must not reach this one's remains.
    g_bufferManager.device = nullptr;
    g_textureManager.device = nullptr;
  }

  std::unique_ptr<Land> land_;
};

}  // namespace editing_test
