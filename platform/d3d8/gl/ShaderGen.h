// Generated GLSL for fixed-function vertex processing and the texture-stage cascade.
//
// Each is described by a small key of bytes taken from the device state; equal keys give
// equal programs, so the program cache finds them by key. The generated shaders use the names
// the translated vertex shaders use: d3d_Diffuse, d3d_Specular, d3d_TexCoord[8], d3d_Fog,
// d3d_PositionFixup and d3d_ClipPlane[6].
#pragma once

#include <cstdint>
#include <string>

#include "DeviceState.h"
#include "Formats.h"

namespace d3d8gl {

struct FixedVertexKey {
  uint8_t pretransformed = 0;
  uint8_t hasNormal = 0, hasDiffuse = 0, hasSpecular = 0;
  uint8_t texCoordSize[8] = {};  // components of each input set, 0 when absent
  uint8_t lighting = 0, specular = 0, localViewer = 0, normalize = 0;
  uint8_t diffuseSource = 0, specularSource = 0, ambientSource = 0, emissiveSource = 0;  // D3DMCS_ resolved
  uint8_t lightCount = 0;
  uint8_t lightType[d3d8impl::kMaxActiveLights] = {};
  uint8_t fogMode = 0;  // 0 none, 1 exp, 2 exp2, 3 linear, 4 from specular alpha
  uint8_t rangeFog = 0;
  uint8_t flat = 0;
  uint8_t clipPlanes = 0;              // planes up to the last enabled one (distances written)
  uint8_t stageCount = 0;              // stages whose coordinates are computed
  uint8_t points = 0;                  // point lists: the point size is written
  uint8_t specularOut = 0, fogOut = 0; // the stages read d3d_Specular / d3d_Fog
  uint8_t viewPosition = 0;            // something needs the camera-space position
  uint8_t texSet[8] = {};              // coordinate set read by each stage
  uint8_t texGen[8] = {};              // D3DTSS_TCI_ generation mode >> 16
  uint8_t texTransform[8] = {};        // D3DTTFF count, 0 when off
};

struct StageKey {
  struct Stage {
    uint8_t colorOp = 0, colorArg[3] = {}, alphaOp = 0, alphaArg[3] = {};  // arg index 0 = ARG0
    uint8_t resultTemp = 0, hasTexture = 0, projectDivide = 0;  // component to divide by + 1, 0 for none
  };
  Stage stages[d3d8impl::kMaxStages];
  uint8_t stageCount = 0;  // stages before the first disabled one
  uint8_t alphaFunc = 0;   // D3DCMP_ when the alpha test is on, 0 when off
  uint8_t fog = 0, specularAdd = 0, flat = 0;
  uint8_t readsSpecular = 0;  // an argument or the specular add reads d3d_Specular
  uint8_t texCoords = 8;   // size of d3d_TexCoord: 8 from vertex shaders, the active stages otherwise
};

// lightOrder receives the slots of the enabled lights in the order of the key's lights.
FixedVertexKey FixedVertexKeyFromState(const d3d8impl::DeviceState& state, const d3d8impl::VertexLayout& layout,
                                       bool points, int* lightOrder);
// Sets viewPosition from the rest of a finished key.
void NoteViewPosition(FixedVertexKey* key);
// Coordinate sets passed from a fixed-function vertex shader to the stages: one at least.
int FixedTexCoordCount(uint8_t stageCount);
StageKey StageKeyFromState(const d3d8impl::DeviceState& state, bool programmableVertices);

std::string FixedFunctionVertexGlsl(const FixedVertexKey& key);
std::string StageFragmentGlsl(const StageKey& key);

// The key as bytes, for the cache.
template <class Key>
std::string KeyBytes(const Key& key) {
  return std::string(reinterpret_cast<const char*>(&key), sizeof key);
}

}  // namespace d3d8gl
