// D3DXCheckTextureRequirements and D3DXCreateTexture: sizes, levels and formats as the device
// allows them.
#include "TextureRequirements.h"

#include "ImageResample.h"
#include "PixelFormat.h"

#include <Debug.h>

namespace d3dx8 {
namespace {

// Texture requests are settled in a fixed order: size, then mip levels, then format.
// AdjustTextureRequest runs these steps on a TextureRequest in place, and both exported functions
// go through it, one to report the result and the other to create the texture. Levels depend on
// the final size, so they cannot be settled earlier. This constant is the side used when a caller
// leaves width or height open.
constexpr UINT kDefaultSide = 256;

bool IsDefault(UINT v) { return v == 0 || v == D3DX_DEFAULT; }

// Asks the Direct3D object behind the device. When the device cannot tell, the format counts
// as available and CreateTexture has the last word.
bool FormatAvailable(IDirect3DDevice8* device, DWORD usage, D3DFORMAT format) {
  // A successful GetDirect3D adds a reference, which the Release below gives back.
  IDirect3D8* d3d = nullptr;
  if (FAILED(device->GetDirect3D(&d3d)) || !d3d) return true;
  D3DDEVICE_CREATION_PARAMETERS params;
  D3DDISPLAYMODE mode;
  bool available = true;
  if (SUCCEEDED(device->GetCreationParameters(&params)) && SUCCEEDED(device->GetDisplayMode(&mode))) {
    // Only these two usage bits take part in the query; other bits in usage do not influence the
    // answer.
    const DWORD relevant = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC);
    available = SUCCEEDED(d3d->CheckDeviceFormat(params.AdapterOrdinal, params.DeviceType, mode.Format, relevant,
                                                 D3DRTYPE_TEXTURE, format));
  }
  d3d->Release();
  return available;
}

// The write test comes first because it needs no device query.
bool Usable(IDirect3DDevice8* device, DWORD usage, D3DFORMAT format, bool mustWrite) {
  if (mustWrite && WritableBytesPerPixel(format) == 0) return false;
  return FormatAvailable(device, usage, format);
}

// An open format becomes A8R8G8B8 before testing. If no fallback is usable either, format keeps
// the value that was tried first.
HRESULT ChooseFormat(IDirect3DDevice8* device, DWORD usage, bool mustWrite, D3DFORMAT* format) {
  if (*format == D3DFMT_UNKNOWN || static_cast<UINT>(*format) == D3DX_DEFAULT) *format = D3DFMT_A8R8G8B8;
  if (Usable(device, usage, *format, mustWrite)) return D3D_OK;
  for (const D3DFORMAT* f = FormatFallbacks(*format); *f != D3DFMT_UNKNOWN; ++f) {
    if (Usable(device, usage, *f, mustWrite)) {
      TRACE("d3dx8", "format %u not available, using %u", static_cast<unsigned>(*format), static_cast<unsigned>(*f));
      *format = *f;
      return D3D_OK;
    }
  }
  return D3DERR_NOTAVAILABLE;
}

// Without caps only the open sides are filled in. Otherwise the limits apply after rounding:
// 300x200 on a power-of-two device with a 256 maximum goes to 512x256, then 256x256. A maximum of
// 0 counts as no limit.
void AdjustSize(const D3DCAPS8& caps, bool haveCaps, TextureRequest* r) {
  if (IsDefault(r->width)) r->width = kDefaultSide;
  if (IsDefault(r->height)) r->height = kDefaultSide;
  if (!haveCaps) return;
  if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
    r->width = RoundUpToPowerOfTwo(r->width);
    r->height = RoundUpToPowerOfTwo(r->height);
  }
  if (caps.MaxTextureWidth && r->width > caps.MaxTextureWidth) r->width = caps.MaxTextureWidth;
  if (caps.MaxTextureHeight && r->height > caps.MaxTextureHeight) r->height = caps.MaxTextureHeight;
  // The shorter side grows to match the longer, so 256x64 becomes 256x256.
  if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) r->width = r->height = r->width > r->height ? r->width : r->height;
}

}  // namespace

// The bound on p matters for v above 2^31: one more shift would turn p into 0 and the loop would
// never end.
UINT RoundUpToPowerOfTwo(UINT v) {
  UINT p = 1;
  while (p < v && p < (1u << 31)) p <<= 1;
  return p;
}

HRESULT AdjustTextureRequest(IDirect3DDevice8* device, bool mustWrite, TextureRequest* request) {
  D3DCAPS8 caps{};
  const bool haveCaps = SUCCEEDED(device->GetDeviceCaps(&caps));
  AdjustSize(caps, haveCaps, request);
  const UINT full = FullMipCount(request->width, request->height);
  // Asking for more levels than the size allows is not an error; the count is cut to the full
  // chain.
  if (IsDefault(request->levels) || request->levels > full) request->levels = full;
  return ChooseFormat(device, request->usage, mustWrite, &request->format);
}

}  // namespace d3dx8

HRESULT WINAPI D3DXCheckTextureRequirements(LPDIRECT3DDEVICE8 pDevice, UINT* pWidth, UINT* pHeight,
                                            UINT* pNumMipLevels, DWORD Usage, D3DFORMAT* pFormat, D3DPOOL Pool) {
  if (!pDevice) return D3DERR_INVALIDCALL;
  // A null pointer reads as an open value, so it gets the default and its result is dropped.
  d3dx8::TextureRequest r{pWidth ? *pWidth : 0,           pHeight ? *pHeight : 0, pNumMipLevels ? *pNumMipLevels : 0,
                          Usage,                          pFormat ? *pFormat : D3DFMT_UNKNOWN, Pool};
  const HRESULT hr = d3dx8::AdjustTextureRequest(pDevice, false, &r);
  // Sizes and levels are written back even when no format was found; the format only on success.
  if (pWidth) *pWidth = r.width;
  if (pHeight) *pHeight = r.height;
  if (pNumMipLevels) *pNumMipLevels = r.levels;
  if (pFormat && SUCCEEDED(hr)) *pFormat = r.format;
  return hr;
}

// Unlike the image loaders it passes mustWrite as false, so formats that WritePixels cannot fill
// are allowed.
HRESULT WINAPI D3DXCreateTexture(LPDIRECT3DDEVICE8 pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                 D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DTEXTURE8* ppTexture) {
  if (ppTexture) *ppTexture = nullptr;
  if (!pDevice || !ppTexture) return D3DERR_INVALIDCALL;
  d3dx8::TextureRequest r{Width, Height, MipLevels, Usage, Format, Pool};
  const HRESULT hr = d3dx8::AdjustTextureRequest(pDevice, false, &r);
  if (FAILED(hr)) return hr;
  return pDevice->CreateTexture(r.width, r.height, r.levels, r.usage, r.format, r.pool, ppTexture);
}
