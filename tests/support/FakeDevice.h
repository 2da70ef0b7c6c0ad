// A recording stand-in for the Direct3D 8 device and its resources, for tests of code that
// makes resources without drawing (the framework's managers, D3DX texture creation), so they run
// without GL. Texture levels and buffers are plain memory, every resource counts references,
// and the calls are written down for the tests to read. Calls outside that subset fail with
// D3DERR_INVALIDCALL. Tests of call sequences use the real headless device and its trace.
#pragma once

#include <d3d8.h>

#include <cstdint>
#include <set>
#include <vector>

namespace fenmarrow_test {

class FakeDevice;

// Bytes of one pixel as the fake stores it (the layer's table; 1 for formats it cannot write).
uint32_t FakeBytesPerPixel(D3DFORMAT format);

// Reference counting for every stand-in resource: it counts itself in *live from creation until
// its last Release.
template <typename Interface>
class FakeResource : public Interface {
 public:
  explicit FakeResource(int* live) : live_(live) { ++*live_; }
  virtual ~FakeResource() = default;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    const ULONG left = --refs;
    if (left == 0) {
      --*live_;
      delete this;
    }
    return left;
  }
  ULONG refs = 1;

 private:
  int* live_;
};

// A texture whose levels are memory. Rows carry two bytes of slack (an odd pitch), which
// catches writers that ignore the pitch. `levels` 0, or more than the full chain, makes the
// full chain down to 1 x 1.
class FakeTexture final : public FakeResource<IDirect3DTexture8> {
 public:
  FakeTexture(FakeDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

  HRESULT GetDevice(IDirect3DDevice8** device) override;
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD SetLOD(DWORD) override { return 0; }
  DWORD GetLOD() override { return 0; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT, IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
  // Whole levels only (no rectangle); fails while the device's lockFails is set.
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }

  // Pixel (x, y) of a level as a DWORD of the texture's format (its low bytes).
  uint32_t Pixel(UINT level, UINT x, UINT y) const;

  struct Level {
    UINT width, height;
    std::vector<uint8_t> bytes;
    bool locked = false;
    int writes = 0;  // completed lock / unlock pairs
  };
  FakeDevice* device;
  DWORD usage;
  D3DFORMAT format;
  D3DPOOL pool;
  std::vector<Level> levels;
};

class FakeSurface final : public FakeResource<IDirect3DSurface8> {
 public:
  using FakeResource::FakeResource;
  HRESULT GetDevice(IDirect3DDevice8**) override { return D3DERR_INVALIDCALL; }
  HRESULT GetContainer(REFIID, void**) override { return D3DERR_INVALIDCALL; }
  HRESULT GetDesc(D3DSURFACE_DESC*) override { return D3DERR_INVALIDCALL; }
  HRESULT LockRect(D3DLOCKED_RECT*, const RECT*, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT UnlockRect() override { return D3DERR_INVALIDCALL; }
};

// A vertex or index buffer over plain memory (filled with 0xcd), with one lock at a time;
// locks fail while *lockFails is set.
template <typename Interface, typename Desc>
class FakeBuffer final : public FakeResource<Interface> {
 public:
  FakeBuffer(int* live, UINT length, const bool* lockFails)
      : FakeResource<Interface>(live), bytes(length, 0xcd), lockFails_(lockFails) {}
  HRESULT GetDevice(IDirect3DDevice8**) override { return D3DERR_INVALIDCALL; }
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
    if (locked || *lockFails_ || offset + size > bytes.size()) return D3DERR_INVALIDCALL;
    lockSizes.push_back(size);
    lockFlags.push_back(flags);
    locked = true;
    *data = bytes.data() + offset;
    return D3D_OK;
  }
  HRESULT Unlock() override {
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    return D3D_OK;
  }
  HRESULT GetDesc(Desc*) override { return D3DERR_INVALIDCALL; }
  std::vector<BYTE> bytes;
  std::vector<UINT> lockSizes;
  std::vector<DWORD> lockFlags;
  bool locked = false;

 private:
  const bool* lockFails_;
};
using FakeVertexBuffer = FakeBuffer<IDirect3DVertexBuffer8, D3DVERTEXBUFFER_DESC>;
using FakeIndexBuffer = FakeBuffer<IDirect3DIndexBuffer8, D3DINDEXBUFFER_DESC>;

// The Direct3D object: format checks answered from a set, every check written down.
class FakeD3D final : public IDirect3D8 {
 public:
  struct FormatCheck {
    UINT adapter;
    D3DDEVTYPE type;
    D3DFORMAT adapterFormat;
    DWORD usage;
    D3DRESOURCETYPE resourceType;
    D3DFORMAT format;
  };
  std::set<D3DFORMAT> textureFormats;  // what CheckDeviceFormat accepts
  std::vector<FormatCheck> checks;     // the checks asked, in order
  ULONG refs = 1;

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT format) override;
  UINT GetAdapterCount() override { return 0; }
  HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8*) override { return D3DERR_INVALIDCALL; }
  UINT GetAdapterModeCount(UINT) override { return 0; }
  HRESULT EnumAdapterModes(UINT, UINT, D3DDISPLAYMODE*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return D3DERR_INVALIDCALL; }
  HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return D3DERR_INVALIDCALL; }
  HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE) override { return D3DERR_INVALIDCALL; }
  HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override { return D3DERR_INVALIDCALL; }
  HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return D3DERR_INVALIDCALL; }
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8**) override { return D3DERR_INVALIDCALL; }
};

