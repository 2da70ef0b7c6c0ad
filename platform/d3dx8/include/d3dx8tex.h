// D3DX 8 textures: creation, empty or from JPEG, PNG, TGA and BMP files in memory or on disk.
//
// Images are decoded to 32-bit ARGB, the colour key applied, scaled to the texture's size with
// the image filter, converted to the texture's format and written level by level through
// IDirect3DTexture8::LockRect; each further mip level is filtered from the one above it with
// the mip filter (a 2 x 2 box by default).
//
// Results: D3D_OK; D3DERR_INVALIDCALL for a missing device, data or output pointer or an
// unknown filter; D3DXERR_INVALIDDATA for a file that is not an image we read (or is broken,
// or larger than 8192 pixels on a side); D3DERR_NOTAVAILABLE when the device offers no format
// close to the one asked for; E_OUTOFMEMORY; and what the device's CreateTexture answers
// (D3DERR_OUTOFVIDEOMEMORY among them). On failure *ppTexture is null.
#pragma once

#include <d3d8.h>

// "Take it from the file" for sizes and levels, "the usual filter" for filters.
#define D3DX_DEFAULT ((UINT)-1)

// Filters: one of the kinds, optionally or-ed with the edge and dither flags. The default image
// filter is D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, the default mip filter D3DX_FILTER_BOX.
#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)
#define D3DX_FILTER_MIRROR_U (1 << 16)
#define D3DX_FILTER_MIRROR_V (2 << 16)
#define D3DX_FILTER_MIRROR_W (4 << 16)
#define D3DX_FILTER_MIRROR (7 << 16)
#define D3DX_FILTER_DITHER (8 << 16)

#ifndef D3DXERR_INVALIDDATA
#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59)
#endif
static_assert(D3DXERR_INVALIDDATA == MAKE_D3DHRESULT(2905));

typedef enum _D3DXIMAGE_FILEFORMAT {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_FORCE_DWORD = 0x7fffffff
} D3DXIMAGE_FILEFORMAT;

// What a file held: its size and pixel format (D3DFMT_R8G8B8 for 24-bit colour, D3DFMT_P8 for
// palettised bitmaps, D3DFMT_A8R8G8B8 when it has alpha, D3DFMT_X8R8G8B8 for 32-bit bitmaps).
typedef struct _D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
} D3DXIMAGE_INFO;

// Palettes are never returned (textures are never palettised), so the type stays incomplete.
struct tagPALETTEENTRY;
typedef tagPALETTEENTRY PALETTEENTRY;

// Adjusts a texture's parameters to what the device can make: 0 or D3DX_DEFAULT sizes become
// 256, sizes round up to powers of two when the device needs them and are clamped to its
// maxima (and made square when it needs that); 0 or D3DX_DEFAULT levels become a full chain;
// D3DFMT_UNKNOWN becomes D3DFMT_A8R8G8B8, and a format the device lacks becomes the closest one
// it has (D3DERR_NOTAVAILABLE when there is none). Null pointers leave their value alone.
HRESULT WINAPI D3DXCheckTextureRequirements(LPDIRECT3DDEVICE8 pDevice, UINT* pWidth, UINT* pHeight,
                                            UINT* pNumMipLevels, DWORD Usage, D3DFORMAT* pFormat,
                                            D3DPOOL Pool);

// An empty texture with the parameters adjusted as above; its contents are undefined. With
// D3DUSAGE_RENDERTARGET and D3DPOOL_DEFAULT it can be drawn into (level 0 by GetSurfaceLevel).
HRESULT WINAPI D3DXCreateTexture(LPDIRECT3DDEVICE8 pDevice, UINT Width, UINT Height, UINT MipLevels,
                                 DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DTEXTURE8* ppTexture);

// From an image file of SrcDataSize bytes held by the caller (who may free it on return).
//   Width, Height   0 or D3DX_DEFAULT: the file's, rounded up to powers of two
//   MipLevels       0 or D3DX_DEFAULT: a full chain
//   Format          D3DFMT_UNKNOWN: the file's own (alpha kept), else the closest the device has
//   Filter          image filter, used when the texture's size differs from the file's
//   MipFilter       the filter of each level from the one above
//   ColorKey        0: none; else pixels of exactly this ARGB value become transparent black
//   pSrcInfo        optional: receives what the file held
//   pPalette        ignored (no palettised textures)
HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                   UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                                   D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                   D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                   PALETTEENTRY* pPalette, LPDIRECT3DTEXTURE8* ppTexture);

// The same with every choice at its default and D3DPOOL_MANAGED.
HRESULT WINAPI D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                 LPDIRECT3DTEXTURE8* ppTexture);

// From a disk file. The path may use Windows separators ('\'), which are read as '/'. A file
// that cannot be read gives D3DXERR_INVALIDDATA.
HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                            UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                            DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            LPDIRECT3DTEXTURE8* ppTexture);
HRESULT WINAPI D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, LPDIRECT3DTEXTURE8* ppTexture);
