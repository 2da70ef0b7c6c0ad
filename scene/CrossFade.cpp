#include "CrossFade.h"

#include <cmath>

#include <d3dx8tex.h>

#include "BufferManager.h"
#include "VertexTypes.h"

namespace {

constexpr float kQuadDepth = 0.99f;
constexpr float kQuadRhw = 0.5f;
constexpr float kOpaque = 255.0f;

template <class T>
void ReleaseAndClear(T** object) {
  if (*object != nullptr) (*object)->Release();
  *object = nullptr;
}

}  // namespace

CrossFade::CrossFade() = default;

UINT CrossFade::TargetSide(UINT maxTextureWidth) { return maxTextureWidth < kMaxSide ? maxTextureWidth : kMaxSide; }

DWORD CrossFade::AlphaByte(float alpha) {
  if (!(std::fabs(alpha) < 2147483648.0f)) return 0;
  return static_cast<DWORD>(static_cast<int32_t>(alpha)) & 0xff;
}

HRESULT CrossFade::CreateTargets(IDirect3DDevice8* device) {
  D3DCAPS8 caps{};
  HRESULT hr = device->GetDeviceCaps(&caps);
  if (FAILED(hr)) return hr;
  const UINT side = TargetSide(caps.MaxTextureWidth);
  hr = D3DXCreateTexture(device, side, side, 1, D3DUSAGE_RENDERTARGET, colourFormat, D3DPOOL_DEFAULT, &target);
  if (FAILED(hr)) {
    target = nullptr;
    return hr;
  }
  hr = device->CreateDepthStencilSurface(side, side, depthFormat, D3DMULTISAMPLE_NONE, &depth);
  if (FAILED(hr)) {
    // An unusable target would only hold video memory (and block a later device reset).
    depth = nullptr;
    ReleaseAndClear(&target);
    return hr;
  }
  return D3D_OK;
}

void CrossFade::CreateQuad() {
  if (quad == kNoBuffer) g_bufferManager.CreateVertexBuffer(&quad, kScreenVertexFvf, 4);
  auto* vertices = static_cast<ScreenVertex*>(g_bufferManager.LockVertexBuffer(quad));
  if (vertices == nullptr) return;
  // z and rhw stay as written here; every draw rewrites the rest.
  const float us[4] = {0, 0, 1, 1};
  const float vs[4] = {1, 0, 1, 0};
  for (int i = 0; i < 4; ++i)
    vertices[i] = ScreenVertex(D3DXVECTOR3(0, 0, kQuadDepth), kQuadRhw, us[i], vs[i], 0xffffffff);
  g_bufferManager.UnlockVertexBuffer(quad);
}

void CrossFade::Create(IDirect3DDevice8* device, D3DFORMAT colour, D3DFORMAT depthFmt) {
  Release();
  restorePending = 0;
  if (device == nullptr) return;
  colourFormat = colour;
  depthFormat = depthFmt;
  if (FAILED(CreateTargets(device))) return;
  valid = 1;
  CreateQuad();
}

void CrossFade::Reset() {
  if (!valid) return;
  alpha = fadeIn ? 0.0f : kOpaque;
}

void CrossFade::Update(float dt) {
  if (!valid) return;
  if (fadeIn) {
    alpha += dt * speed;
    if (alpha > kOpaque) alpha = kOpaque;
  } else {
    alpha -= dt * speed;
    if (alpha < 0.0f) alpha = 0.0f;
  }
}

void CrossFade::Render(IDirect3DDevice8* device) {
  // Without its quad (a full buffer table) a draw would take whatever stream was bound last.
  if (!valid || device == nullptr || quad == kNoBuffer) return;
  const DWORD a = AlphaByte(alpha) << 24;
  DWORD alphaOp = D3DTOP_MODULATE, alphaArg2 = D3DTA_DIFFUSE;
  device->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp);
  device->GetTextureStageState(0, D3DTSS_ALPHAARG2, &alphaArg2);

  device->SetRenderState(D3DRS_ZENABLE, 0);
  // The quad's alpha alone weighs the pictures, whatever alpha the captured picture carries.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

  // The frame, scaled by 1 - a.
  g_bufferManager.FillScreenQuad(quad, 0, 0, 1, 1, a | 0xffffff, 0, 0, 1, 1);
  device->SetVertexShader(kScreenVertexFvf);
  g_bufferManager.BindVertexBuffer(0, quad);
  device->SetTexture(0, nullptr);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);

  // Plus the captured picture, stretched over the viewport and tinted, weighed by a.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  g_bufferManager.FillScreenQuad(quad, 0, 0, 1, 1, a | DWORD{r} << 16 | DWORD{g} << 8 | DWORD{b}, 0, 0, 1, 1);
  device->SetTexture(0, target);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);

  // Unbound, so the next capture never draws into a texture being sampled and a device reset
  // finds nothing of the default pool held by the stage.
  device->SetTexture(0, nullptr);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, alphaArg2);
  device->SetRenderState(D3DRS_ZENABLE, 1);
}

void CrossFade::Release() {
  ReleaseAndClear(&target);
  ReleaseAndClear(&depth);
  valid = 0;
}

void CrossFade::InvalidateDeviceObjects() {
  if (valid) restorePending = 1;
  Release();
}

void CrossFade::RestoreDeviceObjects(IDirect3DDevice8* device) {
  if (!restorePending || device == nullptr) return;
  restorePending = 0;
  if (FAILED(CreateTargets(device))) return;
  valid = 1;
  ClearTarget(device);
}

// Black and opaque, so the rest of a fade under way is defined.
void CrossFade::ClearTarget(IDirect3DDevice8* device) {
  IDirect3DSurface8* kept = nullptr;
  IDirect3DSurface8* keptDepth = nullptr;
  IDirect3DSurface8* level = nullptr;
  device->GetRenderTarget(&kept);
  device->GetDepthStencilSurface(&keptDepth);
  target->GetSurfaceLevel(0, &level);
  if (kept != nullptr && level != nullptr && SUCCEEDED(device->SetRenderTarget(level, depth))) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    device->SetRenderTarget(kept, keptDepth);
  }
  ReleaseAndClear(&level);
  ReleaseAndClear(&keptDepth);
  ReleaseAndClear(&kept);
}
