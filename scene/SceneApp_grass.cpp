// The scene application's grass: building the cells' buffers and the shader, and drawing.
#include <d3dx8math.h>

#include "Grass.h"
#include "MathUtils.h"
#include "SceneApp.h"
#include "SceneResources.h"
#include "TextureManager.h"

namespace {

constexpr char kGrassShaderEntry[] = "shaders\\grass.vsh";

// Position in v0, texture coordinates in v7, from stream 0.
const DWORD kGrassShaderDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(7, D3DVSDT_FLOAT2),
                                         D3DVSD_END()};

// What a previous BuildGrass made on this device.
void ReleaseGrass(IDirect3DDevice8* device) {
  for (GrassCell& cell : g_grassCells)
    if (cell.buffer != nullptr) cell.buffer->Release();
  g_grassCells.clear();
  if (g_grassShader != 0 && device != nullptr) device->DeleteVertexShader(g_grassShader);
  g_grassShader = 0;
}

// A cell whose buffer cannot be made or filled keeps its tufts but no buffer, and is never
// drawn. Its size factors are drawn all the same, so the random sequence does not depend on it.
void FillGrassCell(IDirect3DDevice8* device, GrassCell* cell) {
  if (cell->blades.empty()) return;
  const uint64_t bytes = uint64_t(cell->blades.size()) * kGrassVerticesPerTuft * sizeof(GrassVertex);
  IDirect3DVertexBuffer8* buffer = nullptr;
  BYTE* data = nullptr;
  const bool made = device != nullptr && bytes <= UINT32_MAX &&
                    device->CreateVertexBuffer(static_cast<UINT>(bytes), D3DUSAGE_WRITEONLY, kGrassVertexFvf,
                                               D3DPOOL_MANAGED, &buffer) == D3D_OK &&
                    buffer != nullptr;
  if (made && buffer->Lock(0, 0, &data, 0) == D3D_OK && data != nullptr) {
    WriteGrassCellVertices(cell, reinterpret_cast<GrassVertex*>(data));
    buffer->Unlock();
    cell->buffer = buffer;
    return;
  }
  if (buffer != nullptr) buffer->Release();
  for (size_t b = 0; b < cell->blades.size(); ++b) DrawGrassTuftSize();
}

// c4..c7: the transposed product of a 0.25 scale (buffer space to world), view and projection.
void SetGrassConstants(IDirect3DDevice8* device) {
  SetVertexConstant(device, 0, 0, 0.5f, 1, 2);
  SetVertexConstant(device, 1, g_animationClock, 0, 0, 0);
  SetVertexConstant(device, 8, -0.16161616f, 0.0083333f, -0.00019841f, 0.0000027557f);
  SetVertexConstant(device, 10, 1.07f, 0, 0, 0);
  SetVertexConstant(device, 11, 2.4f, 2.4f, 0, 0.25f);
  SetVertexConstant(device, 12, -2.2f, -1.133f, -0.233f, -0.1f);
  SetVertexConstant(device, 13, 1.9f, 1.9f, 0.9f, 0.3f);
  SetVertexConstant(device, 14, -0.006f, -0.012f, 0.024f, 0.048f);
  SetVertexConstant(device, 15, -0.003f, -0.006f, -0.012f, -0.048f);
  SetVertexConstant(device, 16, 0.225f, 0.45f, 0.525f, 0.63f);
  SetVertexConstant(device, 17, 4, D3DX_PI / 2, D3DX_PI, 2 * D3DX_PI);
  SetVertexConstant(device, 18, 0.35f, 0.1f, 0.1f, 0.03f);
  SetVertexConstant(device, 19, 0.6f, 0.7f, 0.2f, 0);
  D3DXMATRIX scale, view, projection, m, transposed;
  D3DXMatrixScaling(&scale, 0.25f, 0.25f, 0.25f);
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  D3DXMatrixMultiply(&m, &scale, &view);
  D3DXMatrixMultiply(&m, &m, &projection);
  D3DXMatrixTranspose(&transposed, &m);
  device->SetVertexShaderConstant(4, &transposed, 4);
}

void SetGrassStates(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHAREF, 0x64);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);  // with the scene's greater-or-equal
  g_textureManager.SetTexture(0, g_grassTexture);
  device->SetVertexShader(g_grassShader);
}

bool CellVisible(const GrassCell& cell) {
  const D3DXVECTOR3 lo = cell.boxMin, hi = cell.boxMax;
  const D3DXVECTOR3 corners[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
                                  {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
  return IsBoxInFrustum(corners, g_frustumPlanes);
}

}  // namespace

void SceneApp::BuildGrass(IDirect3DDevice8* device) {
  ReleaseGrass(device);
  g_grassCells = MakeGrassCells(land);
  PlaceGrassBlades(land, g_grassPoints, &g_grassCells);
  for (GrassCell& cell : g_grassCells) FillGrassCell(device, &cell);
  // Without the source, or with one that does not assemble or is refused, no grass is drawn.
  g_grassShader = CreateSceneShader(device, kGrassShaderEntry, kGrassShaderDeclaration);
}

void SceneApp::ReleaseGrassObjects(IDirect3DDevice8* device) { ReleaseGrass(device); }

void SceneApp::RenderGrass(IDirect3DDevice8* device) {
  if (device == nullptr || g_grassShader == 0) return;
  SetGrassConstants(device);
  SetGrassStates(device);
  for (const GrassCell& cell : g_grassCells) {
    if (cell.buffer == nullptr || !CellVisible(cell)) continue;
    device->SetStreamSource(0, cell.buffer, sizeof(GrassVertex));
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(cell.blades.size() * 4));
  }
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
}
