// Writes a bit stream most significant bit first, as the RAR 2.0 decoder reads it.
#pragma once

#include <cstdint>
#include <vector>

namespace mediatool {

class BitWriter {
 public:
  // Appends the low `count` bits of `value` (count 0..32), highest first.
  void Write(uint32_t value, int count) {
    for (int bit = count - 1; bit >= 0; --bit) {
      accumulator_ = uint8_t((accumulator_ << 1) | ((value >> bit) & 1u));
      if (++used_ == 8) {
        bytes_.push_back(accumulator_);
        accumulator_ = 0;
        used_ = 0;
      }
    }
  }

  uint64_t BitCount() const { return uint64_t(bytes_.size()) * 8 + uint64_t(used_); }

  // The bytes written so far, the last one padded with zero bits: the stream ends within one
  // byte of its last bit.
  std::vector<uint8_t> Finish() {
    if (used_ != 0) bytes_.push_back(uint8_t(accumulator_ << (8 - used_)));
    accumulator_ = 0;
    used_ = 0;
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  uint8_t accumulator_ = 0;
  int used_ = 0;
};

}  // namespace mediatool
