// A recording stand-in for the Direct3D device, so texture creation can be tested without GL:
// it answers format checks from a set, hands out textures whose levels are plain memory and
// counts references, locks and unlocks.
#pragma once

#include <d3d8.h>

#include <cstdint>
#include <set>
#include <vector>

namespace d3dx8test {

class FakeDevice;

// Allocation, pitch and read-back all take the pixel size from here, because they have to agree on
// where a row starts.
uint32_t FakeBytesPerPixel(D3DFORMAT format);

// A texture that manages its own lifetime: it starts with one reference for its creator, and the
// Release that brings the count to zero deletes it. It therefore has to come from new and must not
// be touched after that last Release. Its fields are public so that tests can look at them without
// going through the interface.
class FakeTexture final : public IDirect3DTexture8 {
 public:
  // Here levels is the exact number to build; 0 would leave the texture with none. CreateTexture
  // turns a request for 0 into the full chain before it calls this.
  FakeTexture(FakeDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD SetLOD(DWORD) override { return 0; }
  DWORD GetLOD() override { return 0; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  // Level surfaces are not offered, so code under test has to reach the pixels through LockRect.
  HRESULT GetSurfaceLevel(UINT, IDirect3DSurface8**) override { return E_NOTIMPL; }
  // The flags are ignored: a read-only or discarding lock gets the same pointer and counts as a
  // write once it is unlocked.
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  // Accepts the region and drops it; nothing records that it was called.
  HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }

  // Pixel (x, y) of a level as a DWORD of the texture's format (its low bytes).
  uint32_t Pixel(UINT level, UINT x, UINT y) const;

  struct Level {
    UINT width, height;
    // Holds height rows of width times the pixel size plus 2 bytes, from the top row down,
    // including the slack after the last row.
    std::vector<uint8_t> bytes;
    // Set by LockRect and cleared by UnlockRect. A second lock, or an unlock without a lock,
    // returns D3DERR_INVALIDCALL and changes nothing.
    bool locked = false;
    int writes = 0;  // completed lock / unlock pairs
  };
  // A plain pointer that holds no reference. The live count and the lockFails switch are reached
  // through it.
  FakeDevice* device;
  ULONG refs = 1;
  DWORD usage;
  D3DFORMAT format;
  D3DPOOL pool;
  // Filled by the constructor and not resized by any method, so a pointer from LockRect stays
  // valid until the texture is deleted.
  std::vector<Level> levels;
};

// The Direct3D object behind the device: answers format checks from the device's set.
class FakeD3D final : public IDirect3D8 {
 public:
  // Only stores the pointer, since the device passes itself while it is still being constructed.
  explicit FakeD3D(FakeDevice* owner) : owner(owner) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  // Does not delete at zero, because the object is a member of FakeDevice and goes away with it. A
  // count back at 1 means that every reference taken through GetDirect3D was returned.
  ULONG Release() override { return --refs; }
  HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT format) override;
  // The remaining queries answer zero or E_NOTIMPL, so code that starts to depend on one of them
  // sees a failure and not an invented answer.
  UINT GetAdapterCount() override { return 0; }
  HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8*) override { return E_NOTIMPL; }
  UINT GetAdapterModeCount(UINT) override { return 0; }
  HRESULT EnumAdapterModes(UINT, UINT, D3DDISPLAYMODE*) override { return E_NOTIMPL; }
  HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return E_NOTIMPL; }
  HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return E_NOTIMPL; }
  HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE) override { return E_NOTIMPL; }
  HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override { return E_NOTIMPL; }
  HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return E_NOTIMPL; }
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8**) override { return E_NOTIMPL; }

  // The format set is read through this at each check, so a test may change it after the code
  // under test has fetched the Direct3D object.
  FakeDevice* owner;
  ULONG refs = 1;
};

// The device handed to the code under test. Whoever declares it owns it: AddRef and Release return
// a constant and never destroy it. Only the queries and CreateTexture do real work; nearly
// everything else returns E_NOTIMPL. Tests set the first group of fields, run the code, then read
// the second group.
class FakeDevice final : public IDirect3DDevice8 {
 public:
  FakeDevice();

  // What the tests set.
  std::set<D3DFORMAT> textureFormats;  // formats CheckDeviceFormat accepts
  // Zero except for the texture size limits, which the constructor sets to 4096 x 4096; a test
  // that needs another capability fills it in.
  D3DCAPS8 caps{};
  HRESULT createResult = D3D_OK;  // a failure here is what CreateTexture answers
  // Looked at on each LockRect, so it can be switched on after a texture exists. It makes locks
  // fail on every level of this device's textures and leaves UnlockRect alone.
  bool lockFails = false;

