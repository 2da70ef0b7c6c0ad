// Rasterisation the system relies on: the 8-bit alpha test, its blend pairs, user clip planes,
// culling of strips, vertex buffers with wide strides, indexed draws and lighting.
#include <cmath>
#include <cstring>

#include "DeviceFixture.h"

namespace d3d8test {
namespace {

using RasterTest = DeviceTest;

TEST_F(RasterTest, AlphaTestComparesEightBitValues) {
  struct Case {
    DWORD func, alpha;
    bool drawn;
  } cases[] = {
      {D3DCMP_GREATEREQUAL, 0x80, true}, {D3DCMP_GREATEREQUAL, 0x7F, false}, {D3DCMP_GREATER, 0x80, false},
      {D3DCMP_GREATER, 0x81, true},      {D3DCMP_LESS, 0x7F, true},          {D3DCMP_EQUAL, 0x80, true},
      {D3DCMP_EQUAL, 0x81, false},       {D3DCMP_NOTEQUAL, 0x80, false},     {D3DCMP_NEVER, 0xFF, false},
      {D3DCMP_ALWAYS, 0x00, true},
  };
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "func " << c.func << " alpha " << c.alpha);
    device_->SetRenderState(D3DRS_ALPHAFUNC, c.func);
    Clear(0xFF000000);
    DrawQuad(0, 0, kSize, kSize, (c.alpha << 24) | 0x00FFFFFF);
    EXPECT_EQ(Pixel(32, 32).r, c.drawn ? 255 : 0);
  }
}

TEST_F(RasterTest, BlendPairsTheSystemUses) {
  struct Case {
    const char* name;
    DWORD src, dst;
    int expectRed;  // destination red 100, source red 200 with alpha 0x40
  } cases[] = {
      {"SRCALPHA ONE", D3DBLEND_SRCALPHA, D3DBLEND_ONE, 100 + 200 * 64 / 255},
      {"SRCALPHA INVSRCALPHA", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, (200 * 64 + 100 * 191) / 255},
      {"ZERO INVSRCCOLOR", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 100 * 55 / 255},
      {"ONE ZERO", D3DBLEND_ONE, D3DBLEND_ZERO, 200},
      {"BOTHSRCALPHA", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ONE, (200 * 64 + 100 * 191) / 255},
  };
  device_->SetTexture(0, nullptr);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_->SetRenderState(D3DRS_SRCBLEND, c.src);
    device_->SetRenderState(D3DRS_DESTBLEND, c.dst);
    Clear(D3DCOLOR_ARGB(0xFF, 100, 0, 0));
    DrawQuad(0, 0, kSize, kSize, D3DCOLOR_ARGB(0x40, 200, 0, 0));
    EXPECT_NEAR(Pixel(32, 32).r, c.expectRed, 2);
  }
}

struct LitVertex {  // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE
  float x, y, z, nx, ny, nz;
  D3DCOLOR diffuse;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

// A quad over the whole target in clip space (all transforms identity), facing the viewer.
void DrawClipSpaceQuad(IDirect3DDevice8* device, D3DCOLOR color, float nx = 0, float ny = 0, float nz = -1) {
  const LitVertex quad[4] = {{-1, 1, 0.5f, nx, ny, nz, color},
                             {1, 1, 0.5f, nx, ny, nz, color},
                             {-1, -1, 0.5f, nx, ny, nz, color},
                             {1, -1, 0.5f, nx, ny, nz, color}};
  device->SetVertexShader(kLitFvf);
  device->BeginScene();
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), D3D_OK);
  device->EndScene();
}

