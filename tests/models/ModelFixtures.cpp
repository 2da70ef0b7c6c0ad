/*
 * Builds small models and one animation with numbers simple enough to check by hand. Each model
 * fixture hands a MeshBuilder its faces, for skinned ones after the bind pose and weights, then
 * puts the mesh into an EmdFile whose materials and bones are referred to by index. The strip's
 * animation assumes the same two bones as its mesh, so the two must change together.
 */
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
      // The other two axes in cyclic order; for axis 1 they are z and x.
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
    // The cuts lie half way between the columns at x 0, 1 and 2, and each point's weights sum to
    // 1.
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
    // The last gap is only 50 long, yet turns a full 30 degrees; the linear rule alone would give
    // 75 at time 250.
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

}  // namespace models_test
