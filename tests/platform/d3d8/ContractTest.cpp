// The device's contract: Direct3D 8's defaults, set/get round trips, return codes and misuse,
// reference counts.
#include <cstring>

#include "DeviceFixture.h"

namespace d3d8test {
namespace {

using ContractTest = DeviceTest;

// SetRenderState and GetRenderState carry float states as the raw bits of a float in a DWORD.
// Copying the bytes keeps those bits: 0x3F800000 comes out as 1.0f, where a cast would give
// 1065353216.
float AsFloat(DWORD d) {
  float f;
  std::memcpy(&f, &d, 4);
  return f;
}

// The fixture builds a new device for each test, so these are the values a device starts with and
// not ones left by another test. The table compares plain DWORD states; the states that hold
// floats are read after the loop and go through AsFloat.
TEST_F(ContractTest, RenderStateDefaults) {
  struct Row {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } rows[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},  // the device has an automatic depth buffer
      {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
      {D3DRS_ZWRITEENABLE, TRUE},
      {D3DRS_ALPHATESTENABLE, FALSE},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_ALPHAREF, 0},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_ALPHABLENDENABLE, FALSE},
      {D3DRS_FOGENABLE, FALSE},
      {D3DRS_SPECULARENABLE, FALSE},
      {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
      {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
      {D3DRS_LIGHTING, TRUE},
      {D3DRS_AMBIENT, 0},
      {D3DRS_COLORVERTEX, TRUE},
      {D3DRS_LOCALVIEWER, TRUE},
      {D3DRS_NORMALIZENORMALS, FALSE},
      {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
      {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
      {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_CLIPPLANEENABLE, 0},
      {D3DRS_CLIPPING, TRUE},
      {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
      {D3DRS_STENCILENABLE, FALSE},
      {D3DRS_STENCILMASK, 0xFFFFFFFF},
      {D3DRS_COLORWRITEENABLE, 0xF},
      {D3DRS_BLENDOP, D3DBLENDOP_ADD},
      {D3DRS_DITHERENABLE, FALSE},
  };
  for (const Row& r : rows) {
    // No row expects this value, so a getter that returns D3D_OK without writing its output fails
    // the comparison.
    DWORD value = 0xDEADBEEF;
    ASSERT_EQ(device_->GetRenderState(r.state, &value), D3D_OK) << r.state;
    EXPECT_EQ(value, r.value) << "render state " << r.state;
  }
  // One variable serves three reads, and each overwrites it before AsFloat turns the bits into a
  // number.
  DWORD bits = 0;
  device_->GetRenderState(D3DRS_FOGEND, &bits);
  EXPECT_EQ(AsFloat(bits), 1.0f);
  device_->GetRenderState(D3DRS_FOGDENSITY, &bits);
  EXPECT_EQ(AsFloat(bits), 1.0f);
  device_->GetRenderState(D3DRS_POINTSIZE, &bits);
  EXPECT_EQ(AsFloat(bits), 1.0f);
}

// Runs over stages 0 to 7, the whole range the device accepts; stage 8 is refused in
// MisuseIsRefusedAndChangesNothing.
TEST_F(ContractTest, StageStateDefaults) {
  for (DWORD stage = 0; stage < 8; ++stage) {
    SCOPED_TRACE(testing::Message() << "stage " << stage);
    // The table is rebuilt on each pass because three values depend on the stage. Stage 0 starts
    // with MODULATE for colour and SELECTARG1 for alpha, later stages have both operations
    // disabled, and the coordinate index equals the stage number, so stage 3 expects 3.
    struct Row {
      D3DTEXTURESTAGESTATETYPE type;
      DWORD value;
    } rows[] = {
        {D3DTSS_COLOROP, stage == 0 ? DWORD(D3DTOP_MODULATE) : DWORD(D3DTOP_DISABLE)},
        {D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {D3DTSS_COLORARG2, D3DTA_CURRENT},
        {D3DTSS_ALPHAOP, stage == 0 ? DWORD(D3DTOP_SELECTARG1) : DWORD(D3DTOP_DISABLE)},
        {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
        {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
        {D3DTSS_TEXCOORDINDEX, stage},
        {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
        {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP},
        {D3DTSS_MAGFILTER, D3DTEXF_POINT},
        {D3DTSS_MINFILTER, D3DTEXF_POINT},
        {D3DTSS_MIPFILTER, D3DTEXF_NONE},
        {D3DTSS_BUMPENVMAT00, 0},
        {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
        {D3DTSS_RESULTARG, D3DTA_CURRENT},
    };
    for (const Row& r : rows) {
      DWORD value = 0xDEADBEEF;
      ASSERT_EQ(device_->GetTextureStageState(stage, r.type, &value), D3D_OK);
      EXPECT_EQ(value, r.value) << "stage state " << r.type;
    }
  }
}

TEST_F(ContractTest, OtherDefaults) {
  D3DMATRIX m{};
  // The first and last texture transforms stand for the eight of them.
  for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0, D3DTS_TEXTURE7}) {
    ASSERT_EQ(device_->GetTransform(t, &m), D3D_OK);
    // The expected matrix is the identity: 1 where row and column agree, 0 elsewhere.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], i == j ? 1.0f : 0.0f) << "transform " << t;
  }
  // A new device's viewport covers the whole back buffer, 64 by 64, and the full depth range.
  D3DVIEWPORT8 vp{};
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.X, 0u);
  EXPECT_EQ(vp.Width, kSize);
  EXPECT_EQ(vp.Height, kSize);
  EXPECT_EQ(vp.MinZ, 0.0f);
  EXPECT_EQ(vp.MaxZ, 1.0f);
  // Starts at 1 so that the expected 0, meaning no shader or vertex format chosen yet, has to come
  // from the device.
  DWORD shader = 1;
  device_->GetVertexShader(&shader);
  EXPECT_EQ(shader, 0u);
  // A marker address that is never dereferenced: the getter must replace it with null. As nothing
  // is bound, no reference comes back and there is nothing to release.
  IDirect3DBaseTexture8* texture = reinterpret_cast<IDirect3DBaseTexture8*>(1);
  device_->GetTexture(0, &texture);
  EXPECT_EQ(texture, nullptr);
}

// Each block writes values, reads them into a separate variable and compares the two. The
// structures start from {}, so members the test does not set are zero and can be compared byte for
// byte along with the rest.
TEST_F(ContractTest, SetGetRoundTrips) {
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAREF, 0x30), D3D_OK);
  DWORD value = 0;
  device_->GetRenderState(D3DRS_ALPHAREF, &value);
  EXPECT_EQ(value, 0x30u);
  ASSERT_EQ(device_->SetTextureStageState(3, D3DTSS_COLORARG0, D3DTA_TFACTOR), D3D_OK);
  device_->GetTextureStageState(3, D3DTSS_COLORARG0, &value);
  EXPECT_EQ(value, DWORD(D3DTA_TFACTOR));

  // Sixteen different numbers, so a transposed or shifted matrix could not compare equal.
  const D3DMATRIX m = {{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}};
  ASSERT_EQ(device_->SetTransform(D3DTS_TEXTURE1, &m), D3D_OK);
  D3DMATRIX back{};
  device_->GetTransform(D3DTS_TEXTURE1, &back);
  EXPECT_EQ(std::memcmp(&m, &back, sizeof m), 0);

  D3DMATERIAL8 material{};
  material.Power = 200;
  material.Diffuse = {0.95f, 0.95f, 0.95f, 1};
  device_->SetMaterial(&material);
  D3DMATERIAL8 materialBack{};
  device_->GetMaterial(&materialBack);
  EXPECT_EQ(std::memcmp(&material, &materialBack, sizeof material), 0);

  // Light 5 is set although lights 0 to 4 never were, so light indices need not be filled in
  // order.
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {-0.5f, -0.75f, -0.5f};
  light.Range = 250;
  ASSERT_EQ(device_->SetLight(5, &light), D3D_OK);
  D3DLIGHT8 lightBack{};
  ASSERT_EQ(device_->GetLight(5, &lightBack), D3D_OK);
  EXPECT_EQ(std::memcmp(&light, &lightBack, sizeof light), 0);
  // Setting a light does not switch it on. The variable starts TRUE, so the FALSE must come from
  // the device; LightEnable then turns on the stored light.
  BOOL enabled = TRUE;
  device_->GetLightEnable(5, &enabled);
  EXPECT_FALSE(enabled);
  device_->LightEnable(5, TRUE);
  device_->GetLightEnable(5, &enabled);
  EXPECT_TRUE(enabled);

  const float plane[4] = {0, 1, 0, -2};
  device_->SetClipPlane(2, plane);
  float planeBack[4] = {};
  device_->GetClipPlane(2, planeBack);
  EXPECT_EQ(std::memcmp(plane, planeBack, sizeof plane), 0);

  // The count is in registers of four floats, not in floats: 2 covers these eight values, in
  // registers 94 and 95, the last two that the device accepts.
  const float constants[8] = {1, 0.5f, 0.001f, 1, 2, 3, 4, 5};
  ASSERT_EQ(device_->SetVertexShaderConstant(94, constants, 2), D3D_OK);
  float constantsBack[8] = {};
  device_->GetVertexShaderConstant(94, constantsBack, 2);
  EXPECT_EQ(std::memcmp(constants, constantsBack, sizeof constants), 0);

  // The rectangle must lie inside the 64 by 64 target to be accepted: 8 + 32 = 40 across and 4 +
  // 16 = 20 down.
  const D3DVIEWPORT8 vp = {8, 4, 32, 16, 0.25f, 0.75f};
  ASSERT_EQ(device_->SetViewport(&vp), D3D_OK);
  D3DVIEWPORT8 vpBack{};
  device_->GetViewport(&vpBack);
  EXPECT_EQ(std::memcmp(&vp, &vpBack, sizeof vp), 0);
}

// Refusals are checked in two steps: first the return codes, then a few getters and a scene, to
// show that the refused calls left the device as it was.
TEST_F(ContractTest, MisuseIsRefusedAndChangesNothing) {
  DWORD value = 0;
  const float f4[4] = {};
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  // One column wider than the target, 65 against 64, which makes it the smallest excess in width.
  const D3DVIEWPORT8 tooBig = {0, 0, kSize + 1, kSize, 0, 1};
  const TlVertex quad[3] = {};
  // A row holds a result, not a call. The calls run from top to bottom while the table is being
  // filled, with no scene open, which the first two rows depend on; a BeginScene placed above the
  // table would change what they test.
  struct Row {
    const char* name;
    HRESULT hr;
  } rows[] = {
      {"draw outside a scene", device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, quad, sizeof(TlVertex))},
      {"end without begin", device_->EndScene()},
      {"stage 8", device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD)},
      {"texture stage 8", device_->SetTexture(8, nullptr)},
      {"unknown stage state", device_->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(12), 0)},
      {"unknown render state", device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(1), 0)},
      {"render state past the table", device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(5000), 0)},
      {"get with null", device_->GetRenderState(D3DRS_ZENABLE, nullptr)},
      {"constant register 96", device_->SetVertexShaderConstant(96, f4, 1)},
      {"constants running past 95", device_->SetVertexShaderConstant(95, f4, 2)},
      {"light index out of range", device_->SetLight(1000, &light)},
      {"clip plane 6", device_->SetClipPlane(6, f4)},
      {"stream 16", device_->SetStreamSource(16, nullptr, 0)},
      {"viewport larger than the target", device_->SetViewport(&tooBig)},
      {"unknown shader handle", device_->SetVertexShader(0x1235)},
      {"FVF with reserved bits", device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_RESERVED0)},
      {"clear depth out of range", device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 2.0f, 0)},
      {"clear with rects missing", device_->Clear(2, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0)},
      {"texture of a DXT format", [&] {
         // The lambda gives the call an output pointer of its own inside the table. A refused
         // creation makes no object, so nothing is released.
         IDirect3DTexture8* t = nullptr;
         return device_->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t);
       }()},
      {"empty vertex buffer", [&] {
         // A length of zero is refused as a bad argument, unlike the huge length below, which gets
         // a different code.
         IDirect3DVertexBuffer8* b = nullptr;
         return device_->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &b);
       }()},
  };
  for (const Row& r : rows) EXPECT_EQ(r.hr, D3DERR_INVALIDCALL) << r.name;
  // This length is 16 bytes short of 4 GiB. It is a valid argument that cannot be met, so the
  // answer is out of memory and not an invalid call, and the output pointer ends up null.
  IDirect3DVertexBuffer8* huge = nullptr;
  EXPECT_EQ(device_->CreateVertexBuffer(0xFFFFFFF0u, 0, 0, D3DPOOL_MANAGED, &huge), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(huge, nullptr);
  // The depth test and the viewport still have the fixture's values after the refused calls above.
  device_->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(value, DWORD(D3DZB_TRUE));
  D3DVIEWPORT8 vp{};
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, kSize);
  // The first BeginScene succeeds, so the refused EndScene and draw left the scene state alone.
  // The nested one is refused without closing the open scene, which is why EndScene still
  // succeeds.
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
}