TEST_F(RasterTest, UserClipPlaneKeepsThePositiveSide) {
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetTexture(0, nullptr);
  const float plane[4] = {1, 0, 0, 0};  // keep x >= 0: the right half
  device_->SetClipPlane(0, plane);
  device_->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
  Clear(0xFF000000);
  DrawClipSpaceQuad(device_, 0xFF00FF00);
  EXPECT_PIXEL_NEAR(Pixel(16, 32), 0, 0, 0, 1);
  EXPECT_PIXEL_NEAR(Pixel(48, 32), 0, 255, 0, 1);
  // A view that moves the world: the plane stays in world space.
  D3DMATRIX view = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1}}};
  device_->SetTransform(D3DTS_VIEW, &view);
  Clear(0xFF000000);
  DrawClipSpaceQuad(device_, 0xFF00FF00);  // world x 0 lands at clip x 0.5, pixel 48
  EXPECT_PIXEL_NEAR(Pixel(44, 32), 0, 0, 0, 1);
  EXPECT_PIXEL_NEAR(Pixel(52, 32), 0, 255, 0, 1);
  device_->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  Clear(0xFF000000);
  DrawClipSpaceQuad(device_, 0xFF00FF00);
  EXPECT_PIXEL_NEAR(Pixel(40, 32), 0, 255, 0, 1);
}

TEST_F(RasterTest, StripsCullWithTheAlternatingWinding) {
  struct Case {
    DWORD cull;
    bool reversed;
    bool drawn;
  } cases[] = {
      {D3DCULL_NONE, false, true}, {D3DCULL_NONE, true, true}, {D3DCULL_CCW, false, true},
      {D3DCULL_CCW, true, false},  {D3DCULL_CW, false, false}, {D3DCULL_CW, true, true},
  };
  device_->SetTexture(0, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cull " << c.cull << (c.reversed ? " reversed" : ""));
    device_->SetRenderState(D3DRS_CULLMODE, c.cull);
    Clear(0xFF000000);
    // Clockwise on screen: both triangles of the strip, the second one after its flip.
    if (c.reversed) DrawQuad(kSize, 0, 0, kSize, 0xFFFFFFFF);
    else DrawQuad(0, 0, kSize, kSize, 0xFFFFFFFF);
    // Each triangle of the strip is judged: one pixel in each.
    EXPECT_EQ(Pixel(8, 8).r, c.drawn ? 255 : 0);
    EXPECT_EQ(Pixel(56, 56).r, c.drawn ? 255 : 0);
  }
}

TEST_F(RasterTest, VertexBufferWithWideStrideAndIndexedDrawWithBaseVertex) {
  // Each vertex carries 8 bytes more than its format; the index buffer names vertices 0..3 of
  // a quad that starts at vertex 2 of the buffer.
  struct Wide {
    TlVertex v;
    float padding[2];
  };
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(6 * sizeof(Wide), D3DUSAGE_WRITEONLY, kTlFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
  BYTE* bytes = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &bytes, 0), D3D_OK);
  Wide* w = reinterpret_cast<Wide*>(bytes);
  std::memset(w, 0, 6 * sizeof(Wide));
  const float corners[4][2] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};
  for (int i = 0; i < 4; ++i) w[2 + i].v = {corners[i][0], corners[i][1], 0.5f, 1.0f, 0xFF0000FF, 0, 0};
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  // A second lock of part of the buffer without DISCARD keeps what the first one wrote.
  ASSERT_EQ(vb->Lock(sizeof(Wide), sizeof(Wide), &bytes, 0), D3D_OK);
  ASSERT_EQ(vb->Unlock(), D3D_OK);

  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(4 * sizeof(WORD), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  ASSERT_EQ(ib->Lock(0, 0, &bytes, 0), D3D_OK);
  const WORD indices[4] = {0, 1, 2, 3};
  std::memcpy(bytes, indices, sizeof indices);
  ASSERT_EQ(ib->Unlock(), D3D_OK);

  device_->SetTexture(0, nullptr);
  device_->SetVertexShader(kTlFvf);
  device_->SetStreamSource(0, vb, sizeof(Wide));
  device_->SetIndices(ib, 2);
  Clear(0xFF000000);
  device_->BeginScene();
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4, 0, 2), D3D_OK);
  device_->EndScene();
  EXPECT_PIXEL_NEAR(Pixel(32, 32), 0, 0, 255, 1);
  EXPECT_PIXEL_NEAR(Pixel(8, 8), 0, 0, 0, 1);

  // The same quad unindexed, starting at vertex 2.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Clear(0xFF000000);
  device_->BeginScene();
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 2), D3D_OK);
  device_->EndScene();
  EXPECT_PIXEL_NEAR(Pixel(32, 32), 0, 0, 255, 1);

  // Vertices or indices beyond the buffer are refused, not read.
  device_->BeginScene();
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 3, 2), D3DERR_INVALIDCALL);
  device_->SetIndices(ib, 3);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4, 1, 2), D3DERR_INVALIDCALL);  // 5 indices of 4
  // Rewritten indices are checked again: the base that fitted no longer does, and back.
  device_->SetIndices(ib, 2);
  const WORD farther[4] = {0, 1, 2, 4};
  for (const WORD* written : {farther, indices}) {
    ASSERT_EQ(ib->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(bytes, written, sizeof indices);
    ASSERT_EQ(ib->Unlock(), D3D_OK);
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4, 0, 2),
              written == farther ? D3DERR_INVALIDCALL : D3D_OK);
  }
  device_->EndScene();

  device_->SetStreamSource(0, nullptr, 0);
  device_->SetIndices(nullptr, 0);
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(ib->Release(), 0u);
}

