/*
 * Turns SDL's displays into a fixed list of adapters and answers a game's questions about them
 * before it creates a device. Direct3DCreate8 starts SDL video, has AdaptersFromDisplays build the
 * list, with ModesForDisplay filling in the modes, and gives it to a new Direct3D8 object. The
 * list is not changed afterwards, so the query methods simply read it. The format checks and
 * CreateDevice first pass the adapter and device type through ValidAdapter, so a wrong adapter
 * gives D3DERR_INVALIDCALL while an unsupported format in a check gives D3DERR_NOTAVAILABLE. The
 * object is counted by reference and deletes itself on the last Release.
 */
#include "Direct3D8.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Debug.h"
#include "Device.h"
#include "Formats.h"
#include "Resources.h"
#include "SdlVideo.h"
#include "gl/Multisample.h"

namespace d3d8impl {

// Gathers the usual sizes, the reported ones and the desktop's own, then cleans the list up once.
// For a 1366 x 768 desktop reporting 1366 x 768 and 320 x 200, six usual sizes fit, 320 x 200 is
// dropped and the repeats of 1366 x 768 merge, leaving 6 sizes and 12 modes.
std::vector<D3DDISPLAYMODE> ModesForDisplay(UINT desktopWidth, UINT desktopHeight, UINT refreshRate,
                                            const std::vector<std::pair<UINT, UINT>>& reported) {
  static const std::pair<UINT, UINT> kUsual[] = {{640, 400},   {640, 480},   {800, 600},   {1024, 768},
                                                 {1152, 864},  {1280, 720},  {1280, 960},  {1280, 1024},
                                                 {1366, 768},  {1600, 900},  {1600, 1200}, {1920, 1080},
                                                 {1920, 1200}, {2560, 1440}, {3840, 2160}};
  std::vector<std::pair<UINT, UINT>> sizes;
  for (const auto& s : kUsual)
    if (s.first <= desktopWidth && s.second <= desktopHeight) sizes.push_back(s);
  // Reported sizes are not held to the desktop's size, since the display itself says it can show
  // them.
  for (const auto& s : reported) sizes.push_back(s);
  sizes.emplace_back(desktopWidth, desktopHeight);
  // The minimum applies to the desktop's size as well, so a very small desktop with nothing larger
  // reported yields an empty list.
  sizes.erase(std::remove_if(sizes.begin(), sizes.end(),
                             [](const std::pair<UINT, UINT>& s) { return s.first < 640 || s.second < 400; }),
              sizes.end());
  // Sorting goes by width and then height. It has to come before unique, which removes only
  // neighbouring duplicates.
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  std::vector<D3DDISPLAYMODE> modes;
  // The format is the outer loop, so all 32-bit modes come before all 16-bit ones.
  // EnumAdapterModes exposes this order through its mode index.
  for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
    for (const auto& s : sizes) modes.push_back({s.first, s.second, refreshRate, format});
  return modes;
}

void FillDeviceCaps(UINT adapter, D3DCAPS8* c) {
  // Everything starts at zero, so a capability that is not named below reads as not offered.
  std::memset(c, 0, sizeof *c);
  c->DeviceType = D3DDEVTYPE_HAL;
  c->AdapterOrdinal = adapter;
  c->Caps2 = D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_DYNAMICTEXTURES;
  c->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
  c->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_EXECUTEVIDEOMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
               D3DDEVCAPS_TLVERTEXVIDEOMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
               D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
               D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
  c->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                         D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_TSSARGTEMP | D3DPMISCCAPS_BLENDOP;
  c->RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                  D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_ZBIAS | D3DPRASTERCAPS_FOGRANGE;
  c->ZCmpCaps = c->AlphaCmpCaps = 0xFF;
  c->SrcBlendCaps = c->DestBlendCaps = 0x1FFF;
  c->ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND |
                 D3DPSHADECAPS_FOGGOURAUD;
  // Neither cube nor volume maps are listed, which agrees with CheckDeviceFormat refusing those
  // resource types. The power-of-two and square-only restrictions are not set either.
  c->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                   D3DPTEXTURECAPS_MIPMAP;
  // No anisotropic filter is listed, in keeping with MaxAnisotropy being 1 below.
  c->TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                         D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  c->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                          D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV;
  c->LineCaps = 0x1F;
  c->MaxTextureWidth = c->MaxTextureHeight = 4096;
  c->MaxTextureRepeat = 8192;
  c->MaxTextureAspectRatio = 4096;
  c->MaxAnisotropy = 1;
  c->MaxVertexW = 1e10f;
  c->GuardBandLeft = c->GuardBandTop = -8192.0f;
  c->GuardBandRight = c->GuardBandBottom = 8192.0f;
  c->StencilCaps = 0xFF;
  c->FVFCaps = 8 | D3DFVFCAPS_PSIZE;
  // Every operation of the stage cascade except PREMODULATE, which needs the next stage's texture.
  c->TextureOpCaps = 0x03FFFFFF & ~D3DTEXOPCAPS_PREMODULATE;
  c->MaxTextureBlendStages = 8;
  c->MaxSimultaneousTextures = 8;
  c->VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                            D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
  // This limit and those for clip planes, streams and shader constants use the same constants that
  // the device's Set* calls check against. Keep them tied together, or a game could rely on a
  // count that the setters refuse.
  c->MaxActiveLights = kMaxActiveLights;
  c->MaxUserClipPlanes = kMaxClipPlanes;
  c->MaxPointSize = 64.0f;
  c->MaxPrimitiveCount = 0xFFFFF;
  c->MaxVertexIndex = 0xFFFFFF;
  c->MaxStreams = kMaxStreams;
  c->MaxStreamStride = 255;
  c->VertexShaderVersion = D3DVS_VERSION(1, 1);
  c->MaxVertexShaderConst = kVsConstants;
  // Zero reports no pixel shader support, which leaves games to the texture stage cascade.
  c->PixelShaderVersion = 0;
  c->MaxPixelShaderValue = 1.0f;
}

bool MultisampleAllowed(const D3DPRESENT_PARAMETERS& p) {
  if (p.MultiSampleType == D3DMULTISAMPLE_NONE) return true;
  if (p.SwapEffect != D3DSWAPEFFECT_DISCARD || (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0) return false;
  // UNKNOWN is resolved to X8R8G8B8, the format AdaptersFromDisplays gives every desktop.
  const D3DFORMAT color = p.BackBufferFormat == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : p.BackBufferFormat;
  if (!d3d8gl::MultisampleTypeOffered(color, p.MultiSampleType)) return false;
  // The depth format is looked at only when an automatic depth buffer is requested; otherwise the
  // field may hold anything.
  return !p.EnableAutoDepthStencil || d3d8gl::MultisampleTypeOffered(p.AutoDepthStencilFormat, p.MultiSampleType);
}

Direct3D8::Direct3D8(std::vector<Adapter> adapters) : adapters_(std::move(adapters)) {}

HRESULT Direct3D8::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  // Both accepted identifiers give the same pointer with a reference added for the caller. For any
  // other, the output is cleared so that the caller is not left with a stale pointer.
  if (SameIid(riid, IID_IDirect3D8) || SameIid(riid, IID_IUnknown_D3D8)) {
    AddRef();
    *object = static_cast<IDirect3D8*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Direct3D8::AddRef() { return ++refs_; }

ULONG Direct3D8::Release() {
  if (refs_ == 0) return 0;
  // The new count is kept in a local because refs_ no longer exists once the object has deleted
  // itself. The destructor is private, so outside code cannot destroy the object except through
  // here.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

UINT Direct3D8::GetAdapterCount() { return static_cast<UINT>(adapters_.size()); }

HRESULT Direct3D8::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id) {
  if (id == nullptr || adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  std::memset(id, 0, sizeof *id);
  // The buffers have a fixed size, and snprintf cuts a long display name short while still ending
  // it with a zero.
  std::snprintf(id->Driver, sizeof id->Driver, "%s", "fenmarrow-opengl");
  std::snprintf(id->Description, sizeof id->Description, "OpenGL 3.3 on %s", adapters_[adapter].name.c_str());
  id->DriverVersion.QuadPart = 0x0008000100000000LL;
  // The adapter number goes into the low bits so that adapters can be told apart: adapter 1 gives
  // 0x46454E01.
  id->DeviceIdentifier.Data1 = 0x46454E00u | adapter;
  id->WHQLLevel = 1;
  return D3D_OK;
}

UINT Direct3D8::GetAdapterModeCount(UINT adapter) {
  // The return type has no room for an error code, so an unknown adapter simply has no modes.
  return adapter < adapters_.size() ? static_cast<UINT>(adapters_[adapter].modes.size()) : 0;
}

HRESULT Direct3D8::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) {
  if (displayMode == nullptr || adapter >= adapters_.size() || mode >= adapters_[adapter].modes.size())
    return D3DERR_INVALIDCALL;
  *displayMode = adapters_[adapter].modes[mode];
  return D3D_OK;
}

HRESULT Direct3D8::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) {
  // The mode returned is the desktop's as it was when this object was created, not a fresh query
  // to SDL.
  if (displayMode == nullptr || adapter >= adapters_.size()) return D3DERR_INVALIDCALL;
  *displayMode = adapters_[adapter].desktop;
  return D3D_OK;
}

HRESULT Direct3D8::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                                   BOOL windowed) {
  if (!ValidAdapter(adapter, type)) return D3DERR_INVALIDCALL;
  // Only full screen depends on the display being in a format the layer can list; a window skips
  // this test.
  if (!IsDisplayFormat(displayFormat) && !windowed) return D3DERR_NOTAVAILABLE;
  // A back buffer may equal the display format, or add alpha to X8R8G8B8, in either mode. A window
  // may also use any other render-target format.
  const bool matches = backBufferFormat == displayFormat ||
                       (displayFormat == D3DFMT_X8R8G8B8 && backBufferFormat == D3DFMT_A8R8G8B8) ||
                       (windowed && IsRenderTargetFormat(backBufferFormat));
  return matches ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D8::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                     D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
  if (!ValidAdapter(adapter, type)) return D3DERR_INVALIDCALL;
  if (!IsDisplayFormat(adapterFormat)) return D3DERR_NOTAVAILABLE;
  bool ok = false;
  // The usage decides first, and depth wins if both flags are given. Depth formats are offered for
  // surfaces only, so asking for a depth texture is refused. Buffers pass with any format, and a
  // resource type without a branch here keeps ok at false.
  if (usage & D3DUSAGE_DEPTHSTENCIL)
    ok = IsDepthFormat(checkFormat) && resourceType == D3DRTYPE_SURFACE;
  else if (usage & D3DUSAGE_RENDERTARGET)
    ok = IsRenderTargetFormat(checkFormat) && (resourceType == D3DRTYPE_SURFACE || resourceType == D3DRTYPE_TEXTURE);
  else if (resourceType == D3DRTYPE_TEXTURE || resourceType == D3DRTYPE_SURFACE)
    ok = IsTextureFormat(checkFormat);
  else if (resourceType == D3DRTYPE_VERTEXBUFFER || resourceType == D3DRTYPE_INDEXBUFFER)
    ok = true;
  return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D8::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                              D3DMULTISAMPLE_TYPE multiSampleType) {
  if (!ValidAdapter(adapter, type)) return D3DERR_INVALIDCALL;
  if (!IsRenderTargetFormat(surfaceFormat) && !IsDepthFormat(surfaceFormat)) return D3DERR_NOTAVAILABLE;
  // Full screen, the back buffer is a display format; a window's may be any render-target format.
  if (!windowed && IsRenderTargetFormat(surfaceFormat) && !IsDisplayFormat(surfaceFormat) &&
      surfaceFormat != D3DFMT_A8R8G8B8)
    return D3DERR_NOTAVAILABLE;
  // Either way the back buffer is a framebuffer object of ours, so the same types are offered.
  return d3d8gl::MultisampleTypeOffered(surfaceFormat, multiSampleType) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D8::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                          D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) {
  if (!ValidAdapter(adapter, type)) return D3DERR_INVALIDCALL;
  // Each format is judged on its own, so every supported depth format goes with every supported
  // render target.
  if (!IsDisplayFormat(adapterFormat) || !IsRenderTargetFormat(renderTargetFormat) || !IsDepthFormat(depthStencilFormat))
    return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HRESULT Direct3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
  if (caps == nullptr || !ValidAdapter(adapter, type)) return D3DERR_INVALIDCALL;
  FillDeviceCaps(adapter, caps);
  return D3D_OK;
}

HRESULT Direct3D8::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                D3DPRESENT_PARAMETERS* p, IDirect3DDevice8** device) {
  // The output is cleared before the remaining checks, so every later failure leaves the caller
  // with a null device.
  if (device == nullptr) return D3DERR_INVALIDCALL;
  *device = nullptr;
  if (p == nullptr || !ValidAdapter(adapter, type)) return D3DERR_INVALIDCALL;
  const DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                            D3DCREATE_MIXED_VERTEXPROCESSING);
  // Exactly one vertex processing flag must be given. Subtracting one and masking clears the
  // lowest set bit, so anything left means two or more: software with hardware is 0x60, and 0x60 &
  // 0x5F leaves 0x40, which is refused. Hardware alone is 0x40, and 0x40 & 0x3F leaves 0.
  if (processing == 0 || (processing & (processing - 1)) != 0) return D3DERR_INVALIDCALL;
  if (p->BackBufferCount > 3 || p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
    return D3DERR_INVALIDCALL;
  if (p->BackBufferFormat != D3DFMT_UNKNOWN && !IsRenderTargetFormat(p->BackBufferFormat)) return D3DERR_INVALIDCALL;
  if (p->EnableAutoDepthStencil && !IsDepthFormat(p->AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
  if (!MultisampleAllowed(*p)) return D3DERR_INVALIDCALL;
  // A window may leave its size at zero at this point; full screen has to name one.
  if (!p->Windowed && (p->BackBufferWidth == 0 || p->BackBufferHeight == 0)) return D3DERR_INVALIDCALL;
  if (focusWindow == nullptr && p->hDeviceWindow == nullptr) return D3DERR_INVALIDCALL;
  Device* d = new Device(this, adapter, focusWindow, behaviorFlags);
  // The parameters have passed the checks above before Init sees them. If Init fails, the device
  // is given up through Release and the caller gets Init's own error code.
  const HRESULT hr = d->Init(p);
  if (FAILED(hr)) {
    d->Release();
    return hr;
  }
  *device = d;
  return D3D_OK;
}

namespace {

std::vector<Adapter> AdaptersFromDisplays() {
  std::vector<Adapter> adapters;
  // SDL returns a negative number on failure, in which case the loop does not run and the list
  // stays empty.
  const int displays = platform::IsHeadless() ? 1 : SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_DisplayMode desktop;
    // A display without a readable desktop mode is skipped, so adapter numbers count only the
    // displays that were kept: if display 0 fails, display 1 becomes adapter 0.
    if (SDL_GetDesktopDisplayMode(i, &desktop) != 0) continue;
    std::vector<std::pair<UINT, UINT>> reported;
    const int count = SDL_GetNumDisplayModes(i);
    for (int m = 0; m < count; ++m) {
      SDL_DisplayMode mode;
      // SDL lists a size again for each refresh rate or pixel format. The repeats are left in here
      // because ModesForDisplay merges them.
      if (SDL_GetDisplayMode(i, m, &mode) == 0) reported.emplace_back(static_cast<UINT>(mode.w), static_cast<UINT>(mode.h));
    }
    Adapter a;
    const char* name = SDL_GetDisplayName(i);
    // SDL may return null for the name, and a std::string must not be built from a null pointer.
    a.name = name != nullptr ? name : "display";
    // SDL uses 0 for an unknown refresh rate; 60 is then reported for the desktop and for every
    // mode in the list.
    const UINT refresh = desktop.refresh_rate > 0 ? static_cast<UINT>(desktop.refresh_rate) : 60;
    // The desktop runs in 32 bits whatever SDL calls its format.
    a.desktop = {static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h), refresh, D3DFMT_X8R8G8B8};
    a.modes = ModesForDisplay(a.desktop.Width, a.desktop.Height, refresh, reported);
    adapters.push_back(std::move(a));
  }
  return adapters;
}

}  // namespace

}  // namespace d3d8impl

IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion) {
  // The version the game was built with must match the headers exactly, and a mismatch gives null.
  if (sdkVersion != D3D_SDK_VERSION) {
    WARN("d3d8", "SDK version %u", sdkVersion);
    return nullptr;
  }
  // Video has to be running before the displays can be listed, so this comes ahead of
  // AdaptersFromDisplays.
  if (!platform::InitSdlVideo()) return nullptr;
  // The object starts with one reference, which belongs to the caller. It is returned even if no
  // display was usable; GetAdapterCount is then 0 and ValidAdapter refuses every adapter.
  return new d3d8impl::Direct3D8(d3d8impl::AdaptersFromDisplays());
}
