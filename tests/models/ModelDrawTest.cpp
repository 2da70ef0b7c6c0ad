// Placement (rotation orders, scale to size, world matrix) and drawing through the layer: the
// call sequence of the two passes from the device's trace, culling against the frustum, and
// the axes gizmo.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>

#include "BufferManager.h"
#include "MathUtils.h"
#include "ModelFixtures.h"
#include "ModelTestSupport.h"

namespace models_test {
namespace {

// Degrees to radians, pi / 180: the model's rotation calls take degrees, D3DX takes radians.
constexpr float kRadians = 0.017453292f;

// Treats p as the row vector (x, y, z, 1), so the matrix's translation row counts too, and divides
// the result by w.
D3DXVECTOR3 Apply(const D3DXMATRIX& m, D3DXVECTOR3 p) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &p, &m);
  return out;
}

class ModelPlacementTest : public ModelDeviceTest {};

TEST_F(ModelPlacementTest, RotationOrdersComposeTheTransposedAxisTurns) {
  // Each of the model's axis turns is the D3DX turn by the negated angle.
  D3DXMATRIX x, y, z;
  D3DXMatrixRotationX(&x, -30 * kRadians);
  D3DXMatrixRotationY(&y, -50 * kRadians);
  D3DXMatrixRotationZ(&z, -70 * kRadians);
  // The index is the rotationOrder value. D3DX multiplies row vectors from the left, so the
  // leftmost factor turns first: order 0 is x, then y, then z.
  const D3DXMATRIX orders[6] = {x * y * z, x * z * y, y * x * z, y * z * x, z * x * y, z * y * x};
  for (BYTE order = 0; order < 6; ++order) {
    SCOPED_TRACE(int(order));
    Model model;
    model.rotationOrder = order;
    model.SetRotationAngles(30, 50, 70);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(model.rotation.m[r][c], orders[order].m[r][c], 1e-6);
  }
  // With only the x turn set, the order makes no difference. In D3DX terms the turn is by -90
  // degrees, whose second row is (0, cos, sin) = (0, 0, -1), so up ends on -z.
  Model model;
  model.SetRotationAngles(90, 0, 0);
  const D3DXVECTOR3 up = Apply(model.rotation, D3DXVECTOR3(0, 1, 0));
  EXPECT_NEAR(up.y, 0, 1e-6);
  EXPECT_NEAR(up.z, -1, 1e-6);
  // _33 is 0 after the 90 degree x turn. Had order 6 applied the 45 degrees about y, it would be
  // cos 45, about 0.707, so 0 shows that the old matrix is still there.
  model.rotationOrder = 6;
  model.SetRotationAngles(0, 45, 0);
  EXPECT_NEAR(model.rotation._33, 0, 1e-6) << "an unknown order keeps the last rotation";
  model.SetRotationMatrix(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1));
  EXPECT_EQ(model.rotation._41, 0.0f);
  EXPECT_EQ(model.rotation._43, 0.0f);
}

TEST_F(ModelPlacementTest, ScaleToSizeAndTheWorldMatrixCentreTheBox) {
  modelwriter::EmdFile file = CubeFixture();
  for (modelwriter::Point& p : file.meshes[0].points) p.position.y *= 4.5f;  // 9 high
  Model model;
  ASSERT_EQ(LoadEmd(model, modelwriter::WriteEmd(file)), 0);
  // The box is 2 by 9 by 2, so a height of 45 gives 45 / 9 = 5 on all three axes: half extents of
  // 22.5 in y and 5 in x.
  EXPECT_EQ(model.ScaleToSizeY(45), 5.0f);
  EXPECT_EQ(model.scale.x, 5.0f);
  EXPECT_EQ(model.scale.z, 5.0f);
  EXPECT_EQ(model.halfExtents.y, 22.5f);
  EXPECT_EQ(model.negHalfExtents.x, -5.0f);
  EXPECT_FLOAT_EQ(model.sizeRatio, 5.0f);
  model.SetPosition(10, 20, 30);
  model.SetRotationAngles(0, 90, 0);
  const D3DXVECTOR3 centre = Apply(model.world, D3DXVECTOR3(0, 4.5f, 0));
  EXPECT_NEAR(centre.x, 10, 1e-4);
  EXPECT_NEAR(centre.y, 20, 1e-4);
  EXPECT_NEAR(centre.z, 30, 1e-4);
  // From the centre this point is (1, 4.5, 0), scaled to (5, 22.5, 0). Its height is 20 + 22.5 =
  // 42.5, and its horizontal distance stays 5 whichever way the y turn goes.
  const D3DXVECTOR3 top = Apply(model.world, D3DXVECTOR3(1, 9, 0));
  EXPECT_NEAR(top.y, 42.5f, 1e-4);
  EXPECT_NEAR(std::hypot(top.x - 10, top.z - 30), 5, 1e-4);

  // Nothing to measure: scale 1, and every number stays finite.
  Model empty;
  EXPECT_EQ(empty.ScaleToSizeY(45), 1.0f);
  EXPECT_EQ(empty.sizeRatio, 1.0f);
  EXPECT_TRUE(std::isfinite(empty.world._11));
  EXPECT_EQ(empty.ComputeBoundingBoxes(), E_FAIL);
}

