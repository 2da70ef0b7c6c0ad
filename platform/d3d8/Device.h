// The Direct3D 8 device: the API surface (arguments, reference counts, the handle table of
// vertex shaders), one recorded state, and the GL back end it draws through.
//
// Every entry point has the same shape: trace, check, record or call down, return the
// Direct3D result. Set* calls only record and mark groups dirty; draws apply them.
#pragma once

#include <d3d8.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "DeviceState.h"
#include "Formats.h"
#include "FramePacer.h"
#include "Resources.h"

namespace d3d8gl {
class Backend;
class GlContext;
}

namespace d3d8impl {

class Trace;

// A vertex shader: its declaration's inputs and, for programmable ones, the translated GLSL.
struct VertexShaderObject {
  VertexLayout layout;                  // elements of every stream the declaration names
  std::vector<DWORD> declaration;       // tokens up to and including the end token
  std::vector<DWORD> function;          // empty: fixed-function processing of the declared inputs
  std::vector<std::pair<DWORD, std::vector<float>>> constants;  // loaded on SetVertexShader
  std::string glsl;
  uint32_t inputsRead = 0;
  uint32_t id = 0;  // unique, for the program cache
};

class Device final : public IDirect3DDevice8 {
 public:
  Device(IDirect3D8* direct3D, UINT adapter, HWND focusWindow, DWORD behaviorFlags);
  ~Device();
  // Makes the context, the back buffer and the automatic depth buffer.
  HRESULT Init(D3DPRESENT_PARAMETERS* parameters);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT TestCooperativeLevel() override;
  UINT GetAvailableTextureMem() override;
  HRESULT GetDirect3D(IDirect3D8** direct3D) override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                  const RGNDATA* dirtyRegion) override;
  HRESULT GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
  HRESULT GetRasterStatus(D3DRASTER_STATUS* status) override;
  void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override;
  void GetGammaRamp(D3DGAMMARAMP* ramp) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** vertexBuffer) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** indexBuffer) override;
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                             BOOL lockable, IDirect3DSurface8** surface) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    IDirect3DSurface8** surface) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;
  HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* newZStencil) override;
  HRESULT GetRenderTarget(IDirect3DSurface8** renderTarget) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** zStencilSurface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT GetMaterial(D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetClipPlane(DWORD index, const float* plane) override;
  HRESULT GetClipPlane(DWORD index, float* plane) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT ValidateDevice(DWORD* numPasses) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                               UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertexIndices,
                                 UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                 const void* vertexData, UINT stride) override;
  HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT GetVertexShader(DWORD* handle) override;
  HRESULT DeleteVertexShader(DWORD handle) override;
  HRESULT SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) override;
  HRESULT GetVertexShaderConstant(DWORD reg, void* data, DWORD count) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* indexData, UINT baseVertexIndex) override;
  HRESULT GetIndices(IDirect3DIndexBuffer8** indexData, UINT* baseVertexIndex) override;

  // For the resources.
  void Track(Tracked* object);
  void Untrack(Tracked* object);
  void MakeCurrent();
  // GL reuses the names of deleted objects: the back end forgets what it knew of them first.
  void ForgetGlObjects(uint32_t texture, uint32_t renderbuffer);
  const DeviceState& State() const { return state_; }

 private:
  void FillBackBufferDefaults();
  void ConfigurePresentation();
  HRESULT CreateSwapChainSurfaces();
  void ReleaseSwapChainSurfaces();
  void BindRenderTargets(Surface* color, Surface* depth);
  void ReleaseBindings();
  void ReleaseEverythingBound();
  bool CheckDrawable(const char* call) const;
  HRESULT DrawStreams(D3DPRIMITIVETYPE type, UINT vertexCount, UINT startVertex, bool indexed, UINT startIndex,
                      UINT primitiveCount);
  const VertexLayout* CurrentLayout(const VertexShaderObject** shader);
  VertexShaderObject* ShaderFromHandle(DWORD handle);
  void NoteFrameForLoss();
  void CaptureFrame();
  // Sleeps until the pacer's time for the next frame, if one is due.
  void WaitForRefresh();

  std::atomic<ULONG> refs_{1};
  IDirect3D8* direct3D_;
  UINT adapter_;
  HWND focusWindow_;
  DWORD behaviorFlags_;
  D3DPRESENT_PARAMETERS params_{};
  DeviceState state_;
  std::unique_ptr<d3d8gl::GlContext> context_;
  std::unique_ptr<d3d8gl::Backend> backend_;
  std::unique_ptr<Trace> trace_;
  Tracked* tracked_ = nullptr;  // every live resource, to free GL objects if the device goes first
  Surface* backBuffer_ = nullptr;
  Surface* autoDepth_ = nullptr;
  Surface* renderTarget_ = nullptr;  // held references
  Surface* depthStencil_ = nullptr;
  D3DGAMMARAMP gamma_{};
  FramePacer pacer_;
  bool inScene_ = false;
  std::vector<std::unique_ptr<VertexShaderObject>> shaders_;  // slot of handle >> 1
  uint32_t nextShaderId_ = 1;
  std::vector<uint8_t> upScratch_;
  // Device loss: FENMARROW_LOSE_DEVICE=K loses the device at presented frame K.
  UINT framesPresented_ = 0;
  UINT loseAtFrame_ = 0;
  bool lost_ = false;
  UINT lostChecks_ = 0;
  std::string captureDir_;
  UINT captureEvery_ = 1;
};

}  // namespace d3d8impl
