// What a device can make: sizes, levels and formats adjusted before a texture is created.
#pragma once

#include <d3dx8tex.h>

namespace d3dx8 {

struct TextureRequest {
  UINT width;
  UINT height;
  UINT levels;
  DWORD usage;
  D3DFORMAT format;
  D3DPOOL pool;
};

// Adjusts request in place as D3DXCheckTextureRequirements documents. With mustWrite, only
// formats whose pixels we can write count as available (textures filled from images).
HRESULT AdjustTextureRequest(IDirect3DDevice8* device, bool mustWrite, TextureRequest* request);

// Smallest power of two >= v (1 for 0), at most 2^31.
UINT RoundUpToPowerOfTwo(UINT v);

}  // namespace d3dx8