// The overlay's way: one small buffer locked whole, rewritten and drawn many times a frame.
// Every draw shows what the buffer held when it was made, whatever the driver still has queued.
TEST_F(RasterTest, BufferRewrittenBetweenDrawsOfAFrameDrawsEachContent) {
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(4 * sizeof(TlVertex), D3DUSAGE_WRITEONLY, kTlFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
  struct Quad {
    float x1, x2;
    D3DCOLOR color;
    DWORD lockFlags;
  };
  const Quad quads[] = {{0, 16, 0xFFFF0000, 0}, {16, 32, 0xFF00FF00, 0}, {32, 48, 0xFF0000FF, D3DLOCK_DISCARD},
                        {48, 64, 0xFFFFFFFF, 0}};
  device_->SetTexture(0, nullptr);
  device_->SetVertexShader(kTlFvf);
  device_->SetStreamSource(0, vb, sizeof(TlVertex));
  Clear(0xFF000000);
  device_->BeginScene();
  for (const Quad& q : quads) {
    BYTE* bytes = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &bytes, q.lockFlags), D3D_OK);
    TlVertex* v = reinterpret_cast<TlVertex*>(bytes);
    v[0] = {q.x1, 0, 0.5f, 1, q.color, 0, 0};
    v[1] = {q.x2, 0, 0.5f, 1, q.color, 0, 0};
    v[2] = {q.x1, kSize, 0.5f, 1, q.color, 0, 0};
    v[3] = {q.x2, kSize, 0.5f, 1, q.color, 0, 0};
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  }
  device_->EndScene();
  for (const Quad& q : quads) {
    SCOPED_TRACE(testing::Message() << "quad at " << q.x1);
    EXPECT_PIXEL_NEAR(Pixel(static_cast<int>(q.x1) + 8, 32), static_cast<int>((q.color >> 16) & 0xFF),
                      static_cast<int>((q.color >> 8) & 0xFF), static_cast<int>(q.color & 0xFF), 1);
  }
  device_->SetStreamSource(0, nullptr, 0);
  EXPECT_EQ(vb->Release(), 0u);
}

