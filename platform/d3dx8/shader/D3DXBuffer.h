// The layer's ID3DXBuffer: a reference-counted copy of some bytes.
#pragma once

#include <cstddef>

#include <d3dx8shader.h>

namespace d3dx8 {

// A new buffer holding a copy of size bytes from data (zero-filled when data is null), with
// one reference; nullptr when memory runs out.
ID3DXBuffer* CreateBufferFrom(const void* data, size_t size);

}  // namespace d3dx8
