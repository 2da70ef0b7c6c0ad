// A Direct3D object whose adapters, checks and failures a test describes. Device creation is
// recorded and, once the planned failures are used up, handed to an inner (real) object when one
// is given.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <cstring>
#include <set>
#include <vector>

namespace device_test {

// A test describes adapters with these values and stores them in FakeDirect3D, whose enumeration
// and check methods look them up afresh on each call, so a change takes effect at the next
// question. An adapter index out of range gets an error or a count of 0. CreateDevice notes the
// request first, then refuses it while planned failures remain, and otherwise hands it to the
// inner object. That object is borrowed and must outlive its use here; without one, creation is
// refused.
struct FakeAdapter {
  std::vector<D3DDISPLAYMODE> modes;
  std::set<D3DFORMAT> refusedFormats;  // CheckDeviceType fails for these
  std::set<D3DFORMAT> depthFormats{D3DFMT_D16};  // depth formats that pass both checks
  std::set<int> multiSamples{0};  // accepted multisample types
  // These two defaults together let the application choose hardware vertex processing.
  DWORD devCaps = D3DDEVCAPS_TLVERTEXSYSTEMMEMORY;
  DWORD vertexShaderVersion = D3DVS_VERSION(1, 1);
};

struct CreateCall {
  D3DPRESENT_PARAMETERS params;
  DWORD behaviour;
};

class FakeDirect3D final : public IDirect3D8 {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }  // owned by the test
  UINT GetAdapterCount() override { return static_cast<UINT>(adapters.size()); }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* identifier) override {
    std::memset(identifier, 0, sizeof(*identifier));
    return Valid(adapter) ? D3D_OK : D3DERR_INVALIDCALL;
  }
  UINT GetAdapterModeCount(UINT adapter) override {
    return Valid(adapter) ? static_cast<UINT>(adapters[adapter].modes.size()) : 0;
  }
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override {
    if (!Valid(adapter) || mode >= adapters[adapter].modes.size()) return D3DERR_INVALIDCALL;
    *out = adapters[adapter].modes[mode];
    return D3D_OK;
  }
  // All adapters share one desktop mode, and a failed read leaves the caller's structure
  // untouched.
  HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* out) override {
    if (!desktopReadable) return D3DERR_INVALIDCALL;
    *out = desktop;
    return D3D_OK;
  }
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE, D3DFORMAT format, D3DFORMAT, BOOL) override {
    // Only the first format is compared; the back-buffer format and the windowed flag play no
    // part.
    return Valid(adapter) && adapters[adapter].refusedFormats.count(format) == 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT check) override {
    // Any usage other than depth-stencil alone is refused, even for a listed format, so a query
    // about render-target textures fails.
    if (!Valid(adapter) || usage != D3DUSAGE_DEPTHSTENCIL) return D3DERR_NOTAVAILABLE;
    return adapters[adapter].depthFormats.count(check) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE type) override {
    // D3DMULTISAMPLE_NONE is 0, so the default set accepts only plain rendering.
    return Valid(adapter) && adapters[adapter].multiSamples.count(type) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT depth) override {
    // This uses the same set as CheckDeviceFormat, so a format can pass one check and fail the
    // other only if the test changes the set in between.
    return Valid(adapter) && adapters[adapter].depthFormats.count(depth) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE, D3DCAPS8* caps) override {
    // Cleared first, so capabilities not set below read as 0.
    std::memset(caps, 0, sizeof(*caps));
    if (!Valid(adapter)) return D3DERR_INVALIDCALL;
    caps->DevCaps = adapters[adapter].devCaps;
    caps->VertexShaderVersion = adapters[adapter].vertexShaderVersion;
    caps->MaxTextureWidth = caps->MaxTextureHeight = 2048;
    return D3D_OK;
  }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD behaviour, D3DPRESENT_PARAMETERS* params,
                       IDirect3DDevice8** device) override {
    // Stored as a copy before any refusal, so failed attempts count too and later changes by the
    // caller do not alter the record.
    calls.push_back({*params, behaviour});
    *device = nullptr;
    // With failCreates at 2, two calls are refused and the third goes through.
    if (failCreates > 0) {
      --failCreates;
      return D3DERR_NOTAVAILABLE;
    }
    if (inner == nullptr) return D3DERR_NOTAVAILABLE;
    // The layer's device is windowed headless; what the saver asked for is in `calls`.
    D3DPRESENT_PARAMETERS forwarded = *params;
    // Changed in a copy, so the caller's own parameters keep the Windowed value it asked for.
    forwarded.Windowed = TRUE;
    return inner->CreateDevice(adapter, type, window, behaviour, &forwarded, device);
  }

  std::vector<FakeAdapter> adapters;
  D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
  bool desktopReadable = true;
  int failCreates = 0;
  IDirect3D8* inner = nullptr;  // not owned
  std::vector<CreateCall> calls;
  ULONG refs = 1;

 private:
  bool Valid(UINT adapter) const { return adapter < adapters.size(); }
};

// Both formats of each size, at two refresh rates.
inline std::vector<D3DDISPLAYMODE> ModesOf(const std::vector<std::pair<UINT, UINT>>& sizes) {
  // The format varies slowest and the size fastest: for 640x480 and 800x600, index 5 is 800x600 at
  // 60 Hz in R5G6B5.
  std::vector<D3DDISPLAYMODE> modes;
  for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
    for (UINT refresh : {60u, 75u})
      for (const auto& s : sizes) modes.push_back({s.first, s.second, refresh, format});
  return modes;
}

}  // namespace device_test
