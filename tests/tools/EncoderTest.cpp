// The compressor's parts: length-limited Huffman codes, and a stream that uses every symbol
// kind of the format. (That the streams decode is checked by the readers in PackCommandTest.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "HuffmanCode.h"
#include "MediaArchive.h"
#include "Rar20Encoder.h"
#include "RarWriter.h"
#include "TestSupport.h"

namespace {

using mediatool::BuildCanonicalCodes;
using mediatool::BuildCodeLengths;
using mediatool::CodedBits;

double KraftSum(const std::vector<uint8_t>& lengths) {
  double sum = 0;
  for (uint8_t length : lengths)
    if (length != 0) sum += 1.0 / double(1u << length);
  return sum;
}

// No code is a prefix of another (checked pairwise on the left-aligned codes).
bool PrefixFree(const std::vector<uint8_t>& lengths, const std::vector<uint32_t>& codes) {
  for (size_t a = 0; a < lengths.size(); ++a)
    for (size_t b = 0; b < lengths.size(); ++b) {
      if (a == b || lengths[a] == 0 || lengths[b] == 0 || lengths[a] > lengths[b]) continue;
      if ((codes[b] >> (lengths[b] - lengths[a])) == codes[a]) return false;
    }
  return true;
}

TEST(HuffmanCodeTest, LengthsStayWithinTheLimitAndFormAPrefixCode) {
  struct Case {
    const char* what;
    std::vector<uint32_t> frequencies;
  };
  std::vector<uint32_t> fibonacci(40);
  fibonacci[0] = fibonacci[1] = 1;
  for (size_t i = 2; i < fibonacci.size(); ++i) fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
  std::vector<uint32_t> skewed(298, 0);
  for (size_t i = 0; i < skewed.size(); i += 3) skewed[i] = 1;
  skewed[32] = 1000000;
  const Case cases[] = {
      {"Fibonacci frequencies (unlimited depth 39)", fibonacci},
      {"one dominant symbol among many rare ones", skewed},
      {"two symbols", {0, 5, 0, 7}},
      {"uniform", std::vector<uint32_t>(19, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> lengths = BuildCodeLengths(c.frequencies, 15);
    ASSERT_EQ(lengths.size(), c.frequencies.size());
    for (size_t s = 0; s < lengths.size(); ++s) {
      EXPECT_LE(lengths[s], 15);
      EXPECT_EQ(lengths[s] != 0, c.frequencies[s] != 0) << "symbol " << s;
    }
    EXPECT_LE(KraftSum(lengths), 1.0);
    EXPECT_TRUE(PrefixFree(lengths, BuildCanonicalCodes(lengths)));
  }
}

TEST(HuffmanCodeTest, SmallCasesAreOptimal) {
  // One symbol gets a one-bit code; a complete distribution is coded at its entropy.
  EXPECT_EQ(BuildCodeLengths({0, 0, 9, 0}, 15), (std::vector<uint8_t>{0, 0, 1, 0}));
  EXPECT_EQ(BuildCodeLengths({8, 4, 2, 1, 1}, 15), (std::vector<uint8_t>{1, 2, 3, 4, 4}));
  EXPECT_EQ(BuildCodeLengths({0, 0, 0}, 15), (std::vector<uint8_t>{0, 0, 0}));
  // Canonical order: shorter first, then by symbol.
  EXPECT_EQ(BuildCanonicalCodes({2, 1, 3, 3}), (std::vector<uint32_t>{2, 0, 6, 7}));
  EXPECT_EQ(CodedBits({8, 4}, {1, 1}), 12u);
}

TEST(Rar20EncoderTest, MixedDataUsesEverySymbolKind) {
  const std::vector<uint8_t> data = packtest::MixedSymbols();
  mediatool::Rar20Encoder encoder(data.data(), data.size());
  const std::vector<uint8_t> packed = encoder.EncodeEntry(0, data.size());
  const mediatool::Rar20SymbolStats& stats = encoder.Stats();
  EXPECT_GT(stats.literals, 0u);
  EXPECT_GT(stats.longMatches, 0u);
  EXPECT_GT(stats.lastMatches, 0u);
  EXPECT_GT(stats.shortMatches, 0u);
  for (int k = 0; k < 4; ++k) EXPECT_GT(stats.repeatMatches[k], 0u) << "recent distance " << k + 1;
  EXPECT_GE(stats.tableSets, 3u);
  EXPECT_GE(stats.deltaTableSets, 1u);
  EXPECT_LT(packed.size(), data.size() / 2);
}

TEST(Rar20EncoderTest, EntriesMustFollowOneAnother) {
  const std::vector<uint8_t> data = packtest::TextLike(5000, 1);
  mediatool::Rar20Encoder encoder(data.data(), data.size());
  EXPECT_TRUE(encoder.EncodeEntry(1000, 2000).empty());  // does not start at 0
  EXPECT_FALSE(encoder.EncodeEntry(0, 3000).empty());
  EXPECT_TRUE(encoder.EncodeEntry(3000, 6000).empty());  // beyond the buffer
  EXPECT_FALSE(encoder.EncodeEntry(3000, 5000).empty());
}

// Many shapes of input, packed and read back in-process by our own reader: cheap enough to
// cover every size class and the end of the stream at every bit position.
TEST(Rar20EncoderTest, RoundTripsThroughOurReader) {
  std::vector<std::vector<uint8_t>> inputs;
  const std::vector<uint8_t> mixed = packtest::MixedSymbols();
  for (size_t size : {1u, 2u, 3u, 4u, 5u, 17u, 255u, 256u, 257u, 1000u, 4096u, 65536u}) {
    inputs.push_back(packtest::RandomBytes(size, uint32_t(size)));
    inputs.push_back(packtest::TextLike(size, uint32_t(size)));
    inputs.push_back(std::vector<uint8_t>(size, uint8_t(size)));
  }
  for (size_t i = 0; i < 64; ++i)  // slices of changing data, ending anywhere in a byte
    inputs.emplace_back(mixed.begin() + long(i * 5003), mixed.begin() + long(i * 5003 + 700 + i * 211));
  inputs.push_back(mixed);

  for (bool solid : {false, true}) {
    SCOPED_TRACE(solid ? "solid" : "separate");
    std::vector<mediatool::RarEntry> entries;
    for (size_t i = 0; i < inputs.size(); ++i) {
      mediatool::RarEntry entry;
      entry.name = "in\\" + std::to_string(i);
      entry.data = inputs[i];
      entries.push_back(std::move(entry));
    }
    const std::vector<uint8_t> archive = mediatool::BuildRarArchive(entries, {false, solid});
    MemoryStream stream{archive.data(), uint32_t(archive.size()), 0};
    for (const mediatool::RarEntry& entry : entries) {
      uint8_t* out = nullptr;
      uint32_t size = 0;
      ASSERT_EQ(ArchiveExtractFile(&out, &size, entry.name.c_str(), &stream, nullptr), 1) << entry.name;
      EXPECT_TRUE(std::vector<uint8_t>(out, out + size) == entry.data) << entry.name;
      std::free(out);
    }
  }
}

}  // namespace
