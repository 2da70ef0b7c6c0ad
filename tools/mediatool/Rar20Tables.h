// What the writer adds to the format's fixed tables: the symbols of the main code, the window,
// and the length rules by distance that the encoder must respect.
#pragma once

#include <cstdint>

#include "Rar20Format.h"

namespace mediatool::rar20 {

using ::rar20::kDistanceCodeSize;
using ::rar20::kMainCodeSize;
using ::rar20::kMaxCodeLength;
using ::rar20::kPreCodeSize;
using ::rar20::kRepeatLengthCodeSize;
using ::rar20::kTableSetSize;

// Main-code symbols beyond the 256 literals.
constexpr int kSymbolLastMatch = 256;     // last length at the last distance
constexpr int kSymbolRepeatFirst = 257;   // 257..260: the 1st..4th most recent distance
constexpr int kSymbolShortFirst = 261;    // 261..268: length 2 at distances 1..256
constexpr int kSymbolNewTables = 269;     // a table set follows
constexpr int kSymbolMatchFirst = 270;    // 270..297: a length slot, then a distance symbol

// The window: distances run from 1 to 2^20.
constexpr uint32_t kWindowSize = 1u << 20;

using ::rar20::kDistanceBase;
using ::rar20::kDistanceBits;
using ::rar20::kLengthBase;
using ::rar20::kLengthBits;
using ::rar20::kShortBase;
using ::rar20::kShortBits;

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
