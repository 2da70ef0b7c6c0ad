// SceneApp: drawing a frame. Each pass sets the states and shader constants it needs and
// leaves the rest as the last writer left them, starting from RestoreDeviceStates.
#include <d3dx8math.h>

#include "BufferManager.h"
#include "Grass.h"
#include "MathUtils.h"
#include "SceneApp.h"
#include "SceneGlobals.h"
#include "SceneResources.h"
#include "TextureManager.h"

namespace {

constexpr DWORD kClearBlue = 0xff0000ff;
constexpr int kTreeFrameCounterLimit = 10;

void SetMatrixConstant(IDirect3DDevice8* device, DWORD reg, const D3DXMATRIX& m) {
  device->SetVertexShaderConstant(reg, &m, 4);
}

void SetRender(IDirect3DDevice8* device, D3DRENDERSTATETYPE state, DWORD value) {
  device->SetRenderState(state, value);
}

void SetStage(IDirect3DDevice8* device, DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  device->SetTextureStageState(stage, type, value);
}

// (a x b) transposed, the layout of c4..c7.
D3DXMATRIX TransposedProduct(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  D3DXMATRIX m, t;
  D3DXMatrixMultiply(&m, &a, &b);
  D3DXMatrixTranspose(&t, &m);
  return t;
}

// In wireframe the pass clears to the frame's blue, as the main clear does; otherwise only the
// depth: the sky covers every pixel.
void ClearTarget(IDirect3DDevice8* device, DWORD depthOnlyColour) {
  DWORD fill = D3DFILL_SOLID;
  device->GetRenderState(D3DRS_FILLMODE, &fill);
  if (fill == D3DFILL_WIREFRAME)
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearBlue, 1.0f, 0);
  else
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, depthOnlyColour, 1.0f, 0);
}

// The render target and depth surface in force, kept for putting back.
struct KeptTargets {
  IDirect3DSurface8* colour = nullptr;
  IDirect3DSurface8* depth = nullptr;
  IDirect3DSurface8* level = nullptr;

  // Switches to level 0 of `texture` with `depthSurface`; false (nothing switched) when the
  // level cannot be had.
  bool SwitchTo(IDirect3DDevice8* device, IDirect3DTexture8* texture, IDirect3DSurface8* depthSurface) {
    device->GetRenderTarget(&colour);
    device->GetDepthStencilSurface(&depth);
    if (FAILED(texture->GetSurfaceLevel(0, &level)) || level == nullptr) {
      level = nullptr;
      return false;
    }
    device->SetRenderTarget(level, depthSurface);
    return true;
  }
  void Restore(IDirect3DDevice8* device) { device->SetRenderTarget(colour, depth); }
  ~KeptTargets() {
    for (IDirect3DSurface8* surface : {colour, depth, level})
      if (surface != nullptr) surface->Release();
  }
};

void SetTreeSwayConstants(IDirect3DDevice8* device) {
  SetVertexConstant(device, 1, g_animationClock * 1.65f, 0, 0, 0);
  SetVertexConstant(device, 0, 0.0f, 0.5f, 1.0f, 2.0f);
  SetVertexConstant(device, 20, 1.0f, -0.5f, 0.041f, -0.001388f);
  SetVertexConstant(device, 21, 3.1415927f, 0.15915494f, 6.2831855f, 10.5f);
  SetVertexConstant(device, 22, 5.0f, 1.0f, 2.0f, 0.75f);
  SetVertexConstant(device, 23, 0.15f, 0.25f, 7.0f, 0.75f);
  SetVertexConstant(device, 24, 1.0f, -0.16666667f, 0.0083333338f, -0.0001984127f);
}

// c26..c29: the view's rotation (translation cleared, not transposed), which turns a quad from
// view space to world space so it faces the camera; c4..c7 the transposed view-projection.
void SetTreeViewConstants(IDirect3DDevice8* device) {
  D3DXMATRIX view, projection;
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  D3DXMATRIX rotation = view;
  rotation._41 = rotation._42 = rotation._43 = 0.0f;
  SetMatrixConstant(device, 26, rotation);
  SetMatrixConstant(device, 4, TransposedProduct(view, projection));
}

}  // namespace

