// A vs.1.1 program against the fixed-function result of the same transform and colours.
#include <d3dx8shader.h>

#include <cstring>

#include "DeviceFixture.h"

namespace d3d8test {
namespace {

using VertexShaderTest = DeviceTest;

// 16 bytes without gaps. The field order has to match both the FVF code and the shader
// declaration, which read the same vertices.
struct ColoredVertex {  // D3DFVF_XYZ | D3DFVF_DIFFUSE
  float x, y, z;
  D3DCOLOR diffuse;
};

// m4x4 computes each output component as a dot product with one constant register. The matrices
// here are made for row vectors, so their columns have to become the registers.
D3DMATRIX Transposed(const D3DMATRIX& m) {
  D3DMATRIX t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t.m[i][j] = m.m[j][i];
  return t;
}

TEST_F(VertexShaderTest, Vs11ProgramMatchesFixedFunction) {
  // A perspective projection of a tilted, coloured quad.
  const D3DMATRIX world = {{{1, 0, 0, 0, 0, 0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 3, 1}}};
  const D3DMATRIX projection = {{{1.5f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 1.01f, 1, 0, 0, -0.101f, 0}}};
  const ColoredVertex quad[4] = {{-1, 1, 0, 0xFFFF0000}, {1, 1, 0, 0xFF00FF00}, {-1, -1, 0, 0xFF0000FF}, {1, -1, 0, 0xFFFFFFFF}};
  device_->SetTransform(D3DTS_WORLD, &world);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  // With lighting on, the fixed pipeline would not simply pass the vertex colours through.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetTexture(0, nullptr);

  Clear(0xFF000000);
  device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device_->BeginScene();
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColoredVertex)), D3D_OK);
  device_->EndScene();
  Rgba fixed[5];
  const int points[5][2] = {{32, 32}, {20, 26}, {44, 38}, {32, 24}, {32, 40}};
  // The first image is read here because the next Clear wipes it.
  for (int i = 0; i < 5; ++i) fixed[i] = Pixel(points[i][0], points[i][1]);

  // Position comes in v0 and colour in v5, as the declaration below says. The length passed leaves
  // out the closing zero of the string.
  const char source[] = "vs.1.1\nm4x4 oPos, v0, c4\nmov oD0, v5\n";
  ID3DXBuffer* code = nullptr;
  ASSERT_EQ(D3DXAssembleShader(source, sizeof source - 1, 0, nullptr, &code, nullptr), D3D_OK);
  const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_D3DCOLOR),
                               D3DVSD_END()};
  DWORD shader = 0;
  ASSERT_EQ(device_->CreateVertexShader(declaration, static_cast<const DWORD*>(code->GetBufferPointer()), &shader, 0),
            D3D_OK);
  code->Release();
  D3DMATRIX wvp = {};
  // Row vectors meet the world matrix first, then the projection. The view transform is never set
  // in this test, so it has no part in the product.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) wvp.m[i][j] += world.m[i][k] * projection.m[k][j];
  const D3DMATRIX constants = Transposed(wvp);
  // Four registers from c4 on, the ones m4x4 reads.
  device_->SetVertexShaderConstant(4, &constants, 4);
  ASSERT_EQ(device_->SetVertexShader(shader), D3D_OK);
  Clear(0xFF000000);
  device_->BeginScene();
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColoredVertex)), D3D_OK);
  device_->EndScene();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(testing::Message() << "pixel " << points[i][0] << ", " << points[i][1]);
    // Without this, two images that both missed the point would match as black on black.
    EXPECT_NE(fixed[i].r + fixed[i].g + fixed[i].b, 0);  // the quad covers the point
    EXPECT_PIXEL_NEAR(Pixel(points[i][0], points[i][1]), fixed[i].r, fixed[i].g, fixed[i].b, 2);
  }
  // Another shader is selected first, so the program is not in use when it is deleted.
  device_->SetVertexShader(D3DFVF_XYZ);
  EXPECT_EQ(device_->DeleteVertexShader(shader), D3D_OK);
}

TEST_F(VertexShaderTest, MalformedProgramsAreRefused) {
  const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
  // A pixel shader's version token starts with 0xFFFF, a vertex shader's with 0xFFFE, so the first
  // token already tells them apart.
  const DWORD pixelShader[] = {D3DPS_VERSION(1, 1), D3DPS_END()};
  const DWORD unknownOpcode[] = {D3DVS_VERSION(1, 1), 0x00000077, 0x800F0000, 0x90E40000, D3DVS_END()};
  DWORD handle = 0;
  EXPECT_EQ(device_->CreateVertexShader(declaration, pixelShader, &handle, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateVertexShader(declaration, unknownOpcode, &handle, 0), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace d3d8test
