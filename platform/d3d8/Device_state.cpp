// The device's Set* and Get* calls: they check their arguments, record into the state and
// mark what the next draw must apply.
#include <cstring>

#include "Debug.h"
#include "Device.h"
#include "MatrixMath.h"
#include "Trace.h"

namespace d3d8impl {
namespace {

// Maps a transform type to the matrix that holds it in the state, so the three transform calls
// share one lookup. The result points into the state itself, and writing through it changes what
// the next draw uses. Texture types become an array index by subtraction: D3DTS_TEXTURE2 is 18 and
// D3DTS_TEXTURE0 is 16, giving slot 2. Only world matrix 0 has a slot; other types give null,
// which callers must test before use.
D3DMATRIX* TransformSlot(DeviceState& s, D3DTRANSFORMSTATETYPE type) {
  const DWORD t = static_cast<DWORD>(type);
  if (t == D3DTS_VIEW) return &s.view;
  if (t == D3DTS_PROJECTION) return &s.projection;
  if (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7) return &s.textureTransforms[t - D3DTS_TEXTURE0];
  if (t == static_cast<DWORD>(D3DTS_WORLD)) return &s.world;
  return nullptr;
}

// A render state outside the device's table is refused; the caller hears which on the channel.
bool KnownRenderState(D3DRENDERSTATETYPE type) {
  // This must pass before the type is used as an index, because SetRenderState and GetRenderState
  // go straight to renderStates[type] afterwards.
  if (IsKnownRenderState(static_cast<DWORD>(type))) return true;
  WARN("d3d8", "unknown render state %d refused", static_cast<int>(type));
  return false;
}

// The same for a texture stage (0..7) and its state.
bool KnownStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
  // The stage is tested before its state, so a call that is wrong in both warns about the stage
  // only. Both tests guard the two-dimensional index into stageStates.
  if (stage >= kMaxStages) {
    WARN("d3d8", "texture stage %u refused: the device has %d", stage, kMaxStages);
    return false;
  }
  if (IsKnownStageState(static_cast<DWORD>(type))) return true;
  WARN("d3d8", "unknown texture stage state %d refused", static_cast<int>(type));
  return false;
}

}  // namespace

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  D3D8_TRACE("SetTransform %d", static_cast<int>(type));
  D3DMATRIX* slot = TransformSlot(state_, type);
  if (matrix == nullptr) return D3DERR_INVALIDCALL;
  // World matrices 1 to 255 have types 257 to 511. Setting one succeeds but stores nothing, and
  // GetTransform on the same type still fails because it has no slot to read.
  if (slot == nullptr) {
    // Further world matrices only matter to vertex blending, which is not drawn.
    if (static_cast<DWORD>(type) > 256 && static_cast<DWORD>(type) < 512) return D3D_OK;
    return D3DERR_INVALIDCALL;
  }
  *slot = *matrix;
  state_.Touch(kUniformTransforms);
  // World and texture matrices stop at the transform group. The view and projection matrices also
  // feed the lighting and clip plane uniforms, which would go stale if only the transforms were
  // sent again.
  if (type == D3DTS_VIEW || type == D3DTS_PROJECTION) {
    state_.Touch(kUniformLighting);  // lights are sent in view space
    state_.Touch(kUniformClipPlanes);
  }
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
  D3D8_TRACE("GetTransform %d", static_cast<int>(type));
  const D3DMATRIX* slot = TransformSlot(state_, type);
  if (matrix == nullptr || slot == nullptr) return D3DERR_INVALIDCALL;
  *matrix = *slot;
  return D3D_OK;
}

HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  D3D8_TRACE("MultiplyTransform %d", static_cast<int>(type));
  D3DMATRIX* slot = TransformSlot(state_, type);
  if (matrix == nullptr || slot == nullptr) return D3DERR_INVALIDCALL;
  // The argument goes on the left of the stored matrix, and the order matters because matrix
  // products do not commute. The result is built in a local and handed to SetTransform, so the
  // same uniform groups are marked as for a direct set.
  const D3DMATRIX product = Multiply(*matrix, *slot);
  return SetTransform(type, &product);
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport) {
  // The trace runs before the null check, so each field is read only when there is a viewport and
  // is printed as 0 otherwise.
  D3D8_TRACE("SetViewport %u %u %u %u", viewport ? viewport->X : 0, viewport ? viewport->Y : 0,
             viewport ? viewport->Width : 0, viewport ? viewport->Height : 0);
  if (viewport == nullptr || renderTarget_ == nullptr) return D3DERR_INVALIDCALL;
  const UINT w = renderTarget_->Width(), h = renderTarget_->Height();
  // X and Y are compared first so that the unsigned subtractions cannot wrap. On a target 640
  // wide, X = 600 leaves 40, and a Width of 100 is refused. Adding X and Width instead could
  // overflow and let a huge value through. The depth test is written as a negated condition so
  // that a NaN in either field is refused too.
  if (viewport->X > w || viewport->Y > h || viewport->Width > w - viewport->X || viewport->Height > h - viewport->Y ||
      viewport->Width == 0 || viewport->Height == 0 || !(viewport->MinZ >= 0.0f && viewport->MaxZ <= 1.0f))
    return D3DERR_INVALIDCALL;
  state_.viewport = *viewport;
  state_.dirty |= kDirtyViewport;
  state_.Touch(kUniformViewport);
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
  D3D8_TRACE("GetViewport");
  if (viewport == nullptr) return D3DERR_INVALIDCALL;
  *viewport = state_.viewport;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
  D3D8_TRACE("SetMaterial");
  if (material == nullptr) return D3DERR_INVALIDCALL;
  state_.material = *material;
  // The material travels with the lighting uniforms, so changing it marks the same group as
  // changing a light.
  state_.Touch(kUniformLighting);
  return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8* material) {
  D3D8_TRACE("GetMaterial");
  if (material == nullptr) return D3DERR_INVALIDCALL;
  *material = state_.material;
  return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* light) {
  D3D8_TRACE("SetLight %u", index);
  if (light == nullptr || index >= kLightSlots) return D3DERR_INVALIDCALL;
  // The accepted types are point, spot and directional, which are consecutive values. A refused
  // light leaves the slot as it was.
  if (light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  state_.lights[index].light = *light;
  // Storing a light does not turn it on: the enabled flag keeps its value, and LightEnable changes
  // it. The set flag is what lets GetLight and GetLightEnable answer for this slot.
  state_.lights[index].set = true;
  state_.Touch(kUniformLighting);
  return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT8* light) {
  D3D8_TRACE("GetLight %u", index);
  if (light == nullptr || index >= kLightSlots || !state_.lights[index].set) return D3DERR_INVALIDCALL;
  *light = state_.lights[index].light;
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  D3D8_TRACE("LightEnable %u %d", index, enable);
  if (index >= kLightSlots) return D3DERR_INVALIDCALL;
  LightSlot& slot = state_.lights[index];
  // Only a light going from off to on is counted against the limit, so enabling one that is
  // already on succeeds even when kMaxActiveLights are lit. The refusal comes before anything is
  // written, so a failed call leaves the slot unchanged.
  if (enable && !slot.enabled) {
    int active = 0;
    for (const LightSlot& l : state_.lights) active += l.enabled ? 1 : 0;
    if (active >= kMaxActiveLights) return D3DERR_INVALIDCALL;
  }
  // This also runs when a light that was never set is disabled. From then on GetLight returns the
  // default light and GetLightEnable reports FALSE instead of failing.
  if (!slot.set) {
    // Enabling a light that was never set gives the default: white, along +z.
    slot.light = D3DLIGHT8{};
    slot.light.Type = D3DLIGHT_DIRECTIONAL;
    slot.light.Diffuse = {1, 1, 1, 0};
    slot.light.Direction = {0, 0, 1};
    slot.set = true;
  }
  // Any nonzero BOOL counts as on, and GetLightEnable hands it back as exactly TRUE.
  slot.enabled = enable != FALSE;
  state_.Touch(kUniformLighting);
  return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
  D3D8_TRACE("GetLightEnable %u", index);
  if (enable == nullptr || index >= kLightSlots || !state_.lights[index].set) return D3DERR_INVALIDCALL;
  *enable = state_.lights[index].enabled ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT Device::SetClipPlane(DWORD index, const float* plane) {
  D3D8_TRACE("SetClipPlane %u", index);
  if (plane == nullptr || index >= kMaxClipPlanes) return D3DERR_INVALIDCALL;
  // The size comes from the destination row, so the caller must supply as many floats as one
  // stored plane holds.
  std::memcpy(state_.clipPlanes[index], plane, sizeof state_.clipPlanes[index]);
  state_.Touch(kUniformClipPlanes);
  return D3D_OK;
}

HRESULT Device::GetClipPlane(DWORD index, float* plane) {
  D3D8_TRACE("GetClipPlane %u", index);
  if (plane == nullptr || index >= kMaxClipPlanes) return D3DERR_INVALIDCALL;
  std::memcpy(plane, state_.clipPlanes[index], sizeof state_.clipPlanes[index]);
  return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE type, DWORD value) {
  D3D8_TRACE("SetRenderState %d %u", static_cast<int>(type), value);
  if (!KnownRenderState(type)) return D3DERR_INVALIDCALL;
  // A nonzero value for one of these states is only reported. It is still stored below and the
  // call succeeds, so GetRenderState returns what was set.
  if (value != 0 && (type == D3DRS_VERTEXBLEND || type == D3DRS_POINTSPRITEENABLE || type == D3DRS_POINTSCALEENABLE ||
                     (type >= D3DRS_WRAP0 && type <= D3DRS_WRAP7) || type == D3DRS_INDEXEDVERTEXBLENDENABLE))
    FIXME("d3d8", "render state %d = %u is recorded but not drawn", static_cast<int>(type), value);
  state_.renderStates[type] = value;
  state_.dirty |= DirtyGroupFromRenderState(type);
  // A render state can affect two kinds of pending work: a dirty group and a block of uniforms. A
  // negative group means that no uniform depends on this state, so it must be tested before the
  // cast to UniformGroup.
  const int group = UniformGroupFromRenderState(type);
  if (group >= 0) state_.Touch(static_cast<UniformGroup>(group));
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE type, DWORD* value) {
  D3D8_TRACE("GetRenderState %d", static_cast<int>(type));
  if (value == nullptr || !KnownRenderState(type)) return D3DERR_INVALIDCALL;
  *value = state_.renderStates[type];
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  D3D8_TRACE("GetTexture %u", stage);
  if (texture == nullptr || stage >= kMaxStages) return D3DERR_INVALIDCALL;
  *texture = state_.textures[stage];
  // The caller receives its own reference and must release it. An empty stage gives a null pointer
  // and still returns D3D_OK.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  D3D8_TRACE("SetTexture %u %p", stage, static_cast<void*>(texture));
  if (stage >= kMaxStages) return D3DERR_INVALIDCALL;
  // Our device makes only one kind of texture, so the interface is always ours.
  Texture* t = static_cast<Texture*>(static_cast<IDirect3DTexture8*>(texture));
  // A texture made by another device is refused. Null is allowed and empties the stage.
  if (t != nullptr && t->Owner() != this) return D3DERR_INVALIDCALL;
  // Binding the texture that is already there changes no reference count and does not mark the
  // textures dirty, so repeated sets cost the next draw nothing.
  if (t == state_.textures[stage]) return D3D_OK;
  // The state holds one reference for each bound stage, so a texture stays alive while bound even
  // after the application has released it.
  if (t) t->AddRef();
  if (state_.textures[stage]) state_.textures[stage]->Release();
  state_.textures[stage] = t;
  state_.dirty |= kDirtyTextures;
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  D3D8_TRACE("GetTextureStageState %u %d", stage, static_cast<int>(type));
  if (value == nullptr || !KnownStageState(stage, type)) return D3DERR_INVALIDCALL;
  *value = state_.stageStates[stage][type];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  D3D8_TRACE("SetTextureStageState %u %d %u", stage, static_cast<int>(type), value);
  if (!KnownStageState(stage, type)) return D3DERR_INVALIDCALL;
  // These values are accepted and stored like any other; the message only tells that the picture
  // may differ. FillDeviceCaps does not offer either of them.
  if (((type == D3DTSS_COLOROP || type == D3DTSS_ALPHAOP) && value == D3DTOP_PREMODULATE) ||
      ((type == D3DTSS_ADDRESSU || type == D3DTSS_ADDRESSV) && value == D3DTADDRESS_MIRRORONCE))
    FIXME("d3d8", "stage %u state %d = %u is drawn approximately", stage, static_cast<int>(type), value);
  state_.stageStates[stage][type] = value;
  state_.dirty |= DirtyGroupFromStageState(type);
  // As in SetRenderState, a negative group means that no uniform depends on this state.
  const int group = UniformGroupFromStageState(type);
  if (group >= 0) state_.Touch(static_cast<UniformGroup>(group));
  return D3D_OK;
}

HRESULT Device::ValidateDevice(DWORD* numPasses) {
  D3D8_TRACE("ValidateDevice");
  // The answer is one pass for whatever state is set; nothing in the state is examined.
  if (numPasses == nullptr) return D3DERR_INVALIDCALL;
  *numPasses = 1;
  return D3D_OK;
}

HRESULT Device::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) {
  D3D8_TRACE("SetVertexShaderConstant %u %u", reg, count);
  // The count is compared with the room left after reg, which cannot wrap because reg has already
  // been tested. With reg two below kVsConstants, a count of 3 is refused since only 2 registers
  // remain. A count of 0 passes and copies nothing.
  if (data == nullptr || reg >= kVsConstants || count > kVsConstants - reg) return D3DERR_INVALIDCALL;
  // A register is four floats, or 16 bytes, so a count of 3 copies 48 bytes into consecutive
  // registers.
  std::memcpy(state_.vsConstants[reg], data, static_cast<size_t>(count) * 4 * sizeof(float));
  state_.Touch(kUniformVsConstants);
  return D3D_OK;
}

HRESULT Device::GetVertexShaderConstant(DWORD reg, void* data, DWORD count) {
  D3D8_TRACE("GetVertexShaderConstant %u %u", reg, count);
  if (data == nullptr || reg >= kVsConstants || count > kVsConstants - reg) return D3DERR_INVALIDCALL;
  std::memcpy(data, state_.vsConstants[reg], static_cast<size_t>(count) * 4 * sizeof(float));
  return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  D3D8_TRACE("SetStreamSource %u %p %u", stream, static_cast<void*>(buffer), stride);
  if (stream >= kMaxStreams) return D3DERR_INVALIDCALL;
  VertexBuffer* b = static_cast<VertexBuffer*>(buffer);
  if (b != nullptr && b->Owner() != this) return D3DERR_INVALIDCALL;
  // There is no early return for an unchanged buffer, since the stride may differ. The new
  // reference is therefore taken before the old one is dropped: if the same buffer is bound again
  // and the stream holds its last reference, releasing first could destroy it.
  if (b) b->AddRef();
  if (state_.streams[stream].buffer) state_.streams[stream].buffer->Release();
  state_.streams[stream].buffer = b;
  state_.streams[stream].stride = stride;
  return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
  D3D8_TRACE("GetStreamSource %u", stream);
  if (buffer == nullptr || stride == nullptr || stream >= kMaxStreams) return D3DERR_INVALIDCALL;
  *buffer = state_.streams[stream].buffer;
  // The reference added here belongs to the caller. The buffer may be null for an empty stream,
  // and the stride is then whatever was last recorded with it.
  if (*buffer) (*buffer)->AddRef();
  *stride = state_.streams[stream].stride;
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* indexData, UINT baseVertexIndex) {
  D3D8_TRACE("SetIndices %p %u", static_cast<void*>(indexData), baseVertexIndex);
  IndexBuffer* b = static_cast<IndexBuffer*>(indexData);
  if (b != nullptr && b->Owner() != this) return D3DERR_INVALIDCALL;
  // The reference is added before the old one is released for the same reason as in
  // SetStreamSource: the same index buffer may be set again just to change the base vertex.
  if (b) b->AddRef();
  if (state_.indices) state_.indices->Release();
  state_.indices = b;
  // The base is recorded even when the buffer is null, and GetIndices returns the pair as it was
  // set.
  state_.baseVertexIndex = baseVertexIndex;
  return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer8** indexData, UINT* baseVertexIndex) {
  D3D8_TRACE("GetIndices");
  if (indexData == nullptr || baseVertexIndex == nullptr) return D3DERR_INVALIDCALL;
  *indexData = state_.indices;
  if (*indexData) (*indexData)->AddRef();
  *baseVertexIndex = state_.baseVertexIndex;
  return D3D_OK;
}

}  // namespace d3d8impl