// The device. Its own reference count stays at 1: tests own it on the stack. It keeps a
// reference to every buffer it made and drops them when destroyed.
class FakeDevice final : public IDirect3DDevice8 {
 public:
  FakeDevice();
  ~FakeDevice();

  // What the tests set.
  D3DCAPS8 caps{};  // MaxTextureWidth and MaxTextureHeight 4096
  D3DVIEWPORT8 viewport{0, 0, 800, 600, 0.0f, 1.0f};
  D3DMATRIX view{}, projection{};
  HRESULT createResult = D3D_OK;  // a failure here is what CreateTexture answers
  bool createFails = false;       // buffer and depth-surface creation fail
  bool lockFails = false;         // texture and buffer locks fail
  FakeD3D d3d;                    // GetDirect3D's object; accepts the five 16- and 32-bit formats

  // What the tests read.
  struct CreateCall {
    UINT width, height, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
  };
  std::vector<CreateCall> creates;  // CreateTexture calls
  struct TextureBinding {
    DWORD stage;
    IDirect3DBaseTexture8* texture;
  };
  std::vector<TextureBinding> textureBindings;
  std::vector<UINT> vertexBufferLengths, indexBufferLengths;
  std::vector<DWORD> vertexShaders;
  struct StreamBinding {
    UINT stream;
    IDirect3DVertexBuffer8* buffer;
    UINT stride;
  };
  std::vector<StreamBinding> streams;
  std::vector<IDirect3DIndexBuffer8*> indices;
  std::vector<UINT> depthSurfaceSides;  // width of each depth-surface request
  std::vector<FakeVertexBuffer*> vertexBuffers;  // all created, the device keeps a reference
  std::vector<FakeIndexBuffer*> indexBuffers;
  int live = 0;  // resources of every kind not yet released by everyone

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  HRESULT GetDirect3D(IDirect3D8** out) override;
  HRESULT GetDeviceCaps(D3DCAPS8* out) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;  // 1024 x 768, 60 Hz, X8R8G8B8
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) override;  // adapter 0, HAL
  HRESULT GetViewport(D3DVIEWPORT8* out) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* out) override;  // view and projection
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  // Buffers: usage 0 and the managed pool only (index buffers 16-bit), as the managers make them.
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer8** out) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** out) override;
  // D16 without multisampling only.
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    IDirect3DSurface8** out) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;

  HRESULT TestCooperativeLevel() override { return D3DERR_INVALIDCALL; }
  UINT GetAvailableTextureMem() override { return 0; }
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return D3DERR_INVALIDCALL; }
  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
  HRESULT GetRasterStatus(D3DRASTER_STATUS*) override { return D3DERR_INVALIDCALL; }
  void SetGammaRamp(DWORD, const D3DGAMMARAMP*) override {}
  void GetGammaRamp(D3DGAMMARAMP*) override {}
  HRESULT CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, BOOL, IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
  HRESULT CreateImageSurface(UINT, UINT, D3DFORMAT, IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
  HRESULT SetRenderTarget(IDirect3DSurface8*, IDirect3DSurface8*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetRenderTarget(IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
  HRESULT GetDepthStencilSurface(IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
  HRESULT BeginScene() override { return D3DERR_INVALIDCALL; }
  HRESULT EndScene() override { return D3DERR_INVALIDCALL; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3DERR_INVALIDCALL; }
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3DERR_INVALIDCALL; }
  HRESULT SetViewport(const D3DVIEWPORT8*) override { return D3DERR_INVALIDCALL; }
  HRESULT SetMaterial(const D3DMATERIAL8*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetMaterial(D3DMATERIAL8*) override { return D3DERR_INVALIDCALL; }
  HRESULT SetLight(DWORD, const D3DLIGHT8*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetLight(DWORD, D3DLIGHT8*) override { return D3DERR_INVALIDCALL; }
  HRESULT LightEnable(DWORD, BOOL) override { return D3DERR_INVALIDCALL; }
  HRESULT GetLightEnable(DWORD, BOOL*) override { return D3DERR_INVALIDCALL; }
  HRESULT SetClipPlane(DWORD, const float*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetClipPlane(DWORD, float*) override { return D3DERR_INVALIDCALL; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetTexture(DWORD, IDirect3DBaseTexture8**) override { return D3DERR_INVALIDCALL; }
  HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return D3DERR_INVALIDCALL; }
  HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT ValidateDevice(DWORD*) override { return D3DERR_INVALIDCALL; }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return D3DERR_INVALIDCALL; }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, UINT, UINT, UINT, UINT) override { return D3DERR_INVALIDCALL; }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return D3DERR_INVALIDCALL; }
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*, UINT) override { return D3DERR_INVALIDCALL; }
  HRESULT CreateVertexShader(const DWORD*, const DWORD*, DWORD*, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT GetVertexShader(DWORD*) override { return D3DERR_INVALIDCALL; }
  HRESULT DeleteVertexShader(DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT SetVertexShaderConstant(DWORD, const void*, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT GetVertexShaderConstant(DWORD, void*, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer8**, UINT*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetIndices(IDirect3DIndexBuffer8**, UINT*) override { return D3DERR_INVALIDCALL; }
};

}  // namespace fenmarrow_test
