// Conversion of ARGB pixels to the texture formats D3DX writes, and the formats' families.
#pragma once

#include <d3d8types.h>

#include <cstddef>
#include <cstdint>

namespace d3dx8 {

// Bytes per pixel of a format we can write, 0 for any other (compressed, bump, depth, ...).
uint32_t WritableBytesPerPixel(D3DFORMAT format);

// True for formats with an alpha channel.
bool FormatHasAlpha(D3DFORMAT format);

// Writes `count` ARGB pixels to dst in `format` (one of the writable ones). Channels narrower
// than 8 bits are rounded to the nearest value; luminance is 0.2125 r + 0.7154 g + 0.0721 b.
void WritePixels(const uint32_t* argb, size_t count, D3DFORMAT format, uint8_t* dst);

// The formats to try, best first, when `format` itself is not available: null-terminated
// by D3DFMT_UNKNOWN. Keeps alpha for formats that have it.
const D3DFORMAT* FormatFallbacks(D3DFORMAT format);

}  // namespace d3dx8
