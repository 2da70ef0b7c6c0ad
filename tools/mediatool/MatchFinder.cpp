/*
 * Keeps the tables that searches start from: newest positions by byte pair, 3-byte hash and 4-byte
 * hash, plus chains of older 4-byte positions. Insert fills them all, while NearPairDistance reads
 * only the pair table.
 */
#include "MatchFinder.h"

namespace mediatool {
namespace {

// Bits of a table that covers `size` positions, between `low` and `high`.
int TableBits(size_t size, int low, int high) {
  // For 5000 bytes with low 10, 4096 is too small, so the result is 13 (8192 slots).
  int bits = low;
  while (bits < high && (size_t(1) << bits) < size) ++bits;
  return bits;
}

}  // namespace

MatchFinder::MatchFinder(const uint8_t* data, size_t size, uint32_t maxDistance, int chainDepth,
                         uint32_t niceLength)
    : data_(data),
      size_(size),
      maxDistance_(maxDistance > kWindowMask ? kWindowMask : maxDistance),
      chainDepth_(chainDepth),
      niceLength_(niceLength),
      hashShift_(32 - TableBits(size, 10, kMaxHashBits)),
      chainMask_((size_t(1) << TableBits(size, 10, 20)) - 1),
      head4_(size_t(1) << (32 - hashShift_), 0),
      chain_(chainMask_ + 1, 0),
      head3_(size_t(1) << (32 - hashShift_), 0),
      pairHead_(size_t(1) << 16, 0) {}

void MatchFinder::Insert(size_t position) {
  if (position >= kMaxSize) return;
  const uint32_t stored = uint32_t(position + 1);
  if (position + 1 < size_) pairHead_[size_t(data_[position]) | size_t(data_[position + 1]) << 8] = stored;
  // The hashes load four bytes, so the last three positions enter at most the pair table.
  if (position + 4 > size_) return;
  head3_[Hash3(position)] = stored;
  const uint32_t hash = Hash4(position);
  // The old head must be saved as this position's link before it is overwritten.
  chain_[position & chainMask_] = head4_[hash];
  head4_[hash] = stored;
}

uint32_t MatchFinder::NearPairDistance(size_t position, size_t historyStart) const {
  if (position + 2 > size_) return 0;
  // An empty slot's 0 becomes -1 here and is rejected below.
  const int64_t previous = int64_t(pairHead_[size_t(data_[position]) | size_t(data_[position + 1]) << 8]) - 1;
  if (previous < 0 || previous < int64_t(historyStart)) return 0;
  const size_t distance = position - size_t(previous);
  return distance >= 1 && distance <= 256 ? uint32_t(distance) : 0;
}

}  // namespace mediatool
