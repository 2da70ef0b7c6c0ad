// Bounded reading of the terrain's binary files ("Data/Land.eld", "Data/grass.egr"):
// little-endian, packed, unaligned after the names. Nothing is ever read past the end; a read
// that does not fit fails and leaves the cursor where it was.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

// A malloc'ed file buffer, as the archive extraction hands out; freed with free().
struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using FileBuffer = std::unique_ptr<uint8_t, FreeDeleter>;

class LandReader {
 public:
  LandReader(const uint8_t* data, size_t size) : data_(data), size_(data != nullptr ? size : 0) {}

  size_t Remaining() const { return size_ - position_; }

  bool ReadInt32(int32_t* out) {
    uint32_t bits;
    if (!ReadBits(&bits)) return false;
    std::memcpy(out, &bits, sizeof bits);
    return true;
  }

  bool ReadFloat(float* out) {
    uint32_t bits;
    if (!ReadBits(&bits)) return false;
    std::memcpy(out, &bits, sizeof bits);
    return true;
  }

  // A NUL-terminated text of fewer than `capacity` characters into out (capacity bytes, NUL
  // included). False when no NUL comes within capacity bytes or before the end.
  bool ReadName(char* out, size_t capacity) {
    const size_t limit = Remaining() < capacity ? Remaining() : capacity;
    const void* nul = std::memchr(data_ + position_, 0, limit);
    if (nul == nullptr) return false;
    const size_t length = static_cast<const uint8_t*>(nul) - (data_ + position_);
    std::memcpy(out, data_ + position_, length + 1);
    position_ += length + 1;
    return true;
  }

 private:
  bool ReadBits(uint32_t* out) {
    if (Remaining() < 4) return false;
    const uint8_t* p = data_ + position_;
    *out = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    position_ += 4;
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// The whole file `path` in a new buffer of *size bytes. Null when it cannot be opened or read,
// or is larger than 4 GB; an empty file gives a 1-byte buffer and size 0.
FileBuffer ReadWholeFile(const char* path, uint32_t* size);
