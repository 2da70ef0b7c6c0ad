// The GL back end of a device: applies the dirty groups of the recorded state through one
// table of apply functions, finds or builds the program for the state, binds vertex inputs
// and draws; clears, and shows the back buffer through the gamma lookup at Present.
//
// Every surface is stored top row first (row 0 of the GL image is the top of the picture):
// drawing flips y in clip space, so render-target textures are sampled with Direct3D's
// coordinates unchanged, reads need no flip, and Present flips once into the window.
//
// The device's files include this header, so it names no GL type: GL object names are held as
// plain numbers (uint32_t is uint32_t) and the GL state cache stays behind a pointer.
#pragma once

#include <d3d8.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "DeviceState.h"
#include "Formats.h"

namespace d3d8impl {
struct VertexShaderObject;
}

namespace d3d8gl {

class GlStateCache;
struct Program;

// Where drawing goes: a texture level (colour) and a depth renderbuffer (0 for none). A
// multisample target draws into colorRenderbuffer instead; the texture then receives the
// resolved image (Backend::Resolve).
struct DrawTarget {
  uint32_t colorTexture = 0;
  UINT colorLevel = 0;
  uint32_t colorRenderbuffer = 0;
  uint32_t depthRenderbuffer = 0;
  UINT width = 0, height = 0;
};

struct DrawCall {
  D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
  UINT vertexCount = 0;
  UINT startVertex = 0;  // non-indexed draws
  bool indexed = false;
  uint32_t indexBuffer = 0;
  bool index32 = false;
  UINT startIndex = 0;
  INT baseVertex = 0;
  const d3d8impl::VertexLayout* layout = nullptr;
  const d3d8impl::VertexShaderObject* shader = nullptr;  // null or without function: fixed function
  uint32_t streamBuffers[d3d8impl::kMaxStreams] = {};
  UINT streamStrides[d3d8impl::kMaxStreams] = {};
  UINT streamOffsets[d3d8impl::kMaxStreams] = {};
};

class Backend {
 public:
  Backend();
  ~Backend();
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  bool Init();
  void SetTarget(const DrawTarget& target, d3d8impl::DeviceState* state);
  void Clear(const d3d8impl::DeviceState& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
             float z, DWORD stencil);
  // False when no program could be built for the state (the draw is skipped).
  bool Draw(d3d8impl::DeviceState& state, const DrawCall& call);
  // Streams `size` bytes for a draw from user memory; returns the buffer they are in.
  uint32_t Stream(const void* bytes, UINT size);
  // Copies a multisample colour renderbuffer, averaged, into level 0 of a texture of the
  // same size and storage.
  void Resolve(uint32_t multisampleColor, uint32_t colorTexture, UINT width, UINT height);
  // Shows the back buffer (a texture of width x height) in the window's default framebuffer,
  // scaled to the drawable's size, through the gamma ramp.
  void Present(uint32_t colorTexture, UINT width, UINT height, const D3DGAMMARAMP& ramp, int drawableWidth,
               int drawableHeight);
  // Hands the frame's commands to the driver where nothing is shown.
  void Flush();
  // Forget framebuffers that name a deleted texture or renderbuffer.
  void ForgetTexture(uint32_t texture);
  void ForgetRenderbuffer(uint32_t renderbuffer);
  size_t ProgramCount() const { return programs_.size(); }

 private:
  void ApplyBlend(const d3d8impl::DeviceState& s);
  void ApplyDepth(const d3d8impl::DeviceState& s);
  void ApplyStencil(const d3d8impl::DeviceState& s);
  void ApplyRaster(const d3d8impl::DeviceState& s);
  void ApplyViewport(const d3d8impl::DeviceState& s);
  void ApplyClipEnable(const d3d8impl::DeviceState& s);
  void ApplySamplers(const d3d8impl::DeviceState& s);
  void ApplyTextures(const d3d8impl::DeviceState& s);
  void ApplyDirtyGroups(d3d8impl::DeviceState& s);

  Program* ProgramFor(const d3d8impl::DeviceState& s, const DrawCall& call);
  Program* BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, bool programmable);
  void UploadUniforms(const d3d8impl::DeviceState& s, Program* p);
  void BindVertexInputs(const DrawCall& call);
  uint32_t FramebufferFor(const DrawTarget& target);
  void NoteGammaRamp(const D3DGAMMARAMP& ramp);
  void UploadGammaRamp(const D3DGAMMARAMP& ramp);
  void BlitToWindow(uint32_t source, UINT width, UINT height, int drawableWidth, int drawableHeight);
  void DrawThroughRamp(uint32_t colorTexture, bool sameSize, int drawableWidth, int drawableHeight);
  void ForgetFramebuffersNaming(uint32_t texture, uint32_t renderbuffer);

  std::unique_ptr<GlStateCache> cache_;
  uint32_t vao_ = 0;
  uint32_t streamBuffer_ = 0;
  UINT streamCapacity_ = 0;
  uint32_t samplers_[d3d8impl::kMaxStages] = {};
  uint32_t enabledAttributes_ = 0;
  DrawTarget target_;
  struct FramebufferEntry {
    uint32_t colorTexture, colorLevel, colorRenderbuffer, depth;
    uint32_t fbo;
  };
  std::vector<FramebufferEntry> framebuffers_;
  std::unordered_map<std::string, std::unique_ptr<Program>> programs_;
  std::string keyScratch_;
  uint32_t presentProgram_ = 0;
  uint32_t gammaTexture_ = 0;
  uint32_t presentSampler_ = 0;
  uint32_t nearestSampler_ = 0;
  D3DGAMMARAMP noted_{};      // the ramp of the last Present
  bool rampNoted_ = false;
  bool rampNeutral_ = false;  // noted_ needs no lookup
};

}  // namespace d3d8gl