// ---- Drawing ------------------------------------------------------------------------------

std::string Line(const char* format, int a, unsigned b) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}
std::string RenderState(D3DRENDERSTATETYPE s, DWORD v) { return Line("SetRenderState %d %u", int(s), v); }
std::string StageState(D3DTEXTURESTAGESTATETYPE s, DWORD v) {
  return "SetTextureStageState 0 " + Line("%d %u", int(s), v);
}
std::string Draw(int start, unsigned vertices, unsigned faces) {
  return "DrawIndexedPrimitive 4 " + Line("%d %u", start, vertices) + " 0 " + std::to_string(faces);
}

class ModelDrawTest : public TracedDeviceTest {};

TEST_F(ModelDrawTest, OpaquePassThenAlphaPassWithItsStatesRestored) {
  Model model;
  ASSERT_EQ(LoadEmd(model, modelwriter::WriteEmd(CubeFixture())), 0);
  model.alphaRef = 50;
  // Material 1 is used only by the alpha group, so mirror addressing must show up in pass 1 alone.
  model.materials[1].wrapV = 0;
  // The whole trace is compared, so an extra, missing or reordered call fails. 0x252 is the vertex
  // format with position, normal, diffuse and two UV sets, 44 bytes; the tangent, which has no
  // flag there, brings the stride to 56. Both draws span all 24 vertices of the mesh and differ in
  // their index buffer and face count.
  const std::vector<std::string> expected = {
      "GetTransform 256", "SetTransform 256",
      // Pass 0: the opaque sides.
      "SetVertexShader 0x252", "SetStreamSource 0 * 56", "SetTexture 0 *",
      StageState(D3DTSS_ADDRESSU, D3DTADDRESS_WRAP), StageState(D3DTSS_ADDRESSV, D3DTADDRESS_WRAP), "SetIndices * 0",
      Draw(0, 24, 8),
      // Pass 1: the alpha top and bottom, blended and alpha-tested.
      StageState(D3DTSS_ALPHAOP, D3DTOP_MODULATE), StageState(D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
      StageState(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE), RenderState(D3DRS_ALPHABLENDENABLE, TRUE),
      RenderState(D3DRS_ALPHATESTENABLE, TRUE), RenderState(D3DRS_ALPHAREF, 50),
      RenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), RenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
      "SetVertexShader 0x252", "SetStreamSource 0 * 56", "SetTexture 0 *",
      StageState(D3DTSS_ADDRESSU, D3DTADDRESS_WRAP), StageState(D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR), "SetIndices * 0",
      Draw(0, 24, 4), RenderState(D3DRS_ALPHATESTENABLE, FALSE), RenderState(D3DRS_ALPHABLENDENABLE, FALSE),
      RenderState(D3DRS_DESTBLEND, D3DBLEND_ONE),
      // Afterwards: wrap addressing and the caller's world transform.
      StageState(D3DTSS_ADDRESSU, D3DTADDRESS_WRAP), StageState(D3DTSS_ADDRESSV, D3DTADDRESS_WRAP), "SetTransform 256"};
  EXPECT_EQ(Calls([&] { model.Render(device_); }), expected);

  // Blending everything: the opaque pass blends too, and the stage is left alone.
  model.alphaBlendAll = 1;
  // Entry 2 follows the two transform calls, so blending starts before anything of the opaque
  // pass. 4 is D3DTSS_ALPHAOP, and blending goes off twice where the trace above has it once.
  const std::vector<std::string> all = Calls([&] { model.Render(device_); });
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(all[2], RenderState(D3DRS_ALPHABLENDENABLE, TRUE));
  EXPECT_EQ(Count(all, "SetTextureStageState 0 4 "), 0);
  EXPECT_EQ(Count(all, RenderState(D3DRS_ALPHABLENDENABLE, FALSE)), 2);
}

TEST_F(ModelDrawTest, MaterialsAreBoundOnlyWhenTheyChange) {
  modelwriter::EmdFile file = CubeFixture();
  file.meshes.push_back(file.meshes[0]);  // the same two groups again in a second mesh
  file.meshes[1].groups.pop_back();       // ... only the opaque one
  Model model;
  ASSERT_EQ(LoadEmd(model, modelwriter::WriteEmd(file)), 0);
  const std::vector<std::string> calls = Calls([&] { model.Render(device_); });
  EXPECT_EQ(Count(calls, "DrawIndexedPrimitive"), 3);
  EXPECT_EQ(Count(calls, "SetTexture 0"), 2) << "material 0 once for both meshes, then material 1";
  model.texturing = 0;
  // The space after SetTexture keeps the SetTextureStageState calls out of the count.
  EXPECT_EQ(Count(Calls([&] { model.Render(device_); }), "SetTexture "), 0);
}