TEST_F(RasterTest, DirectionalLightMatchesTheHandComputedColour) {
  D3DMATERIAL8 material{};
  material.Diffuse = {0.8f, 0.4f, 1.0f, 1.0f};
  material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  material.Emissive = {0.1f, 0.0f, 0.0f, 0.0f};
  device_->SetMaterial(&material);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 1.0f, 0.5f, 1.0f};
  light.Ambient = {0.1f, 0.1f, 0.1f, 0.0f};
  light.Direction = {0.0f, 0.0f, 1.0f};  // into the screen
  device_->SetLight(0, &light);
  device_->LightEnable(0, TRUE);
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  device_->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(51, 51, 51));  // 0.2
  device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
  device_->SetTexture(0, nullptr);
  // The normal leans 60 degrees away from the light: N.L = 0.5.
  const float s = std::sqrt(3.0f) / 2.0f;
  Clear(0xFF000000);
  DrawClipSpaceQuad(device_, 0xFFFFFFFF, s, 0, -0.5f);
  // emissive + ambient x (global + light ambient) + diffuse x N.L x light
  const float r = 0.1f + 1.0f * (0.2f + 0.1f) + 0.8f * 0.5f * 1.0f;
  const float g = 0.0f + 1.0f * (0.2f + 0.1f) + 0.4f * 0.5f * 1.0f;
  const float b = 0.0f + 1.0f * (0.2f + 0.1f) + 1.0f * 0.5f * 0.5f;
  EXPECT_PIXEL_NEAR(Pixel(32, 32), static_cast<int>(r * 255 + 0.5f), static_cast<int>(g * 255 + 0.5f),
                    static_cast<int>(b * 255 + 0.5f), 2);
  // The vertex colour is the diffuse source by default.
  device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  Clear(0xFF000000);
  DrawClipSpaceQuad(device_, D3DCOLOR_XRGB(0, 255, 0), s, 0, -0.5f);
  EXPECT_PIXEL_NEAR(Pixel(32, 32), static_cast<int>((0.1f + 0.3f) * 255 + 0.5f),
                    static_cast<int>((0.3f + 0.5f) * 255 + 0.5f), static_cast<int>(0.3f * 255 + 0.5f), 2);
}

TEST_F(RasterTest, LinearFogMixesTowardsTheFogColour) {
  // Depth 0.5 between start 0 and end 2: a factor of 0.75 of the vertex colour.
  const float start = 0.0f, end = 2.0f;
  DWORD startBits, endBits;
  std::memcpy(&startBits, &start, 4);
  std::memcpy(&endBits, &end, 4);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetTexture(0, nullptr);
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  device_->SetRenderState(D3DRS_FOGSTART, startBits);
  device_->SetRenderState(D3DRS_FOGEND, endBits);
  device_->SetRenderState(D3DRS_FOGCOLOR, D3DCOLOR_XRGB(0, 0, 255));
  Clear(0xFF000000);
  DrawClipSpaceQuad(device_, D3DCOLOR_XRGB(255, 0, 0));
  EXPECT_PIXEL_NEAR(Pixel(32, 32), 191, 0, 64, 2);
  // Off again, as the scene keeps it: the fog states have no visible effect.
  device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
  Clear(0xFF000000);
  DrawClipSpaceQuad(device_, D3DCOLOR_XRGB(255, 0, 0));
  EXPECT_PIXEL_NEAR(Pixel(32, 32), 255, 0, 0, 1);
}

TEST_F(RasterTest, CameraSpaceNormalThroughTheSphereMapMatrix) {
  // Stage 0 looks its colour up with the generated coordinate (0.5 + 0.5 nx, 0.5 - 0.5 ny).
  const D3DCOLOR quadrants[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  IDirect3DTexture8* t = MakeTexture(2, 2, D3DFMT_X8R8G8B8, [&](UINT x, UINT y, uint8_t* p) {
    std::memcpy(p, &quadrants[y * 2 + x], 4);
  });
  const D3DMATRIX sphere = {{{0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1}}};
  device_->SetTransform(D3DTS_TEXTURE0, &sphere);
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTexture(0, t);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  struct Case {
    float nx, ny;
    int r, g, b;
  } cases[] = {{-0.6f, 0.6f, 255, 0, 0}, {0.6f, 0.6f, 0, 255, 0}, {-0.6f, -0.6f, 0, 0, 255}, {0.6f, -0.6f, 255, 255, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "normal " << c.nx << ", " << c.ny);
    Clear(0xFF000000);
    DrawClipSpaceQuad(device_, 0xFFFFFFFF, c.nx, c.ny, -0.5f);
    EXPECT_PIXEL_NEAR(Pixel(32, 32), c.r, c.g, c.b, 1);
  }
  device_->SetTexture(0, nullptr);
  t->Release();
}

}  // namespace
}  // namespace d3d8test
