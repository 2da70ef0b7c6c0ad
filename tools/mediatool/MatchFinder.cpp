#include "MatchFinder.h"

namespace mediatool {

MatchFinder::MatchFinder(const uint8_t* data, size_t size, uint32_t maxDistance, int chainDepth,
                         uint32_t niceLength)
    : data_(data),
      size_(size),
      maxDistance_(maxDistance > kChainMask ? kChainMask : maxDistance),
      chainDepth_(chainDepth),
      niceLength_(niceLength),
      head_(size_t(1) << kHashBits, -1),
      chain_(size_t(kChainMask) + 1, -1),
      pairHead_(size_t(1) << 16, -1) {}

void MatchFinder::Insert(size_t position) {
  if (position + 1 < size_) pairHead_[size_t(data_[position]) | size_t(data_[position + 1]) << 8] = int64_t(position);
  if (position + 3 > size_) return;
  const uint32_t hash = Hash3(position);
  chain_[position & kChainMask] = head_[hash];
  head_[hash] = int64_t(position);
}

uint32_t MatchFinder::NearPairDistance(size_t position, size_t historyStart) const {
  if (position + 2 > size_) return 0;
  const int64_t previous = pairHead_[size_t(data_[position]) | size_t(data_[position + 1]) << 8];
  if (previous < 0 || previous < int64_t(historyStart)) return 0;
  const size_t distance = position - size_t(previous);
  return distance >= 1 && distance <= 256 ? uint32_t(distance) : 0;
}

}  // namespace mediatool