HRESULT SceneApp::Render(IDirect3DDevice8* target) {
  target->BeginScene();
  target->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearBlue, 1.0f, 0);
  RenderScene(target);
  if (crossFade.alpha > 0.0f) {
    SetRender(target, D3DRS_ALPHABLENDENABLE, TRUE);
    crossFade.Render(target);
  }
  DrawOverlay(target);
  target->EndScene();
  target->Present(nullptr, nullptr, nullptr, nullptr);
  return 0;
}

void SceneApp::RenderScene(IDirect3DDevice8* device) {
  SetRender(device, D3DRS_LIGHTING, TRUE);
  SetRender(device, D3DRS_ZENABLE, TRUE);
  SetRender(device, D3DRS_FOGENABLE, FALSE);
  SetRender(device, D3DRS_ALPHABLENDENABLE, FALSE);
  SetRender(device, D3DRS_ZENABLE, FALSE);
  skyBox.Render(device, 0);
  // Added over the sky with the resting blend pair SRCALPHA / ONE.
  SetRender(device, D3DRS_ALPHABLENDENABLE, TRUE);
  sun.RenderGlow(device, 1.0f);

  RenderReflection(device);
  DrawWater(device);

  SetTreeStates(device);
  SetTreeConstants(device);
  if (g_treeFrameCounter == 0) FillTreeBuffers();
  DrawTrees(device, g_billboardShader, true);
  if (g_treeFrameCounter < kTreeFrameCounterLimit) ++g_treeFrameCounter;

  DrawTerrainAndModels(device);
  g_boatModel.Render(device);
  g_bellModel.Render(device);
  DrawGrass(device);
  DrawFlare(device);
  SetRender(device, D3DRS_ZENABLE, TRUE);
  SetRender(device, D3DRS_ALPHABLENDENABLE, FALSE);
}