// The same rules are checked on a buffer and then on a texture: one lock at a time, and no range
// outside the resource.
TEST_F(ContractTest, LocksRefuseASecondLockAndBadRanges) {
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
  BYTE* data = nullptr;
  ASSERT_EQ(vb->Lock(0, 16, &data, 0), D3D_OK);
  std::memset(data, 0xAB, 16);
  BYTE* again = nullptr;
  // The refused second lock leaves the first in force, so one Unlock succeeds and the next finds
  // nothing locked.
  EXPECT_EQ(vb->Lock(0, 16, &again, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->Lock(60, 8, &data, 0), D3DERR_INVALIDCALL);  // past the end
  // A write-only lock keeps the old contents.
  ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
  // Byte 15 is the last one filled under the first lock. Offset 0 with size 0 locks the whole
  // buffer, so the same index reaches it.
  EXPECT_EQ(data[15], 0xAB);
  vb->Unlock();
  EXPECT_EQ(vb->Release(), 0u);

  IDirect3DTexture8* t = SolidTexture(0xFF102030);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(t->UnlockRect(0), D3D_OK);
  // RECT holds left, top, right and bottom. The texture is 4 by 4, so a right edge of 5 is one
  // texel too far.
  const RECT outside = {0, 0, 5, 4};
  EXPECT_EQ(t->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(t->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // one level only
  // Right and bottom are exclusive, so this is a block of 2 by 2 texels starting at (1, 2),
  // touching the bottom edge without passing it.
  const RECT inner = {1, 2, 3, 4};
  ASSERT_EQ(t->LockRect(0, &locked, &inner, 0), D3D_OK);
  // pBits points at the first texel of the locked rectangle. A8R8G8B8 lies in memory as blue,
  // green, red, alpha, so 0xFF102030 begins with 0x30.
  EXPECT_EQ(static_cast<const uint8_t*>(locked.pBits)[0], 0x30);
  t->UnlockRect(0);
  EXPECT_EQ(t->Release(), 0u);
}

TEST_F(ContractTest, TexturesAndTheirLevels) {
  IDirect3DTexture8* t = nullptr;
  // A level count of 0 asks for the full chain. The longer side sets its length: 64, 32, 16, 8, 4,
  // 2, 1 makes seven levels, numbered 0 to 6.
  ASSERT_EQ(device_->CreateTexture(64, 16, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &t), D3D_OK);
  EXPECT_EQ(t->GetLevelCount(), 7u);  // 64x16 down to 1x1
  D3DSURFACE_DESC desc{};
  // Each level halves both sides, so level 2 is 64 / 4 = 16 wide and 16 / 4 = 4 high.
  ASSERT_EQ(t->GetLevelDesc(2, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 16u);
  EXPECT_EQ(desc.Height, 4u);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(t->GetLevelDesc(7, &desc), D3DERR_INVALIDCALL);
  // A level surface shares its texture's count.
  IDirect3DSurface8* level = nullptr;
  // Creation gave one reference and the level surface adds a second, so AddRef reports 3. The
  // Release after it brings the count back to 2.
  ASSERT_EQ(t->GetSurfaceLevel(6, &level), D3D_OK);
  EXPECT_EQ(t->AddRef(), 3u);
  t->Release();
  level->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 1u);
  // A texture bound to a stage is held by the device.
  device_->SetTexture(0, t);
  // The texture, the level and the stage make three references. Releasing the level leaves 2,
  // releasing the texture leaves the stage's 1, and unbinding ends the object, so neither pointer
  // may be used after that.
  EXPECT_EQ(level->Release(), 2u);
  EXPECT_EQ(t->Release(), 1u);
  device_->SetTexture(0, nullptr);  // the last reference goes with it
}

TEST_F(ContractTest, CountsOfTheDeviceAndItsSurfaces) {
  // The fixture holds the device's one reference, so the count goes to 2 and back to 1.
  EXPECT_EQ(device_->AddRef(), 2u);
  EXPECT_EQ(device_->Release(), 1u);
  // GetBackBuffer, GetDevice and GetDirect3D each hand out a reference that the test must give
  // back; otherwise the fixture's checks for a final count of 0 would fail.
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  IDirect3DDevice8* owner = nullptr;
  ASSERT_EQ(back->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device_);
  owner->Release();
  back->Release();
  IDirect3D8* d3d = nullptr;
  ASSERT_EQ(device_->GetDirect3D(&d3d), D3D_OK);
  EXPECT_EQ(d3d, d3d_);
  d3d->Release();
  // The fixture asks for one back buffer, so index 0 is the only valid one.
  EXPECT_EQ(device_->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &back), D3DERR_INVALIDCALL);
}

TEST_F(ContractTest, ResourcesOutlivingTheDeviceFailCleanly) {
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(32, 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
  IDirect3DTexture8* t = SolidTexture(0xFFFFFFFF);
  // ReleaseDevice expects the count to reach 0, which shows that a living buffer or texture does
  // not hold the device. It also clears device_, so the call from TearDown does nothing.
  ReleaseDevice();
  BYTE* data = nullptr;
  EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  // The resources keep their own counts after the device has gone, so the last Release of each
  // still returns 0.
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(t->Release(), 0u);
}

TEST_F(ContractTest, VertexShaderDeclarationsWithoutAFunction) {
  // Fixed-function processing of declared registers: position and colour from stream 0.
  const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT4),
                               D3DVSD_REG(D3DVSDE_DIFFUSE, D3DVSDT_D3DCOLOR), D3DVSD_SKIP(2),
                               D3DVSD_CONST(90, 1), 0x3F800000, 0x40000000, 0x40400000, 0x40800000, D3DVSD_END()};
  DWORD handle = 0;
  // A null function means there is no shader program: the declaration only tells fixed-function
  // processing where each register's data lies in the vertex.
  ASSERT_EQ(device_->CreateVertexShader(declaration, nullptr, &handle, 0), D3D_OK);
  EXPECT_EQ(handle & 1, 1u);  // never an FVF code
  ASSERT_EQ(device_->SetVertexShader(handle), D3D_OK);
  // The four words after D3DVSD_CONST are float bits for 1, 2, 3 and 4, so the last component of
  // register 90 is 4.
  float c90[4] = {};
  device_->GetVertexShaderConstant(90, c90, 1);
  EXPECT_EQ(c90[3], 4.0f);  // the declaration's constants load with the shader
  // The shader's layout has no XYZRHW, so position runs through the (identity) transforms.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetTexture(0, nullptr);
  // The layout must match the declaration byte for byte: 16 bytes of position, 4 of colour and the
  // two DWORDs it skips, 28 in all, which is the stride given to the draw.
  struct V {
    float x, y, z, w;
    D3DCOLOR c;
    float skipped[2];
  } quad[4] = {{-1, 1, 0.5f, 1, 0xFFFF00FF, {}}, {1, 1, 0.5f, 1, 0xFFFF00FF, {}},
               {-1, -1, 0.5f, 1, 0xFFFF00FF, {}}, {1, -1, 0.5f, 1, 0xFFFF00FF, {}}};
  // Black has no red or blue, so the magenta read below can only come from the quad.
  Clear(0xFF000000);
  device_->BeginScene();
  // The strip spans -1 to 1 on both axes and so fills the target. Its first triangle runs top
  // left, top right, bottom left, which is clockwise and passes the default culling of
  // counter-clockwise faces.
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
  device_->EndScene();
  EXPECT_PIXEL_NEAR(Pixel(32, 32), 255, 0, 255, 1);
  // Deleting the shader in use also unselects it, so the current handle reads 0. The second
  // deletion fails because the handle is no longer known.
  EXPECT_EQ(device_->DeleteVertexShader(handle), D3D_OK);
  EXPECT_EQ(device_->DeleteVertexShader(handle), D3DERR_INVALIDCALL);
  DWORD current = 1;
  device_->GetVertexShader(&current);
  EXPECT_EQ(current, 0u);

  // Register data types end at D3DVSDT_SHORT4, which is 7, so 9 names none.
  const DWORD unknownType[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, 9), D3DVSD_END()};
  EXPECT_EQ(device_->CreateVertexShader(unknownType, nullptr, &handle, 0), D3DERR_INVALIDCALL);
  // A register needs a stream token before it to say where its data comes from.
  const DWORD noStream[] = {D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
  EXPECT_EQ(device_->CreateVertexShader(noStream, nullptr, &handle, 0), D3DERR_INVALIDCALL);
  // Two registers from 95 would need register 96. The eight zeros are their data, so the range is
  // the only thing wrong here.
  const DWORD constantsPast95[] = {D3DVSD_STREAM(0), D3DVSD_CONST(95, 2), 0, 0, 0, 0, 0, 0, 0, 0, D3DVSD_END()};
  EXPECT_EQ(device_->CreateVertexShader(constantsPast95, nullptr, &handle, 0), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace d3d8test