TEST_F(ModelDrawTest, MeshesOutsideTheFrustumAreSkipped) {
  Model model;
  ASSERT_EQ(LoadEmd(model, modelwriter::WriteEmd(CubeFixture())), 0);
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(0, 1, -10), at(0, 1, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // At the cube's depth of 10 the view reaches 10 * tan(0.4), about 4.2, to each side. At x = -4.5
  // the cube spans -5.5 to -3.5 and crosses the left plane; at -40 it is wholly outside. Two draws
  // mean that both groups were kept.
  D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 1.0f, 1.0f, 100.0f);
  device_->SetTransform(D3DTS_VIEW, &view);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  ExtractFrustumPlanes(device_, g_frustumPlanes);
  const struct {
    const char* name;
    D3DXVECTOR3 position;
    int draws;
  } cases[] = {
      {"in front", {0, 1, 0}, 2},
      {"behind the eye", {0, 1, -30}, 0},
      {"beyond the far plane", {0, 1, 200}, 0},
      {"far to the left", {-40, 1, 0}, 0},
      {"across the left plane", {-4.5f, 1, 0}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model.SetPosition(c.position.x, c.position.y, c.position.z);
    EXPECT_EQ(Count(Calls([&] { model.Render(device_); }), "DrawIndexedPrimitive"), c.draws);
  }
  model.SetPosition(0, 1, -30);
  model.frustumCulling = 0;
  EXPECT_EQ(Count(Calls([&] { model.Render(device_); }), "DrawIndexedPrimitive"), 2) << "culling off";
  model.frustumCulling = 1;
  model.boxCulling = 0;
  EXPECT_EQ(Count(Calls([&] { model.Render(device_); }), "DrawIndexedPrimitive"), 2) << "no corners: no culling";
  // Eight corners of three floats. They are computed after SetPosition because they describe the
  // mesh where it now stands.
  float corners[24];
  model.ComputeMeshWorldCorners(corners);
  model.cornerArray = corners;
  EXPECT_EQ(Count(Calls([&] { model.Render(device_); }), "DrawIndexedPrimitive"), 0) << "the caller's corners";
  // The planes are global and outlast this test; left as they are, they could cull the models of
  // later tests.
  std::fill(g_frustumPlanes, g_frustumPlanes + 6, D3DXPLANE(0, 0, 0, 0));
}

TEST_F(ModelDrawTest, AxesGizmoWithTheHighlightedAxis) {
  Model model;
  ASSERT_EQ(LoadEmd(model, modelwriter::WriteEmd(CubeFixture())), 0);
  model.SetPosition(3, 4, 5);
  model.showAxes = 1;
  model.highlightedAxis = 3;
  // Fog is on beforehand so that the final TRUE shows the value read by GetRenderState 28 being
  // put back.
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  const std::vector<std::string> calls = Calls([&] { model.Render(device_); });
  // The gizmo comes after the model's own calls, so it is the last 11 entries. Primitive type 2 is
  // a line list: three axes from vertex 0, then the highlighted one from vertex 8.
  const std::vector<std::string> gizmo(calls.end() - 11, calls.end());
  const std::vector<std::string> expected = {
      RenderState(D3DRS_LIGHTING, FALSE), RenderState(D3DRS_ZENABLE, D3DZB_FALSE), "GetRenderState 28",
      RenderState(D3DRS_FOGENABLE, FALSE), "SetTexture 0 *", "SetVertexShader 0x152", "SetStreamSource 0 * 36",
      "DrawPrimitive 2 0 3", "DrawPrimitive 2 8 1", RenderState(D3DRS_FOGENABLE, TRUE),
      RenderState(D3DRS_ZENABLE, D3DZB_TRUE)};
  EXPECT_EQ(gizmo, expected);
  // The buffer holds world positions: an axis ends at the model's position (3, 4, 5) plus the
  // length along that axis. The pointer is valid only until the unlock.
  const auto* v = static_cast<const LitVertex*>(g_bufferManager.LockVertexBuffer(model.axesBuffer));
  ASSERT_NE(v, nullptr);
  const float length = std::sqrt(12.0f) / 4;  // the box's diagonal over 4, unscaled
  EXPECT_FLOAT_EQ(v[8].z, 5 + length) << "the z axis, highlighted";
  EXPECT_EQ(v[8].colour, 0xFFFF00FFu);
  EXPECT_EQ(v[2].colour, 0xFFFFFF00u);
  EXPECT_FLOAT_EQ(v[0].x, 3 + length);
  g_bufferManager.UnlockVertexBuffer(model.axesBuffer);
}

TEST_F(ModelDrawTest, AModelNeverLoadedSetsItsStatesAndDrawsNothing) {
  Model marker;
  marker.showAxes = 1;
  const std::vector<std::string> calls = Calls([&] { marker.Render(device_); });
  // "Draw" covers both DrawPrimitive and DrawIndexedPrimitive.
  EXPECT_EQ(Count(calls, "Draw"), 0);
  EXPECT_EQ(calls.front(), "GetTransform 256");
  EXPECT_EQ(calls.back(), "SetTransform 256") << "no gizmo without its buffer";
  EXPECT_EQ(Count(calls, RenderState(D3DRS_DESTBLEND, D3DBLEND_ONE)), 1);
}

}  // namespace
}  // namespace models_test
