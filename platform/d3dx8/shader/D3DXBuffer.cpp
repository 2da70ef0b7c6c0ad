/*
 * Keeps a copy of some bytes in a vector inside an object that deletes itself: CreateBufferFrom
 * fills it and returns it with one reference, and the Release that brings the count to zero
 * destroys it.
 */
#include "D3DXBuffer.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace d3dx8 {
namespace {

class ByteBuffer final : public ID3DXBuffer {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  void* GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

  std::vector<unsigned char> bytes_;

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace

ID3DXBuffer* CreateBufferFrom(const void* data, size_t size) {
  ByteBuffer* buffer = new (std::nothrow) ByteBuffer;
  if (!buffer) return nullptr;
  // resize zero-fills, which is what remains when data is null, and its bad_alloc becomes a null
  // return.
  try {
    buffer->bytes_.resize(size);
  } catch (const std::bad_alloc&) {
    delete buffer;
    return nullptr;
  }
  if (data && size) std::memcpy(buffer->bytes_.data(), data, size);
  return buffer;
}

}  // namespace d3dx8
