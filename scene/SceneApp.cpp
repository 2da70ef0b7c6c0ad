// SceneApp: construction, the options, the capability test, the fixed device states and the
// scene's own objects on the device around a reset and at the end.
#include "SceneApp.h"

#include <cmath>

#include "DefaultSettings.h"
#include "MathUtils.h"
#include "SceneGlobals.h"

namespace {

// The projection: 54 degrees across, 44 up, near 0.05 and far 300.
constexpr float kFovX = 0.94247776f;
constexpr float kFovY = 0.7679449f;
constexpr float kNear = 0.05f;
constexpr float kFar = 300.0f;

void SetStage(IDirect3DDevice8* device, DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  device->SetTextureStageState(stage, type, value);
}

void SetBlendAndFog(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  SetStage(device, 1, D3DTSS_TEXCOORDINDEX, 0);
  // Fog is never switched on; its range and colour are set all the same.
  device->SetRenderState(D3DRS_FOGSTART, FloatAsDword(0.0f));
  device->SetRenderState(D3DRS_FOGEND, FloatAsDword(2200.0f));
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
  device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xffa0a0a0);
}

void SetStageCascade(IDirect3DDevice8* device) {
  SetStage(device, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  SetStage(device, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  SetStage(device, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  SetStage(device, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  SetStage(device, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  SetStage(device, 1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  SetStage(device, 1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  SetStage(device, 1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  SetStage(device, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_ALPHAREF, 0x30);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  for (DWORD stage = 0; stage < 2; ++stage) {
    SetStage(device, stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    SetStage(device, stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    SetStage(device, stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    SetStage(device, stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    SetStage(device, stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  }
}

void SetShading(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
}

void SetMaterialAndLight(IDirect3DDevice8* device) {
  D3DMATERIAL8 material{};
  material.Diffuse = {0.95f, 0.95f, 0.95f, 1.0f};
  material.Ambient = {0.75f, 0.75f, 0.75f, 1.0f};
  material.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  material.Power = 200.0f;
  device->SetMaterial(&material);

  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {-0.5f, -0.75f, -0.5f};
  light.Diffuse = {0.95f, 0.95f, 0.95f, 0.0f};
  light.Specular = {0.9f, 0.9f, 0.9f, 0.0f};
  light.Ambient = {0.95f, 0.95f, 0.95f, 0.0f};
  // Ignored by a directional light, and set as they always were.
  light.Position = {261.4f, 55.3f, 265.5f};
  light.Range = 250.0f;
  light.Attenuation0 = 0.5f;
  light.Attenuation1 = 0.01f;
  light.Attenuation2 = 0.0001f;
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

void SetWorldAndProjection(IDirect3DDevice8* device) {
  D3DXMATRIX world;
  D3DXMatrixIdentity(&world);
  device->SetTransform(D3DTS_WORLD, &world);

  // Built by hand: _44 stays 1, so w is the view depth plus 1 and depth 1.0 lies at about
  // 6,300 units rather than at the far plane; the sky box and the fog end lie well inside it.
  D3DXMATRIX projection;
  D3DXMatrixIdentity(&projection);
  projection._11 = 1.0f / std::tan(kFovX / 2.0f);
  projection._22 = 1.0f / std::tan(kFovY / 2.0f);
  projection._33 = kFar / (kFar - kNear);
  projection._34 = 1.0f;
  projection._43 = -kNear * kFar / (kFar - kNear);
  device->SetTransform(D3DTS_PROJECTION, &projection);
}

}  // namespace

SceneApp::SceneApp() = default;

SceneApp::~SceneApp() = default;

void SceneApp::InitOptions() {
  overlayColour[0] = overlayColour[1] = overlayColour[2] = 255;
  glyphHeight = 0.06375f;
  glyphWidth = 0.047f;
  glyphSpacing = 0.79f;
  clockX = 0.69f;
  clockY = 0.92f;
  fpsX = 0.01f;
  fpsY = 0.01f;
  sfxOptionShown = 1;
  debugWindowed = 0;
  loggingEnabled = 0;
  useBumpWater = g_defaultUseBumpWater;
}

void SceneApp::CheckDeviceCaps() {
  D3DCAPS8 caps{};
  IDirect3D8* direct3D = videoSettings.direct3D;
  g_bumpCapable = direct3D != nullptr && SUCCEEDED(direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps)) &&
                          (caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP) != 0
                      ? 1
                      : 0;
}

HRESULT SceneApp::RestoreDeviceStates(IDirect3DDevice8* device) {
  g_clearColour = 0xff000000;
  SetBlendAndFog(device);
  SetStageCascade(device);
  SetShading(device);
  SetMaterialAndLight(device);
  SetWorldAndProjection(device);
  for (DWORD stage = 0; stage < 4; ++stage) {
    SetStage(device, stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    SetStage(device, stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  }
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  return 0;
}

// The scene keeps these until the saver ends; the framework releases the device right after.
HRESULT SceneApp::ReleaseDeviceObjects() {
  sun.InvalidateDeviceObjects();
  crossFade.Release();
  ReleaseReflectionTarget();
  if (g_waterVertexBuffer != nullptr) g_waterVertexBuffer->Release();
  g_waterVertexBuffer = nullptr;
  ReleaseGrassObjects(device);
  for (DWORD* shader : {&g_waterShader, &g_billboardShader, &g_billboardInverseShader}) {
    if (*shader != 0 && device != nullptr) device->DeleteVertexShader(*shader);
    *shader = 0;
  }
  return 0;
}

// A reset succeeds only once every default-pool object is gone; the scene's own go here and
// come back in RecreateDefaultPoolObjects.
HRESULT SceneApp::ReleaseDefaultPoolObjects() {
  ReleaseReflectionTarget();
  crossFade.InvalidateDeviceObjects();
  return 0;
}

HRESULT SceneApp::RecreateDefaultPoolObjects(IDirect3DDevice8* target) {
  CreateReflectionTarget(target);
  crossFade.RestoreDeviceObjects(target);
  return 0;
}
