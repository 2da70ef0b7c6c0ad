#include "ModelFixtures.h"

#include <cmath>

#include "MeshBuilder.h"

namespace models_test {

using namespace modelwriter;

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

Material Textured(const char* name) {
  Material m;
  m.texture0 = name;
  return m;
}

}  // namespace

EmdFile CubeFixture() {
  EmdFile file;
  file.materials = {Textured("wood.jpg"), Textured("glass.tga")};
  MeshBuilder builder("cube");
  const Vec3 c{0, 1, 0};
  for (int axis = 0; axis < 3; ++axis)
    for (int side = -1; side <= 1; side += 2) {
      Vec3 n{};
      (&n.x)[axis] = float(side);
      const int s = (axis + 1) % 3, t = (axis + 2) % 3;
      Corner q[4];
      const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int i = 0; i < 4; ++i) {
        Vec3 p = n;
        (&p.x)[s] = signs[i][0];
        (&p.x)[t] = signs[i][1];
        q[i] = {c + p, n, {signs[i][0] * 0.5f + 0.5f, signs[i][1] * 0.5f + 0.5f}};
      }
      builder.AddQuad(axis == 1 ? 1 : 0, q[0], q[1], q[2], q[3]);
    }
  file.meshes.push_back(builder.mesh());
  return file;
}

EmdFile StripFixture() {
  EmdFile file;
  file.materials = {Textured("strip.jpg")};
  file.bones = {{"root", 0}, {"tip", 0}};
  MeshBuilder builder("strip");
  builder.SetBindPose({Matrix{}, Translation({1, 0, 0})});
  builder.SetSkinFunction([](Vec3 p) -> std::vector<SkinWeight> {
    if (p.x < 0.5f) return {{0, 1}};
    if (p.x < 1.5f) return {{0, 0.5f}, {1, 0.5f}};
    return {{1, 1}};
  });
  const Vec3 n{0, 0, -1};
  for (int square = 0; square < 2; ++square) {
    const float x0 = float(square), x1 = float(square + 1);
    builder.AddQuad(0, {{x0, 0, 0}, n, {x0 / 2, 1}}, {{x1, 0, 0}, n, {x1 / 2, 1}}, {{x1, 1, 0}, n, {x1 / 2, 0}},
                    {{x0, 1, 0}, n, {x0 / 2, 0}});
  }
  file.meshes.push_back(builder.mesh());
  return file;
}

EsaFile StripAnimation() {
  return SampleAnimation(250, 100, 2, [](int32_t time, size_t bone) {
    if (bone == 0) return Matrix{};
    const float angle = (time == 250 ? 90.0f : 30.0f * float(time) / 100.0f) * kDegrees;
    return Multiply(RotationAxis({0, 0, 1}, angle), Translation({1, 0, 0}));
  });
}

EmdFile OneBoneFixture() {
  EmdFile file;
  file.bones = {{"bone", 0}};
  MeshBuilder builder("triangle");
  builder.SetBindPose({Matrix{}});
  builder.SetSkin({{0, 1}});
  const Vec3 n = Normalize({1, 1, 1});
  builder.AddTriangle(-1, {{1, 0, 0}, n, {}}, {{0, 1, 0}, n, {}}, {{0, 0, 1}, n, {}});
  file.meshes.push_back(builder.mesh());
  return file;
}

std::vector<EvdPoint> StraightSegment(Vec3 a, Vec3 b, float speed) {
  std::vector<EvdPoint> points;
  for (int i = 0; i < 4; ++i) points.push_back({Lerp(a, b, float(i) / 3), false, {}, speed, 0});
  return points;
}

EvdFile CurvedTracks() {
  EvdFile file;
  EvdTrack camera;
  const Vec3 p[10] = {{0, 0, 0},   {4, 0.5f, 3},  {7, 1.5f, 6},  {10, 2, 5},  {13, 2.5f, 4},
                      {16, 5, 0},  {18, 6, -4},   {20, 7, -8},   {24, 4, -1}, {25, 3, 2}};
  for (const Vec3& point : p) camera.points.push_back({point, false, {}, 0, 0});
  camera.points[0].speed = 1.0f;
  camera.points[3].speed = 2.5f;
  camera.points[3].pause = 1.5f;
  camera.points[6].speed = 0.5f;
  camera.points[6].hasTarget = true;
  camera.points[6].target = {30, 10, 10};
  camera.points[9].speed = 1.5f;
  EvdTrack loop;
  loop.closed = loop.objectTrack = true;
  const float k = 10 * 0.5523f;  // handles that make a near-circle of four segments
  const Vec3 c{0, 5, 0};
  const Vec3 knots[4] = {{10, 0, 0}, {0, 0, 10}, {-10, 0, 0}, {0, 0, -10}};
  const Vec3 tangents[4] = {{0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}};
  for (int s = 0; s < 4; ++s) {
    const Vec3 a = c + knots[s], b = c + knots[(s + 1) % 4];
    loop.points.push_back({a, false, {}, 2, 0});
    loop.points.push_back({a + k * tangents[s], false, {}, 2, 0});
    loop.points.push_back({b - k * tangents[(s + 1) % 4], false, {}, 2, 0});
  }
  loop.points.push_back(loop.points[0]);
  file.tracks = {camera, loop};
  return file;
}

}  // namespace models_test
