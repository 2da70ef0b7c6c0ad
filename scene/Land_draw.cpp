// Drawing the terrain: every layer's opaque list, then every blended list added on top.
#include "Land.h"
#include "TextureManager.h"

// The blended pass relies on the caller's blend factors (source alpha, destination one): each
// copy adds its layer's texture, weighted by the vertex alpha, onto the black base triangles
// of the opaque pass; z testing at less-or-equal lets the copies pass over their base.
void Land::Render(IDirect3DDevice8* device) const {
  if (device == nullptr) return;
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetVertexShader(kLitVertexFvf);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  for (int i = 0; i < layerCount; ++i) {
    const LayerBuffers& buffers = layerBuffers[i];
    if (buffers.opaqueTriangles <= 0 || buffers.opaqueBuffer == nullptr) continue;
    device->SetStreamSource(0, buffers.opaqueBuffer, sizeof(LitVertex));
    // A terrain without named layers is drawn untextured.
    if (layerCount == 1)
      device->SetTexture(0, nullptr);
    else
      g_textureManager.SetTexture(0, layers[i].texture);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(buffers.opaqueTriangles));
  }
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  for (int i = 0; i < layerCount; ++i) {
    const LayerBuffers& buffers = layerBuffers[i];
    if (buffers.blendedTriangles <= 0 || buffers.blendedBuffer == nullptr) continue;
    device->SetStreamSource(0, buffers.blendedBuffer, sizeof(LitVertex));
    g_textureManager.SetTexture(0, layers[i].texture);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(buffers.blendedTriangles));
  }
  // The placed models draw next and set no blend state of their own.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}