void SceneApp::RenderReflection(IDirect3DDevice8* device) {
  // Without its own depth surface the mirrored scene would draw without a depth test.
  if (g_reflectionTexture == nullptr || g_reflectionDepth == nullptr) return;
  KeptTargets kept;
  if (!kept.SwitchTo(device, g_reflectionTexture, g_reflectionDepth)) return;
  ClearTarget(device, g_clearColour);
  // The mirror reverses the winding.
  SetRender(device, D3DRS_CULLMODE, D3DCULL_CW);

  D3DXMATRIX view, reflect, mirrored;
  device->GetTransform(D3DTS_VIEW, &view);
  D3DXPLANE plane;
  const D3DXVECTOR3 origin(0, 0, 0), up(0, 1, 0);
  D3DXPlaneFromPointNormal(&plane, &origin, &up);
  D3DXMatrixReflect(&reflect, &plane);
  D3DXMatrixMultiply(&mirrored, &reflect, &view);

  SetRender(device, D3DRS_FOGENABLE, FALSE);
  D3DXMATRIX skyView = mirrored;
  skyView._41 = skyView._42 = skyView._43 = 0.0f;
  skyView._44 = 1.0f;
  device->SetTransform(D3DTS_VIEW, &skyView);
  SetRender(device, D3DRS_ALPHABLENDENABLE, FALSE);
  SetRender(device, D3DRS_LIGHTING, FALSE);
  SetRender(device, D3DRS_ZENABLE, FALSE);
  device->SetVertexShader(kLitVertexFvf);
  skyBox.Render(device, 0);

  // Nothing below the water plane is mirrored. The bell, the grass and the sun are left out.
  device->SetVertexShader(kLitVertexFvf);
  SetRender(device, D3DRS_ALPHABLENDENABLE, FALSE);
  SetRender(device, D3DRS_ZENABLE, TRUE);
  SetRender(device, D3DRS_LIGHTING, TRUE);
  device->SetClipPlane(0, plane);
  SetRender(device, D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
  device->SetTransform(D3DTS_VIEW, &mirrored);
  ExtractFrustumPlanes(device, g_frustumPlanes);
  land.Render(device);
  sceneMap.Render(device);
  g_boatModel.Render(device);

  SetTreeStates(device);
  SetRender(device, D3DRS_CLIPPLANEENABLE, 0);
  SetRender(device, D3DRS_CULLMODE, D3DCULL_CCW);
  SetTreeConstants(device);
  // The main pass fills the buffers after this one, so the first frame mirrors no trees.
  DrawTrees(device, g_billboardInverseShader, false);

  SetRender(device, D3DRS_ALPHATESTENABLE, FALSE);
  device->SetTransform(D3DTS_VIEW, &view);
  ExtractFrustumPlanes(device, g_frustumPlanes);
  kept.Restore(device);
}

void SceneApp::CaptureFrame(IDirect3DDevice8* device) {
  if (!crossFade.valid) return;
  device->BeginScene();
  {
    KeptTargets kept;
    if (kept.SwitchTo(device, crossFade.target, crossFade.depth)) {
      ClearTarget(device, 0xff000000);
      // The view is still the ending shot's: FrameMove sets the new one afterwards.
      RenderScene(device);
      kept.Restore(device);
    }
  }
  device->EndScene();
}

// The water's colour is the reflection, bent by the bump texture on the bump path, or times
// (0.6, 0.6, 0.65) on the plain one.
void SceneApp::DrawWater(IDirect3DDevice8* device) {
  SetRender(device, D3DRS_LIGHTING, FALSE);
  SetRender(device, D3DRS_ZENABLE, TRUE);
  SetRender(device, D3DRS_ALPHABLENDENABLE, FALSE);
  const bool bump = BumpWaterPath();
  if (bump) {
    g_textureManager.SetTexture(0, g_bumpTexture);
    SetStage(device, 0, D3DTSS_TEXCOORDINDEX, 0);
    SetStage(device, 0, D3DTSS_BUMPENVMAT00, FloatAsDword(g_bumpEnvMatrix._11));
    SetStage(device, 0, D3DTSS_BUMPENVMAT01, FloatAsDword(g_bumpEnvMatrix._12));
    SetStage(device, 0, D3DTSS_BUMPENVMAT10, FloatAsDword(g_bumpEnvMatrix._21));
    SetStage(device, 0, D3DTSS_BUMPENVMAT11, FloatAsDword(g_bumpEnvMatrix._22));
    SetStage(device, 0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    SetStage(device, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStage(device, 0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTexture(1, g_reflectionTexture);
    SetStage(device, 1, D3DTSS_TEXCOORDINDEX, 1);
    SetStage(device, 1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStage(device, 1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetVertexConstant(device, 0, 1.0f, 0.49f, -0.01f, 1.0f);
    SetVertexConstant(device, 1, 1.0f, 0.485f, 0.005f, 1.0f);
  } else {
    SetStage(device, 0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTexture(0, g_reflectionTexture);
    SetVertexConstant(device, 0, 1.0f, 0.5f, 0.001f, 1.0f);
    SetVertexConstant(device, 1, 1.0f, 0.5f, 0.005f, 1.0f);
    SetVertexConstant(device, 2, 0.6f, 0.6f, 0.65f, 1.0f);
  }
  D3DXMATRIX world, view, projection, viewProjection;
  device->GetTransform(D3DTS_WORLD, &world);
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  D3DXMatrixMultiply(&viewProjection, &view, &projection);
  SetMatrixConstant(device, 8, viewProjection);
  SetMatrixConstant(device, 4, TransposedProduct(world, viewProjection));
  SetVertexConstant(device, 10, 1.0f, 1000.0f, 1000.0f, 0.0f);
  SetVertexConstant(device, 20, 0.0f, 10.0f, 5.0f, 0.0f);
  if (g_waterShader != 0 && g_waterVertexBuffer != nullptr) {
    device->SetVertexShader(g_waterShader);
    device->SetStreamSource(0, g_waterVertexBuffer, sizeof(WaterVertex));
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(g_waterTriangleCount));
  }
  SetStage(device, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTexture(1, nullptr);
}

// Alpha-tested, not blended: a texel shows where texture alpha x vertex alpha reaches 0x30.
void SceneApp::SetTreeStates(IDirect3DDevice8* device) {
  SetRender(device, D3DRS_ZENABLE, TRUE);
  SetStage(device, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  SetStage(device, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  SetStage(device, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  SetRender(device, D3DRS_ALPHATESTENABLE, TRUE);
  SetRender(device, D3DRS_ALPHABLENDENABLE, FALSE);
  SetRender(device, D3DRS_LIGHTING, FALSE);
  SetRender(device, D3DRS_ALPHAREF, 0x30);
  SetStage(device, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  SetStage(device, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  SetStage(device, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
}

void SceneApp::SetTreeConstants(IDirect3DDevice8* device) {
  SetTreeViewConstants(device);
  SetTreeSwayConstants(device);
}

// Once: every tree of each type into its buffer, at most kMaxTreesPerType of a type.
void SceneApp::FillTreeBuffers() {
  for (int i = 0; i < kTreeTypesDrawn; ++i) {
    TreeType& type = g_treeTypes[i];
    auto* vertices = static_cast<BillboardVertex*>(g_bufferManager.LockVertexBuffer(type.vertexBuffer));
    if (vertices == nullptr) {
      type.triangleCount = 0;
      continue;
    }
    const int trees = WriteTreeVertices(i, g_billboards, g_billboardCount, g_billboardTemplate, vertices,
                                        kMaxTreesPerType);
    g_bufferManager.UnlockVertexBuffer(type.vertexBuffer);
    type.triangleCount = 2 * trees;
  }
}

// One draw per tree type; `skipEmpty` leaves out the types without trees.
void SceneApp::DrawTrees(IDirect3DDevice8* device, DWORD shader, bool skipEmpty) {
  if (shader == 0) return;
  for (int i = 0; i < kTreeTypesDrawn; ++i) {
    const TreeType& type = g_treeTypes[i];
    if (skipEmpty && type.triangleCount <= 0) continue;
    g_bufferManager.BindVertexBuffer(0, type.vertexBuffer);
    device->SetVertexShader(shader);
    g_textureManager.SetTexture(0, type.texture);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(type.triangleCount));
  }
}

void SceneApp::DrawTerrainAndModels(IDirect3DDevice8* device) {
  SetVertexConstant(device, 1, g_animationClock, 0, 0, 0);
  SetRender(device, D3DRS_LIGHTING, TRUE);
  SetRender(device, D3DRS_ZENABLE, TRUE);
  SetRender(device, D3DRS_ALPHATESTENABLE, FALSE);
  SetRender(device, D3DRS_ALPHABLENDENABLE, FALSE);
  SetRender(device, D3DRS_DESTBLEND, D3DBLEND_ONE);
  SetRender(device, D3DRS_AMBIENT, 0xff191919);
  SetStage(device, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  SetStage(device, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  SetStage(device, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  SetStage(device, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  SetStage(device, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  SetStage(device, 1, D3DTSS_TEXCOORDINDEX, 1);
  SetStage(device, 1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  SetStage(device, 1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  SetStage(device, 1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTexture(1, nullptr);
  land.Render(device);
  sceneMap.Render(device);
}

void SceneApp::DrawGrass(IDirect3DDevice8* device) {
  SetRender(device, D3DRS_LIGHTING, FALSE);
  SetRender(device, D3DRS_ZENABLE, TRUE);
  SetRender(device, D3DRS_ZWRITEENABLE, TRUE);
  SetRender(device, D3DRS_ALPHABLENDENABLE, TRUE);
  SetRender(device, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  SetRender(device, D3DRS_DESTBLEND, D3DBLEND_ONE);
  SetRender(device, D3DRS_ALPHATESTENABLE, TRUE);
  SetRender(device, D3DRS_ALPHAREF, 0x30);
  SetRender(device, D3DRS_AMBIENT, 0xff4b4b4b);
  device->SetVertexShader(kLitVertexFvf);
  SetStage(device, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  SetStage(device, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  SetStage(device, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  SetStage(device, 0, D3DTSS_TEXCOORDINDEX, 0);
  SetStage(device, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  // Set as it always was; with the transform flags off it does nothing.
  D3DXMATRIX texture(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
  device->SetTransform(D3DTS_TEXTURE0, &texture);
  RenderGrass(device);
}

void SceneApp::DrawFlare(IDirect3DDevice8* device) {
  SetRender(device, D3DRS_AMBIENT, 0xffffffff);
  SetRender(device, D3DRS_ZENABLE, TRUE);
  SetRender(device, D3DRS_ZWRITEENABLE, TRUE);
  SetStage(device, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  SetStage(device, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  SetStage(device, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  SetRender(device, D3DRS_LIGHTING, FALSE);
  SetRender(device, D3DRS_ALPHABLENDENABLE, TRUE);
  SetRender(device, D3DRS_ZENABLE, FALSE);
  SetRender(device, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  SetRender(device, D3DRS_DESTBLEND, D3DBLEND_ONE);
  sun.RenderGlowAndFlare(device, 1.0f);
}
