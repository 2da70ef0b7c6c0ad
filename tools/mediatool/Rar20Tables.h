// The fixed tables of the RAR 2.0 compression format (unpack version 20), as the writer needs
// them: the value bases and extra-bit counts of lengths, distances and short distances, the
// sizes of the four codes and the symbols of the main code.
#pragma once

#include <cstdint>

namespace mediatool::rar20 {

// Code sizes; an LZ table set is their 374 lengths in this order.
constexpr int kMainCodeSize = 298;
constexpr int kDistanceCodeSize = 48;
constexpr int kRepeatLengthCodeSize = 28;
constexpr int kPreCodeSize = 19;
constexpr int kTableSetSize = kMainCodeSize + kDistanceCodeSize + kRepeatLengthCodeSize;
constexpr int kMaxCodeLength = 15;

// Main-code symbols beyond the 256 literals.
constexpr int kSymbolLastMatch = 256;     // last length at the last distance
constexpr int kSymbolRepeatFirst = 257;   // 257..260: the 1st..4th most recent distance
constexpr int kSymbolShortFirst = 261;    // 261..268: length 2 at distances 1..256
constexpr int kSymbolNewTables = 269;     // a table set follows
constexpr int kSymbolMatchFirst = 270;    // 270..297: a length slot, then a distance symbol

// The window: distances run from 1 to 2^20.
constexpr uint32_t kWindowSize = 1u << 20;

constexpr uint8_t kLengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                     24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
constexpr uint8_t kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                     2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

constexpr uint32_t kDistanceBase[48] = {
    0,      1,      2,      3,      4,      6,      8,      12,     16,     24,     32,     48,
    64,     96,     128,    192,    256,    384,    512,    768,    1024,   1536,   2048,   3072,
    4096,   6144,   8192,   12288,  16384,  24576,  32768,  49152,  65536,  98304,  131072, 196608,
    262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
constexpr uint8_t kDistanceBits[48] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                       7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14,
                                       15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};

constexpr uint8_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
constexpr uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// Largest value a length slot can carry (224 + 31).
constexpr uint32_t kMaxLengthValue = 255;

// Length additions the decoder makes for far distances, by match form.
constexpr uint32_t MatchLengthBonus(uint32_t distance) {
  return (distance >= 0x2000 ? 1u : 0u) + (distance >= 0x40000 ? 1u : 0u);
}
constexpr uint32_t RepeatLengthBonus(uint32_t distance) {
  return (distance >= 0x101 ? 1u : 0u) + MatchLengthBonus(distance);
}

// Shortest lengths each form can code at `distance`.
constexpr uint32_t MinMatchLength(uint32_t distance) { return 3 + MatchLengthBonus(distance); }
constexpr uint32_t MinRepeatLength(uint32_t distance) { return 2 + RepeatLengthBonus(distance); }

// The slot of `value` in a base table (the last slot whose base is not above it).
inline int LengthSlot(uint32_t value) {
  int slot = 27;
  while (kLengthBase[slot] > value) --slot;
  return slot;
}
inline int DistanceSlot(uint32_t value) {
  int low = 0, high = 47;
  while (low < high) {
    const int mid = (low + high + 1) / 2;
    if (kDistanceBase[mid] <= value) low = mid; else high = mid - 1;
  }
  return low;
}
inline int ShortSlot(uint32_t value) {
  int slot = 7;
  while (kShortBase[slot] > value) --slot;
  return slot;
}

}  // namespace mediatool::rar20