  // What the tests read.
  struct CreateCall {
    UINT width, height, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
  };
  // In call order and with the arguments as they came: a request for 0 levels is kept as 0 here,
  // although the texture gets a full chain.
  std::vector<CreateCall> creates;
  // Back at 0 once each texture has had its last Release, so a leak on an error path shows as a
  // positive count.
  int liveTextures = 0;
  // GetDirect3D hands out this member's address, which is good only as long as the device lives.
  FakeD3D d3d{this};

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  // IDirect3DDevice8
  HRESULT GetDirect3D(IDirect3D8** d3d) override;
  HRESULT GetDeviceCaps(D3DCAPS8* out) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) override;
  // On failure the output pointer is left as it was, and no texture is counted.
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT TestCooperativeLevel() override { return E_NOTIMPL; }
  UINT GetAvailableTextureMem() override { return 0; }
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return E_NOTIMPL; }
  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return E_NOTIMPL; }
  HRESULT GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8**) override { return E_NOTIMPL; }
  HRESULT GetRasterStatus(D3DRASTER_STATUS*) override { return E_NOTIMPL; }
  // With no result to return, the call simply has no effect.
  void SetGammaRamp(DWORD, const D3DGAMMARAMP*) override {}
  void GetGammaRamp(D3DGAMMARAMP*) override {}
  HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer8**) override { return E_NOTIMPL; }
  HRESULT CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer8**) override { return E_NOTIMPL; }
  HRESULT CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, BOOL, IDirect3DSurface8**) override { return E_NOTIMPL; }
  HRESULT CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, IDirect3DSurface8**) override { return E_NOTIMPL; }
  HRESULT CreateImageSurface(UINT, UINT, D3DFORMAT, IDirect3DSurface8**) override { return E_NOTIMPL; }
  HRESULT SetRenderTarget(IDirect3DSurface8*, IDirect3DSurface8*) override { return E_NOTIMPL; }
  HRESULT GetRenderTarget(IDirect3DSurface8**) override { return E_NOTIMPL; }
  HRESULT GetDepthStencilSurface(IDirect3DSurface8**) override { return E_NOTIMPL; }
  HRESULT BeginScene() override { return E_NOTIMPL; }
  HRESULT EndScene() override { return E_NOTIMPL; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return E_NOTIMPL; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return E_NOTIMPL; }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return E_NOTIMPL; }
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return E_NOTIMPL; }
  HRESULT SetViewport(const D3DVIEWPORT8*) override { return E_NOTIMPL; }
  HRESULT GetViewport(D3DVIEWPORT8*) override { return E_NOTIMPL; }
  HRESULT SetMaterial(const D3DMATERIAL8*) override { return E_NOTIMPL; }
  HRESULT GetMaterial(D3DMATERIAL8*) override { return E_NOTIMPL; }
  HRESULT SetLight(DWORD, const D3DLIGHT8*) override { return E_NOTIMPL; }
  HRESULT GetLight(DWORD, D3DLIGHT8*) override { return E_NOTIMPL; }
  HRESULT LightEnable(DWORD, BOOL) override { return E_NOTIMPL; }
  HRESULT GetLightEnable(DWORD, BOOL*) override { return E_NOTIMPL; }
  HRESULT SetClipPlane(DWORD, const float*) override { return E_NOTIMPL; }
  HRESULT GetClipPlane(DWORD, float*) override { return E_NOTIMPL; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return E_NOTIMPL; }
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT GetTexture(DWORD, IDirect3DBaseTexture8**) override { return E_NOTIMPL; }
  HRESULT SetTexture(DWORD, IDirect3DBaseTexture8*) override { return E_NOTIMPL; }
  HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return E_NOTIMPL; }
  HRESULT ValidateDevice(DWORD*) override { return E_NOTIMPL; }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return E_NOTIMPL; }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, UINT, UINT, UINT, UINT) override { return E_NOTIMPL; }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return E_NOTIMPL; }
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*, UINT) override { return E_NOTIMPL; }
  HRESULT CreateVertexShader(const DWORD*, const DWORD*, DWORD*, DWORD) override { return E_NOTIMPL; }
  HRESULT SetVertexShader(DWORD) override { return E_NOTIMPL; }
  HRESULT GetVertexShader(DWORD*) override { return E_NOTIMPL; }
  HRESULT DeleteVertexShader(DWORD) override { return E_NOTIMPL; }
  HRESULT SetVertexShaderConstant(DWORD, const void*, DWORD) override { return E_NOTIMPL; }
  HRESULT GetVertexShaderConstant(DWORD, void*, DWORD) override { return E_NOTIMPL; }
  HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) override { return E_NOTIMPL; }
  HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer8**, UINT*) override { return E_NOTIMPL; }
  HRESULT SetIndices(IDirect3DIndexBuffer8*, UINT) override { return E_NOTIMPL; }
  HRESULT GetIndices(IDirect3DIndexBuffer8**, UINT*) override { return E_NOTIMPL; }
};

}  // namespace d3dx8test
