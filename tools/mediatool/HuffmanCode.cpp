#include "HuffmanCode.h"

#include <algorithm>
#include <numeric>

namespace mediatool {
namespace {

// Plain Huffman depths by the two-queue method over symbols sorted by frequency.
std::vector<int> HuffmanDepths(const std::vector<uint32_t>& frequencies, const std::vector<int>& symbols) {
  const size_t leafCount = symbols.size();
  // Nodes 0..leafCount-1 are leaves (sorted by frequency), the rest internal in creation order.
  std::vector<uint64_t> weight(2 * leafCount);
  std::vector<int> parent(2 * leafCount, -1);
  for (size_t i = 0; i < leafCount; ++i) weight[i] = frequencies[size_t(symbols[i])];
  size_t nextLeaf = 0, nextInner = leafCount, created = leafCount;
  auto takeSmallest = [&]() {
    if (nextLeaf < leafCount && (nextInner >= created || weight[nextLeaf] <= weight[nextInner]))
      return nextLeaf++;
    return nextInner++;
  };
  while (created < 2 * leafCount - 1) {
    const size_t a = takeSmallest();
    const size_t b = takeSmallest();
    weight[created] = weight[a] + weight[b];
    parent[a] = parent[b] = int(created);
    ++created;
  }
  std::vector<int> depth(2 * leafCount - 1, 0);
  for (size_t node = 2 * leafCount - 2; node-- > 0;) depth[node] = depth[size_t(parent[node])] + 1;
  return std::vector<int>(depth.begin(), depth.begin() + long(leafCount));
}

}  // namespace

std::vector<uint8_t> BuildCodeLengths(const std::vector<uint32_t>& frequencies, int maxLength) {
  std::vector<uint8_t> lengths(frequencies.size(), 0);
  std::vector<int> symbols;
  for (size_t s = 0; s < frequencies.size(); ++s)
    if (frequencies[s] != 0) symbols.push_back(int(s));
  if (symbols.empty()) return lengths;
  if (symbols.size() == 1) {
    lengths[size_t(symbols[0])] = 1;
    return lengths;
  }
  std::stable_sort(symbols.begin(), symbols.end(),
                   [&](int a, int b) { return frequencies[size_t(a)] < frequencies[size_t(b)]; });
  std::vector<int> depth = HuffmanDepths(frequencies, symbols);

  // Clamp over-long codes, then lengthen the deepest codes that are still short enough until
  // Kraft's sum fits again. Symbols are sorted by rising frequency, so the rare ones pay.
  const uint64_t capacity = uint64_t(1) << maxLength;
  uint64_t kraft = 0;
  for (int& d : depth) {
    d = std::min(d, maxLength);
    kraft += uint64_t(1) << (maxLength - d);
  }
  while (kraft > capacity) {
    size_t pick = depth.size();
    for (size_t i = 0; i < depth.size(); ++i)
      if (depth[i] < maxLength && (pick == depth.size() || depth[i] > depth[pick])) pick = i;
    kraft -= uint64_t(1) << (maxLength - depth[pick] - 1);
    ++depth[pick];
  }
  // Use up any space the clamping left: shorten the most frequent codes where it still fits.
  for (size_t i = depth.size(); i-- > 0;) {
    while (depth[i] > 1 && kraft + (uint64_t(1) << (maxLength - depth[i])) <= capacity) {
      kraft += uint64_t(1) << (maxLength - depth[i]);
      --depth[i];
    }
  }
  for (size_t i = 0; i < symbols.size(); ++i) lengths[size_t(symbols[i])] = uint8_t(depth[i]);
  return lengths;
}

std::vector<uint32_t> BuildCanonicalCodes(const std::vector<uint8_t>& lengths) {
  uint32_t countPerLength[33] = {};
  for (uint8_t length : lengths) ++countPerLength[length];
  countPerLength[0] = 0;
  uint32_t nextCode[33] = {};
  uint32_t code = 0;
  for (int length = 1; length <= 32; ++length) {
    code = (code + countPerLength[length - 1]) << 1;
    nextCode[length] = code;
  }
  std::vector<uint32_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s] != 0) codes[s] = nextCode[lengths[s]]++;
  return codes;
}

uint64_t CodedBits(const std::vector<uint32_t>& frequencies, const std::vector<uint8_t>& lengths) {
  uint64_t bits = 0;
  for (size_t s = 0; s < frequencies.size(); ++s) {
    if (frequencies[s] == 0) continue;
    bits += lengths[s] == 0 ? (uint64_t(1) << 40) : uint64_t(frequencies[s]) * lengths[s];
  }
  return bits;
}

}  // namespace mediatool
