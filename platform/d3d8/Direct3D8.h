// The Direct3D object: adapters from SDL's displays (headless: one), their modes, format
// checks, capabilities and device creation.
#pragma once

#include <d3d8.h>

#include <atomic>
#include <string>
#include <vector>

namespace d3d8impl {

struct Adapter {
  std::string name;
  D3DDISPLAYMODE desktop{};
  std::vector<D3DDISPLAYMODE> modes;  // X8R8G8B8 then R5G6B5, each from the smallest
};

// The modes an adapter lists for a desktop of the given size and the display modes SDL reports
// (width, height pairs): the usual sizes up to the desktop's, at least 640 x 400, in both formats.
std::vector<D3DDISPLAYMODE> ModesForDisplay(UINT desktopWidth, UINT desktopHeight, UINT refreshRate,
                                            const std::vector<std::pair<UINT, UINT>>& reported);

// Capabilities of the layer's HAL device.
void FillDeviceCaps(UINT adapter, D3DCAPS8* caps);

// Whether present parameters' multisample type can be had: NONE always; another type only with
// SwapEffect DISCARD, a back buffer that is not lockable, and when the back-buffer format (the
// desktop's for UNKNOWN) and the automatic depth format both offer it.
bool MultisampleAllowed(const D3DPRESENT_PARAMETERS& parameters);

class Direct3D8 final : public IDirect3D8 {
 public:
  explicit Direct3D8(std::vector<Adapter> adapters);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  UINT GetAdapterCount() override;
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) override;
  UINT GetAdapterModeCount(UINT adapter) override;
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed) override;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                     D3DMULTISAMPLE_TYPE multiSampleType) override;
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                 D3DFORMAT depthStencilFormat) override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;

 private:
  ~Direct3D8() = default;
  bool ValidAdapter(UINT adapter, D3DDEVTYPE type) const { return adapter < adapters_.size() && type == D3DDEVTYPE_HAL; }
  std::vector<Adapter> adapters_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace d3d8impl
