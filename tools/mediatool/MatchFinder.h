// Hash-chain match finder over one byte buffer, for the RAR 2.0 writer's LZ77 parse.
//
// Matches of 4 bytes or more come from hash chains over 4-byte groups; 3-byte matches from a
// table of the newest position of each 3-byte group, and 2-byte ones from a table of the newest
// position of each byte pair. Keeping the short groups out of the chains keeps the chains short
// in binaries, where a few 3-byte groups are everywhere.
//
// Positions are offsets into the buffer given at construction (which must outlive the finder),
// which holds fewer than kMaxSize bytes.
// Positions must be inserted in increasing order, each once; a search at `position` sees only
// positions inserted before it, at most `maxDistance` back and not before `historyStart`.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mediatool {

struct MatchCandidate {
  uint32_t length = 0;    // 0: none found
  uint32_t distance = 0;  // 1..maxDistance
};

class MatchFinder {
 public:
  static constexpr size_t kMaxSize = 0xFFFFFFFEu;  // positions are kept in 32 bits

  // `chainDepth`: how many earlier positions of the same 4-byte hash one search visits at most;
  // `niceLength`: a match this long ends the search at once.
  MatchFinder(const uint8_t* data, size_t size, uint32_t maxDistance, int chainDepth, uint32_t niceLength);

  // Makes `position` findable.
  void Insert(size_t position);

  // The longest earlier match at `position` of at most `maxLength` bytes, at least 3 long. Of
  // equal lengths the nearest wins. `acceptable(length, distance)` filters candidates the
  // caller cannot code (far matches need longer lengths). `chainDepth` (0: the finder's own)
  // bounds this search's walk.
  template <typename Acceptable>
  MatchCandidate Longest(size_t position, size_t historyStart, uint32_t maxLength, int chainDepth,
                         Acceptable acceptable) const;

  // The nearest earlier position holding the same two bytes, within 256 bytes; 0 when none.
  uint32_t NearPairDistance(size_t position, size_t historyStart) const;

  // Number of equal bytes at `a` and `b` (a < b), at most `limit`.
  uint32_t CommonLength(size_t a, size_t b, uint32_t limit) const {
    uint32_t n = 0;
    while (n + 8 <= limit) {
      uint64_t x, y;
      std::memcpy(&x, data_ + a + n, 8);
      std::memcpy(&y, data_ + b + n, 8);
      if (x != y) return n + uint32_t(__builtin_ctzll(x ^ y) / 8);  // little-endian: first differing byte
      n += 8;
    }
    while (n < limit && data_[a + n] == data_[b + n]) ++n;
    return n;
  }

 private:
  static constexpr int kMaxHashBits = 18;
  static constexpr uint32_t kGoodLength = 32;
  static constexpr uint32_t kWindowMask = (1u << 20) - 1;

  uint32_t Load32(size_t position) const {
    uint32_t v;
    std::memcpy(&v, data_ + position, 4);
    return v;
  }
  uint32_t Hash4(size_t position) const { return (Load32(position) * 2654435761u) >> hashShift_; }
  uint32_t Hash3(size_t position) const { return ((Load32(position) & 0xFFFFFF) * 2246822519u) >> hashShift_; }

  const uint8_t* data_;
  size_t size_;
  uint32_t maxDistance_;
  int chainDepth_;
  uint32_t niceLength_;
  int hashShift_;                  // 32 - hash bits; small inputs get small tables
  size_t chainMask_;               // chain slots - 1: the window, or less for small inputs
  // Tables of positions + 1, 0 for none (32 bits, so that more of them stay in the caches).
  std::vector<uint32_t> head4_;     // newest position of each 4-byte hash
  std::vector<uint32_t> chain_;     // previous position of the same 4-byte hash, by position & chainMask_
  std::vector<uint32_t> head3_;     // newest position of each 3-byte hash
  std::vector<uint32_t> pairHead_;  // newest position of each byte pair
};

template <typename Acceptable>
MatchCandidate MatchFinder::Longest(size_t position, size_t historyStart, uint32_t maxLength, int chainDepth,
                                    Acceptable acceptable) const {
  MatchCandidate best;
  if (position + 4 > size_) return best;  // Load32 needs four bytes; the last three go as literals
  if (maxLength > size_ - position) maxLength = uint32_t(size_ - position);
  // Candidates are compared as positions + 1, so that 0 (none) is below every real one.
  const int64_t oldest = std::max(int64_t(position) - int64_t(maxDistance_), int64_t(historyStart)) + 1;
  auto tryCandidate = [&](size_t from) {
    const uint32_t length = CommonLength(from, position, maxLength);
    const uint32_t distance = uint32_t(position - from);
    if (length > best.length && length >= 3 && acceptable(length, distance)) best = {length, distance};
  };

  // A 3-byte match close by, which the 4-byte chains would not see.
  const int64_t near = head3_[Hash3(position)];
  if (near >= oldest && (Load32(size_t(near - 1)) & 0xFFFFFF) == (Load32(position) & 0xFFFFFF))
    tryCandidate(size_t(near - 1));

  const uint32_t group = Load32(position);
  int64_t candidate = head4_[Hash4(position)];  // position + 1
  int depth = chainDepth > 0 ? chainDepth : chainDepth_;
  bool shortened = false;
  for (; depth > 0 && candidate >= oldest; --depth) {
    if (best.length >= niceLength_ || best.length >= maxLength) break;
    if (!shortened && best.length >= kGoodLength) {
      // A good match in hand: a longer one is worth only a short further search.
      depth = std::min(depth, std::max(1, depth / 4));
      shortened = true;
    }
    const size_t from = size_t(candidate - 1);
    // Only a candidate that starts alike (hashes collide) and beats the best so far at its
    // last byte can be longer.
    if (Load32(from) == group && data_[from + best.length] == data_[position + best.length]) tryCandidate(from);
    const int64_t next = chain_[from & chainMask_];
    if (next >= candidate) break;  // slot reused by a newer position: the chain ends here
    candidate = next;
  }
  return best;
}

}  // namespace mediatool
