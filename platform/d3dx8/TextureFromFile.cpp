// Textures from image files: decode, colour key, scale, convert and fill every mip level.
#include <d3dx8tex.h>

#include "Image.h"
#include "ImageResample.h"
#include "PixelFormat.h"
#include "TextureRequirements.h"

#include <Debug.h>

#include <cstdio>
#include <string>
#include <vector>

namespace d3dx8 {
namespace {

// The four exported entry points funnel into D3DXCreateTextureFromFileInMemoryEx: the file
// variants first read the disk file into memory, the short variants supply defaults. There the
// bytes become one ARGB image, the request is adjusted to what the device can make, and the
// texture is created before its levels are filled. FillLevels then walks the chain downwards, with
// LevelImage producing the pixels and WriteLevel converting them into the locked surface. Nothing
// is shared between calls, and the caller receives a texture only once its last level is written.
struct Filter {
  ResampleFilter kind;
  ResampleEdges edges;
};

// The low 16 bits select one filter kind and the mirror bits above them are independent flags.
// D3DX_DEFAULT has all bits set, so it must be replaced before the switch or it would match no
// case. An unknown kind returns false with out untouched.
bool ParseFilter(DWORD value, DWORD fallback, Filter* out) {
  if (value == D3DX_DEFAULT) value = fallback;
  switch (value & 0xffff) {
    case D3DX_FILTER_NONE: out->kind = ResampleFilter::None; break;
    case D3DX_FILTER_POINT: out->kind = ResampleFilter::Point; break;
    case D3DX_FILTER_LINEAR: out->kind = ResampleFilter::Linear; break;
    case D3DX_FILTER_TRIANGLE: out->kind = ResampleFilter::Triangle; break;
    case D3DX_FILTER_BOX: out->kind = ResampleFilter::Box; break;
    default: return false;
  }
  out->edges.mirrorU = (value & D3DX_FILTER_MIRROR_U) != 0;
  out->edges.mirrorV = (value & D3DX_FILTER_MIRROR_V) != 0;
  if (value & D3DX_FILTER_DITHER) FIXME("d3dx8", "dithering is not done; channels are rounded");
  return true;
}

// A status outside the listed ones also ends up as invalid data, because the final return catches
// whatever the switch does not.
HRESULT FromStatus(DecodeStatus status) {
  switch (status) {
    case DecodeStatus::Ok: return D3D_OK;
    case DecodeStatus::OutOfMemory: return E_OUTOFMEMORY;
    case DecodeStatus::InvalidData: break;
  }
  return D3DXERR_INVALIDDATA;
}

// Serves both as the format reported to the caller and as the one requested when the caller names
// none. Alpha is tested first, so an 8-bit file with alpha gives A8R8G8B8, not P8. Without alpha,
// depths other than 8 and 32 give R8G8B8.
D3DFORMAT FileFormat(const Image& image) {
  if (image.hasAlpha) return D3DFMT_A8R8G8B8;
  if (image.fileBits == 8) return D3DFMT_P8;
  return image.fileBits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R8G8B8;
}

D3DXIMAGE_FILEFORMAT FileKind(ImageFile file) {
  switch (file) {
    case ImageFile::Bmp: return D3DXIFF_BMP;
    case ImageFile::Jpeg: return D3DXIFF_JPG;
    case ImageFile::Tga: return D3DXIFF_TGA;
    case ImageFile::Png: return D3DXIFF_PNG;
  }
  return D3DXIFF_BMP;
}

// A key of 0 turns keying off. The comparison covers all 32 bits, so the key's alpha must match as
// well as its colour; matching pixels become transparent black.
void ApplyColorKey(D3DCOLOR key, Image* image) {
  if (key == 0) return;
  for (uint32_t& p : image->pixels)
    if (p == key) p = 0;
}

// The image for a level of size desc: level 0 from the file's pixels with the image filter,
// the others from the level above with the mip filter.
DecodeStatus LevelImage(const Image& above, const D3DSURFACE_DESC& desc, UINT level, const Filter& image,
                        const Filter& mip, Image* out) {
  // The halving shortcut applies only when both sides are exactly half of the level above, rounded
  // down and never below 1: 5x1 must become 2x1. Other sizes and filters go through the general
  // resampler.
  if (level > 0 && mip.kind == ResampleFilter::Box && desc.Width == (above.width > 1 ? above.width / 2 : 1) &&
      desc.Height == (above.height > 1 ? above.height / 2 : 1))
    return HalveImageBox(above, out);
  const Filter& f = level == 0 ? image : mip;
  return ResampleImage(above, desc.Width, desc.Height, f.kind, f.edges, out);
}

// The format must be one WritePixels supports, which the mustWrite adjustment ensures before the
// texture is created.
HRESULT WriteLevel(IDirect3DTexture8* texture, UINT level, const Image& image, D3DFORMAT format) {
  D3DLOCKED_RECT locked;
  HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  uint8_t* bits = static_cast<uint8_t*>(locked.pBits);
  // Image rows are tightly packed while surface rows lie Pitch bytes apart, so each row is
  // converted separately. The signed offset keeps the arithmetic right for a negative pitch too.
  for (uint32_t y = 0; y < image.height; ++y)
    WritePixels(image.pixels.data() + static_cast<size_t>(y) * image.width, image.width, format,
                bits + static_cast<ptrdiff_t>(y) * locked.Pitch);
  return texture->UnlockRect(level);
}

HRESULT FillLevels(IDirect3DTexture8* texture, const Image& source, const Filter& imageFilter, const Filter& mipFilter) {
  // Each level from the one above it; the first from the source itself, which is not copied.
  const Image* above = &source;
  // Declared outside the loop because above points at it in the next pass; current is destroyed at
  // the end of each pass.
  Image previous;
  const DWORD levels = texture->GetLevelCount();
  for (UINT level = 0; level < levels; ++level) {
    D3DSURFACE_DESC desc;
    HRESULT hr = texture->GetLevelDesc(level, &desc);
    if (FAILED(hr)) return hr;
    Image current;
    hr = FromStatus(LevelImage(*above, desc, level, imageFilter, mipFilter, &current));
    if (FAILED(hr)) return hr;
    if (FAILED(hr = WriteLevel(texture, level, current, desc.Format))) return hr;
    // The move has to wait until LevelImage has finished reading above, which from level 1 on is
    // this same object.
    previous = std::move(current);
    above = &previous;
  }
  return D3D_OK;
}

// Reads a whole disk file; Windows separators are taken as '/'.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* out) {
  std::string unixPath(path);
  for (char& c : unixPath)
    if (c == '\\') c = '/';
  FILE* f = std::fopen(unixPath.c_str(), "rb");
  if (!f) return false;
  bool ok = true;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // The total is capped at 32 bits because the caller passes the size on as a UINT. Leaving by
    // break still closes the file.
    if (out->size() + n > UINT32_MAX) {
      ok = false;
      break;
    }
    out->insert(out->end(), chunk, chunk + n);
  }
  // fread returns 0 both at the end of the file and on an error; only ferror tells a complete read
  // from a broken one.
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

}  // namespace
}  // namespace d3dx8

HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                   UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                                   D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                   D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY*,
                                                   LPDIRECT3DTEXTURE8* ppTexture) {
  using namespace d3dx8;
  // Cleared before any check, so each later failure leaves the caller with null instead of a stale
  // pointer.
  if (ppTexture) *ppTexture = nullptr;
  if (!pDevice || !pSrcData || SrcDataSize == 0 || !ppTexture) return D3DERR_INVALIDCALL;
  // The qualified name is needed because the parameter called Filter hides the type.
  d3dx8::Filter imageFilter, mipFilter;
  if (!ParseFilter(Filter, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, &imageFilter) ||
      !ParseFilter(MipFilter, D3DX_FILTER_BOX, &mipFilter))
    return D3DERR_INVALIDCALL;

  Image image;
  HRESULT hr = FromStatus(DecodeImage(static_cast<const uint8_t*>(pSrcData), SrcDataSize, &image));
  if (FAILED(hr)) return hr;
  // Describes the file as decoded, before scaling or format changes, and stays filled in even if
  // creating the texture fails later.
  if (pSrcInfo)
    *pSrcInfo = D3DXIMAGE_INFO{image.width, image.height, 1, 1, FileFormat(image), D3DRTYPE_TEXTURE, FileKind(image.file)};
  // Keying must precede scaling: filtering blends neighbouring pixels, after which edge pixels
  // would no longer equal the key exactly.
  ApplyColorKey(ColorKey, &image);

  // Sizes from the file are rounded up to powers of two; asked-for sizes are kept where the
  // device allows them.
  TextureRequest r{Width == 0 || Width == D3DX_DEFAULT ? RoundUpToPowerOfTwo(image.width) : Width,
                   Height == 0 || Height == D3DX_DEFAULT ? RoundUpToPowerOfTwo(image.height) : Height,
                   MipLevels, Usage, Format == D3DFMT_UNKNOWN ? FileFormat(image) : Format, Pool};
  // Passing true restricts the choice to formats WritePixels can produce, since the levels are
  // filled from pixels here.
  if (FAILED(hr = AdjustTextureRequest(pDevice, true, &r))) return hr;

  IDirect3DTexture8* texture = nullptr;
  hr = pDevice->CreateTexture(r.width, r.height, r.levels, r.usage, r.format, r.pool, &texture);
  if (FAILED(hr)) return hr;
  // Until this succeeds the texture belongs to this function, so a failed fill releases it and the
  // caller never sees a partly written one.
  if (FAILED(hr = FillLevels(texture, image, imageFilter, mipFilter))) {
    texture->Release();
    return hr;
  }
  *ppTexture = texture;
  return D3D_OK;
}

// The defaults mean sizes taken from the file, a full mip chain, the file's own format if
// available, the managed pool and no colour key.
HRESULT WINAPI D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                 LPDIRECT3DTEXTURE8* ppTexture) {
  return D3DXCreateTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                             0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             nullptr, nullptr, ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                            UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                            DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            LPDIRECT3DTEXTURE8* ppTexture) {
  if (ppTexture) *ppTexture = nullptr;
  if (!pDevice || !pSrcFile || !ppTexture) return D3DERR_INVALIDCALL;
  std::vector<uint8_t> bytes;
  // An empty file is treated like an unreadable one, so both give D3DXERR_INVALIDDATA.
  if (!d3dx8::ReadWholeFile(pSrcFile, &bytes) || bytes.empty()) {
    WARN("d3dx8", "cannot read \"%s\"", pSrcFile);
    return D3DXERR_INVALIDDATA;
  }
  return D3DXCreateTextureFromFileInMemoryEx(pDevice, bytes.data(), static_cast<UINT>(bytes.size()), Width, Height,
                                             MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey, pSrcInfo,
                                             pPalette, ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, LPDIRECT3DTEXTURE8* ppTexture) {
  return D3DXCreateTextureFromFileExA(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, ppTexture);
}
