// Length-limited canonical Huffman codes for the RAR 2.0 writer.
#pragma once

#include <cstdint>
#include <vector>

namespace mediatool {

// Code lengths (0 for symbols that do not occur, else 1..maxLength) that minimise the coded size
// of `frequencies`. One occurring symbol gets length 1. The lengths always satisfy Kraft's
// inequality, so the canonical code built from them is prefix-free.
std::vector<uint8_t> BuildCodeLengths(const std::vector<uint32_t>& frequencies, int maxLength);

// Canonical codes for `lengths`: shorter codes first, equal lengths in symbol order, codes
// counting up from 0. This is the assignment the decoder rebuilds from the lengths alone.
std::vector<uint32_t> BuildCanonicalCodes(const std::vector<uint8_t>& lengths);

// Bits that `frequencies` cost when coded with `lengths` (a symbol without a code counts as
// ~infinite, so such a table never looks cheaper).
uint64_t CodedBits(const std::vector<uint32_t>& frequencies, const std::vector<uint8_t>& lengths);

}  // namespace mediatool
