// Model: the two drawing passes with culling and material binding, and the axes gizmo.
#include "BufferManager.h"
#include "MathUtils.h"
#include "Model.h"
#include "TextureManager.h"

namespace {

constexpr int kNoMaterialYet = -2;  // distinct from -1 (no material) and every index
constexpr int kOpaquePass = 0, kAlphaPass = 1;
constexpr DWORD kAxisXColour = 0xFF00FFFF, kAxisZColour = 0xFFFFFF00, kAxisYColour = 0xFFFFFFFF;
constexpr DWORD kHighlightColour = 0xFFFF00FF;

void StartPass(IDirect3DDevice8* device, int pass, bool blendAll, int32_t alphaRef) {
  if (pass == kOpaquePass) {
    if (blendAll) device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    return;
  }
  if (blendAll) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(alphaRef));
    return;
  }
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(alphaRef));
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// The alpha pass puts the resting blend pair's destination (ONE) back.
void EndPass(IDirect3DDevice8* device, int pass, bool blendAll) {
  if (pass == kOpaquePass) {
    if (blendAll) device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    return;
  }
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
}

// The eight corners of an axis-aligned box.
void BoxCorners(const BoxBounds& b, D3DXVECTOR3 corners[8]) {
  for (int c = 0; c < 8; ++c)
    corners[c] = D3DXVECTOR3((c & 1) ? b.x0 : b.x1, (c & 2) ? b.y0 : b.y1, (c & 4) ? b.z0 : b.z1);
}

LitVertex AxisVertex(float x, float y, float z, DWORD colour) {
  LitVertex v{};
  v.x = x;
  v.y = y;
  v.z = z;
  v.colour = colour;
  return v;
}

}  // namespace

bool Model::MeshVisible(int meshIndex) const {
  if (frustumCulling == 0) return true;
  D3DXVECTOR3 corners[8];
  if (boxCulling != 0) {
    const ModelMesh& mesh = meshes[static_cast<size_t>(meshIndex)];
    BoxCorners(TransformBoxBounds(
                   {mesh.boxMin.x, mesh.boxMax.x, mesh.boxMin.y, mesh.boxMax.y, mesh.boxMin.z, mesh.boxMax.z}, world),
               corners);
  } else {
    if (cornerArray == nullptr) return true;  // no corners given: nothing to cull by
    const float* c = cornerArray + 24 * meshIndex;
    for (int i = 0; i < 8; ++i) corners[i] = D3DXVECTOR3(c[3 * i], c[3 * i + 1], c[3 * i + 2]);
  }
  return IsBoxInFrustum(corners, g_frustumPlanes);
}

void Model::BindMaterial(IDirect3DDevice8* device, int materialIndex) {
  if (materialIndex < 0 || static_cast<size_t>(materialIndex) >= materials.size()) {
    device->SetTexture(0, nullptr);
    return;
  }
  const ModelMaterial& material = materials[static_cast<size_t>(materialIndex)];
  g_textureManager.SetTexture(0, material.texture0);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, material.wrapU != 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_MIRROR);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, material.wrapV != 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_MIRROR);
}

void Model::RenderPass(IDirect3DDevice8* device, int pass, int* lastMaterial) {
  StartPass(device, pass, alphaBlendAll != 0, alphaRef);
  for (int i = 0; i < meshCount; ++i) {
    const ModelMesh& mesh = meshes[static_cast<size_t>(i)];
    if (mesh.points.empty() || !MeshVisible(i)) continue;
    g_bufferManager.BindVertexBuffer(0, mesh.vertexBuffer);
    if (vertexShader != 0) device->SetVertexShader(vertexShader);
    for (const FaceGroup& group : mesh.groups) {
      if (group.faceCount <= 0 || (group.alpha != 0) != (pass == kAlphaPass)) continue;
      if (texturing != 0 && group.materialIndex != *lastMaterial) {
        BindMaterial(device, group.materialIndex);
        *lastMaterial = group.materialIndex;
      }
      g_bufferManager.SetIndices(group.indexBuffer);
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(mesh.vertexCount), 0,
                                   static_cast<UINT>(group.faceCount));
    }
  }
  EndPass(device, pass, alphaBlendAll != 0);
}

void Model::Render(IDirect3DDevice8* device) {
  if (device == nullptr) return;
  D3DXMATRIX saved;
  device->GetTransform(D3DTS_WORLD, &saved);
  device->SetTransform(D3DTS_WORLD, &world);
  int lastMaterial = kNoMaterialYet;  // remembered across both passes
  RenderPass(device, kOpaquePass, &lastMaterial);
  RenderPass(device, kAlphaPass, &lastMaterial);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetTransform(D3DTS_WORLD, &saved);
  if (showAxes != 0) RenderAxes(device);
}

void Model::BuildAxesVertices() {
  auto* v = static_cast<LitVertex*>(g_bufferManager.LockVertexBuffer(axesBuffer));
  if (v == nullptr) return;
  const D3DXVECTOR3 diagonal(boxMax.x - boxMin.x, boxMax.y - boxMin.y, boxMax.z - boxMin.z);
  const float length = Vec3Length(diagonal) * sizeRatio / 4.0f;
  const D3DXVECTOR3& p = position;
  v[0] = AxisVertex(p.x + length, p.y, p.z, kAxisXColour);
  v[1] = AxisVertex(p.x, p.y, p.z, kAxisXColour);
  v[2] = AxisVertex(p.x, p.y, p.z + length, kAxisZColour);
  v[3] = AxisVertex(p.x, p.y, p.z, kAxisZColour);
  v[4] = AxisVertex(p.x, p.y + length, p.z, kAxisYColour);
  v[5] = AxisVertex(p.x, p.y, p.z, kAxisYColour);
  for (int i = 0; i < 6; ++i) {
    v[6 + i] = v[i];
    v[6 + i].colour = kHighlightColour;
  }
  g_bufferManager.UnlockVertexBuffer(axesBuffer);
}

// The gizmo stands at the model's position under the caller's world transform.
void Model::RenderAxes(IDirect3DDevice8* device) {
  if (axesBuffer == kNoBuffer) return;  // never loaded: no gizmo to draw
  BuildAxesVertices();
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  DWORD fog = FALSE;
  device->GetRenderState(D3DRS_FOGENABLE, &fog);
  if (fog != FALSE) device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->SetTexture(0, nullptr);
  g_bufferManager.BindVertexBuffer(0, axesBuffer);
  device->DrawPrimitive(D3DPT_LINELIST, 0, 3);
  const int highlightStart = highlightedAxis == 1 ? 6 : highlightedAxis == 2 ? 10 : highlightedAxis == 3 ? 8 : -1;
  if (highlightStart >= 0) device->DrawPrimitive(D3DPT_LINELIST, static_cast<UINT>(highlightStart), 1);
  if (fog != FALSE) device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}
