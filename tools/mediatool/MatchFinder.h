// Hash-chain match finder over one byte buffer, for the RAR 2.0 writer's LZ77 parse.
//
// Positions are offsets into the buffer given at construction (which must outlive the finder).
// Positions must be inserted in increasing order, each once; a search at `position` sees only
// positions inserted before it, at most `maxDistance` back and not before `historyStart`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mediatool {

struct MatchCandidate {
  uint32_t length = 0;    // 0: none found
  uint32_t distance = 0;  // 1..maxDistance
};

class MatchFinder {
 public:
  // `chainDepth`: how many earlier positions of the same hash one search visits at most;
  // `niceLength`: a match this long ends the search at once.
  MatchFinder(const uint8_t* data, size_t size, uint32_t maxDistance, int chainDepth, uint32_t niceLength);

  // Makes `position` (with the two bytes after it) findable; positions within the last two bytes
  // of the buffer are ignored.
  void Insert(size_t position);

  // The longest earlier match at `position` of at most `maxLength` bytes, at least 3 long. Of
  // equal lengths the nearest wins. `acceptable(length, distance)` filters candidates the
  // caller cannot code (far matches need longer lengths).
  template <typename Acceptable>
  MatchCandidate Longest(size_t position, size_t historyStart, uint32_t maxLength, Acceptable acceptable) const;

  // The nearest earlier position holding the same two bytes, within 256 bytes; 0 when none.
  uint32_t NearPairDistance(size_t position, size_t historyStart) const;

  // Number of equal bytes at `a` and `b` (a < b), at most `limit`.
  uint32_t CommonLength(size_t a, size_t b, uint32_t limit) const {
    uint32_t n = 0;
    while (n < limit && data_[a + n] == data_[b + n]) ++n;
    return n;
  }

 private:
  static constexpr int kHashBits = 17;
  static constexpr uint32_t kChainMask = (1u << 20) - 1;

  uint32_t Hash3(size_t position) const {
    const uint32_t v = uint32_t(data_[position]) | uint32_t(data_[position + 1]) << 8 |
                       uint32_t(data_[position + 2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  const uint8_t* data_;
  size_t size_;
  uint32_t maxDistance_;
  int chainDepth_;
  uint32_t niceLength_;
  std::vector<int64_t> head_;     // newest position of each 3-byte hash, -1 none
  std::vector<int64_t> chain_;    // previous position of the same hash, by position mod 2^20
  std::vector<int64_t> pairHead_; // newest position of each 2-byte pair, -1 none
};

template <typename Acceptable>
MatchCandidate MatchFinder::Longest(size_t position, size_t historyStart, uint32_t maxLength,
                                    Acceptable acceptable) const {
  MatchCandidate best;
  if (position + 3 > size_) return best;
  if (maxLength > size_ - position) maxLength = uint32_t(size_ - position);
  int64_t candidate = head_[Hash3(position)];
  const int64_t oldest = int64_t(position) - int64_t(maxDistance_);
  for (int depth = chainDepth_; depth > 0 && candidate >= 0; --depth) {
    if (candidate < oldest || candidate < int64_t(historyStart)) break;
    const size_t from = size_t(candidate);
    // Only a candidate that beats the best so far at its last byte can be longer.
    if (data_[from + best.length] == data_[position + best.length] || best.length >= maxLength) {
      const uint32_t length = CommonLength(from, position, maxLength);
      const uint32_t distance = uint32_t(position - from);
      if (length > best.length && length >= 3 && acceptable(length, distance)) {
        best = {length, distance};
        if (length >= niceLength_ || length >= maxLength) break;
      }
    }
    const int64_t next = chain_[size_t(candidate) & kChainMask];
    if (next >= candidate) break;  // slot reused by a newer position: the chain ends here
    candidate = next;
  }
  return best;
}

}  // namespace mediatool
