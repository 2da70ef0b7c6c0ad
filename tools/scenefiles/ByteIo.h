// Little-endian byte writing and bounds-checked reading for the scene's data files. The files are
// packed records without alignment, so every field goes through these helpers, never a struct copy.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "LittleEndian.h"

namespace scenefiles {

class ByteWriter {
 public:
  void I32(int32_t v) { tools::Put32(bytes_, uint32_t(v)); }
  void U16(uint32_t v) { tools::Put16(bytes_, v); }
  void U8(uint32_t v) { bytes_.push_back(uint8_t(v)); }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    tools::Put32(bytes_, bits);
  }
  // The text and its NUL terminator.
  void CString(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads fields in order; the first read past the end, or a failed check, sets the error and every
// later read returns zero. Callers test Ok() (or Error()) once at the end.
class ByteReader {
 public:
  explicit ByteReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  int32_t I32() { return int32_t(Take(4)); }
  uint32_t U16() { return uint32_t(Take(2)); }
  uint32_t U8() { return uint32_t(Take(1)); }
  float F32() {
    const uint32_t bits = uint32_t(Take(4));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  // A NUL-terminated string of at most `maxLength` characters.
  std::string CString(size_t maxLength) {
    if (!error_.empty()) return {};
    size_t end = at_;
    while (end < bytes_.size() && bytes_[end] != 0) ++end;
    if (end == bytes_.size()) return Fail("a name runs past the end"), std::string();
    if (end - at_ > maxLength) return Fail("a name is longer than " + std::to_string(maxLength) + " characters"), std::string();
    std::string text(bytes_.begin() + long(at_), bytes_.begin() + long(end));
    at_ = end + 1;
    return text;
  }

  size_t Remaining() const { return bytes_.size() - at_; }
  void Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }
  // Fails unless the reader stands exactly at the end of the data.
  void ExpectEnd() {
    if (error_.empty() && at_ != bytes_.size())
      Fail(std::to_string(bytes_.size() - at_) + " bytes follow the last record");
  }
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  uint64_t Take(size_t count) {
    if (!error_.empty()) return 0;
    if (bytes_.size() - at_ < count) {
      Fail("the data ends early");
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = count; i-- > 0;) v = v << 8 | bytes_[at_ + i];
    at_ += count;
    return v;
  }

  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
  std::string error_;
};

}  // namespace scenefiles
