// The terrain's layer textures and device objects.
#include "Land.h"

#include <cstdio>
#include <cstdlib>

#include "SceneArchive.h"
#include "TextureManager.h"

namespace {

constexpr char kTerrainTextureFolder[] = "Texture/Terra/";

}  // namespace

Land::Land() = default;

void Land::LoadLayerTextures() {
  for (int i = 0; i < layerCount; ++i) {
    char entry[sizeof kTerrainTextureFolder + LandLayer::kNameSize];
    std::snprintf(entry, sizeof entry, "%s%s", kTerrainTextureFolder, layers[i].name);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (ExtractSceneFile(entry, &data, &size) != 1) continue;  // a missing image: drawn untextured
    layers[i].texture = g_textureManager.LoadFromMemory(data, size, layers[i].name, kTerrainTextureFolder, 0);
    std::free(data);
  }
}

void Land::InitDeviceObjects(IDirect3DDevice8* device) {
  CreateLayerBuffers(device);
  BuildMesh();
  marker.InitDeviceObjects(device);
}

void Land::InvalidateDeviceObjects() {
  ReleaseLayerBuffers();
  marker.InvalidateDeviceObjects();
}

void Land::RestoreDeviceObjects() { marker.RestoreDeviceObjects(); }

// Opaque lists get two triangles per cell, which is all they can receive; each blended list
// gets exactly what the counting pass says it will receive. A list that would stay empty gets
// no buffer. When any creation fails the terrain is emptied: a mixed triangle needs its base
// in layer 0 and its copies in the others, so a partial set would draw wrong colours.
void Land::CreateLayerBuffers(IDirect3DDevice8* device) {
  ReleaseLayerBuffers();
  std::vector<int32_t> opaque, blended;
  CountLayerTriangles(&opaque, &blended);
  const int32_t cellTriangles = 2 * (width - 1) * (height - 1);
  bool failed = device == nullptr;
  for (int i = 0; i < layerCount && !failed; ++i) {
    LayerBuffers& buffers = layerBuffers[i];
    const int32_t counts[2] = {cellTriangles, blended[i]};
    IDirect3DVertexBuffer8** targets[2] = {&buffers.opaqueBuffer, &buffers.blendedBuffer};
    int32_t* capacities[2] = {&buffers.opaqueCapacity, &buffers.blendedCapacity};
    for (int k = 0; k < 2 && !failed; ++k) {
      if (counts[k] == 0) continue;
      const uint64_t bytes = uint64_t(counts[k]) * 3u * sizeof(LitVertex);
      failed = bytes > UINT32_MAX ||
               device->CreateVertexBuffer(static_cast<UINT>(bytes), kBufferUsage, kLitVertexFvf, D3DPOOL_MANAGED,
                                          targets[k]) != D3D_OK ||
               *targets[k] == nullptr;
      if (!failed) *capacities[k] = counts[k];
    }
  }
  if (failed) Clear();
}

void Land::ReleaseLayerBuffers() {
  for (LayerBuffers& buffers : layerBuffers) {
    if (buffers.opaqueBuffer != nullptr) buffers.opaqueBuffer->Release();
    if (buffers.blendedBuffer != nullptr) buffers.blendedBuffer->Release();
    buffers = LayerBuffers{};
  }
}

// The terrain as before any load: no layers, no grid, no buffers.
void Land::Clear() {
  ReleaseLayerBuffers();
  layerCount = 0;
  for (LandLayer& layer : layers) layer = LandLayer{};
  width = height = 0;
  points.clear();
  selection.clear();
  selectionCount = 0;
  extentX = cellX = extentZ = cellZ = 0;
}
