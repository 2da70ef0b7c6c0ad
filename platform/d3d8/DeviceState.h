// Everything a device's Set* calls record, with Direct3D 8's documented defaults, and the
// dirty groups the GL back end applies before the next draw.
#pragma once

#include <d3d8.h>

#include <cstdint>

namespace d3d8impl {

class Texture;
class VertexBuffer;
class IndexBuffer;

constexpr int kMaxStages = 8;
constexpr int kMaxStreams = 16;
constexpr int kLightSlots = 32;      // indices a light may be set at
constexpr int kMaxActiveLights = 8;  // lights enabled at once
constexpr int kMaxClipPlanes = 6;
constexpr int kVsConstants = 96;
constexpr int kRenderStateCount = 256;   // D3DRS_ values are below this
constexpr int kStageStateCount = 32;     // D3DTSS_ values are below this

// GL state groups, each applied by one function of the back end's table.
enum DirtyGroup : uint32_t {
  kDirtyBlend = 1u << 0,       // ALPHABLENDENABLE, SRCBLEND, DESTBLEND, BLENDOP
  kDirtyDepth = 1u << 1,       // ZENABLE, ZWRITEENABLE, ZFUNC, ZBIAS
  kDirtyStencil = 1u << 2,     // STENCIL*
  kDirtyRaster = 1u << 3,      // CULLMODE, FILLMODE, SHADEMODE, COLORWRITEENABLE, POINTSIZE
  kDirtyViewport = 1u << 4,    // viewport (and the render target's height behind it)
  kDirtyClipEnable = 1u << 5,  // CLIPPLANEENABLE
  kDirtySamplers = 1u << 6,    // ADDRESS*, *FILTER, BORDERCOLOR, MAXANISOTROPY, LOD bias
  kDirtyTextures = 1u << 7,    // SetTexture
  kDirtyAll = 0xFFu,
};

// Uniform groups: a serial per group moves on each change; a program re-uploads a group
// whose serial it has not seen.
enum UniformGroup {
  kUniformTransforms = 0,  // world, view, projection, texture transforms
  kUniformLighting,        // material, lights, AMBIENT
  kUniformFog,             // FOGSTART, FOGEND, FOGDENSITY, FOGCOLOR
  kUniformStage,           // TEXTUREFACTOR, BUMPENVMAT*, ALPHAREF
  kUniformClipPlanes,      // the planes themselves
  kUniformVsConstants,     // c0..c95
  kUniformViewport,        // position fix-up, pre-transformed vertex mapping
  kUniformPointSize,
  kUniformGroupCount
};

struct LightSlot {
  D3DLIGHT8 light{};
  bool set = false;
  bool enabled = false;
};

struct Stream {
  VertexBuffer* buffer = nullptr;  // the device holds a reference
  UINT stride = 0;
};

struct DeviceState {
  DWORD renderStates[kRenderStateCount] = {};
  DWORD stageStates[kMaxStages][kStageStateCount] = {};
  D3DMATRIX world{}, view{}, projection{};
  D3DMATRIX textureTransforms[kMaxStages]{};
  D3DMATERIAL8 material{};
  LightSlot lights[kLightSlots];
  float clipPlanes[kMaxClipPlanes][4] = {};
  D3DVIEWPORT8 viewport{};
  Texture* textures[kMaxStages] = {};  // the device holds a reference on each
  Stream streams[kMaxStreams];
  IndexBuffer* indices = nullptr;      // the device holds a reference
  UINT baseVertexIndex = 0;
  DWORD vertexShader = 0;              // an FVF code or a shader handle
  float vsConstants[kVsConstants][4] = {};

  uint32_t dirty = kDirtyAll;
  uint32_t serials[kUniformGroupCount] = {};

  void Touch(UniformGroup group) { ++serials[group]; }
};

const D3DMATRIX& IdentityMatrix();

// Direct3D 8's documented defaults. zEnable: whether the device has an automatic depth buffer.
void ResetToDefaults(DeviceState* state, bool zEnable, bool softwareProcessing);

// Which GL group or uniform group a render state feeds (0 / -1 when none).
uint32_t DirtyGroupFromRenderState(D3DRENDERSTATETYPE state);
int UniformGroupFromRenderState(D3DRENDERSTATETYPE state);
uint32_t DirtyGroupFromStageState(D3DTEXTURESTAGESTATETYPE type);
int UniformGroupFromStageState(D3DTEXTURESTAGESTATETYPE type);

// True for render states and stage states that Direct3D 8 defines.
bool IsKnownRenderState(DWORD state);
bool IsKnownStageState(DWORD type);

inline float FloatFromDword(DWORD value) {
  float f;
  __builtin_memcpy(&f, &value, sizeof f);
  return f;
}
inline DWORD DwordFromFloat(float f) {
  DWORD value;
  __builtin_memcpy(&value, &f, sizeof value);
  return value;
}

}  // namespace d3d8impl
