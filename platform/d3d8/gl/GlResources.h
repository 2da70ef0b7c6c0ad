// GL objects behind the device's resources: textures, buffers, renderbuffers, readback.
// The device's context must be current.
#pragma once

#include <d3d8.h>

#include <cstdint>

namespace d3d8gl {

// A 2D texture of `levels` levels (GL_TEXTURE_MAX_LEVEL set so that a mip filter on a short
// chain stays complete). 0 when the format has no GL form.
uint32_t CreateTexture2D(D3DFORMAT format, UINT width, UINT height, UINT levels);
// Rows of `pitch` bytes in the format's own layout, row 0 the top of the image.
void UploadTextureLevel(uint32_t texture, D3DFORMAT format, UINT level, UINT width, UINT height,
                        const void* bytes, UINT pitch);
void DeleteTexture(uint32_t texture);

uint32_t CreateBuffer(UINT size);
void UploadBuffer(uint32_t buffer, UINT offset, UINT size, const void* bytes);
// Gives the buffer new storage of `size` bytes holding `bytes`; draws queued before keep the old.
void ReplaceBuffer(uint32_t buffer, UINT size, const void* bytes);
void DeleteBuffer(uint32_t buffer);

// Depth and stencil for a depth format (all stored as 24-bit depth with 8-bit stencil);
// `samples` 0 for a single-sampled one, else the multisample type's count.
uint32_t CreateDepthRenderbuffer(UINT width, UINT height, UINT samples = 0);
// A multisample colour renderbuffer of a render-target format's storage with `samples`
// samples; 0 when the format has no GL form.
uint32_t CreateMultisampleColorRenderbuffer(D3DFORMAT format, UINT width, UINT height, UINT samples);
void DeleteRenderbuffer(uint32_t renderbuffer);

// Reads a rectangle of a texture level drawn into by the device (row 0 at the top) into
// rows of `pitch` bytes of `format` (a render-target format).
void ReadTextureLevel(uint32_t texture, UINT level, D3DFORMAT format, UINT x, UINT y, UINT width, UINT height,
                      void* bytes, UINT pitch);

}  // namespace d3d8gl
