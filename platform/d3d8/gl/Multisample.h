// Which Direct3D multisample types the GL implementation can draw with.
//
// A type N (2..16) is offered for a colour format when a multisample colour renderbuffer of the
// format's GL storage and a depth-stencil renderbuffer (every depth format is stored as 24-bit
// depth with 8-bit stencil) of exactly N samples each make a complete framebuffer; for a depth
// format, when the depth-stencil renderbuffer alone can be made. Type NONE is always offered.
#pragma once

#include <d3d8.h>

#include <cstdint>

namespace d3d8gl {

// Bit N set: type N offered (bit 0 stands for D3DMULTISAMPLE_NONE and is always set).
// 0 for a format that is neither a render-target nor a depth format. The first call probes
// GL once in a hidden context of its own (the caller's current context is made current again
// afterwards); the answer is kept for the process.
uint32_t OfferedMultisampleTypes(D3DFORMAT format);

bool MultisampleTypeOffered(D3DFORMAT format, D3DMULTISAMPLE_TYPE type);

}  // namespace d3d8gl
