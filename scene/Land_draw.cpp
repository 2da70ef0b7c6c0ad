// Drawing the terrain: every layer's opaque list, then every blended list added on top.
#include <algorithm>

#include "Land.h"
#include "TextureManager.h"

namespace {

constexpr DWORD kSelectedMarker = 0xFFFF00FF;
constexpr DWORD kPlainMarker = 0xFFFFFFFF;

}  // namespace

// The blended pass relies on the caller's blend factors (source alpha, destination one): each
// copy adds its layer's texture, weighted by the vertex alpha, onto the black base triangles
// of the opaque pass; z testing at less-or-equal lets the copies pass over their base.
void Land::Render(IDirect3DDevice8* device) {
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
  if (showEditorMarkers != 0) RenderEditorMarkers(device);
}

bool Land::Selected(int c, int r) const {
  const size_t count = std::min(static_cast<size_t>(std::max(selectionCount, 0)), selection.size());
  for (size_t i = 0; i < count; ++i)
    if (selection[i].column == c && selection[i].row == r) return true;
  return false;
}

// Each point sets the ambient colour; only selected ones draw the marker.
void Land::RenderEditorMarkers(IDirect3DDevice8* device) {
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      points[static_cast<size_t>(r) * width + c].markerColour = Selected(c, r) ? kSelectedMarker : kPlainMarker;
  device->LightEnable(0, FALSE);
  for (const LandPoint& point : points) {
    device->SetRenderState(D3DRS_AMBIENT, point.markerColour);
    if (point.markerColour != kSelectedMarker) continue;
    marker.showAxes = 1;
    marker.SetPosition(point.position.x, point.position.y, point.position.z);
    marker.Render(device);
    marker.showAxes = 0;
  }
  device->LightEnable(0, TRUE);
}
