// The decompressor on hand-made RAR 2.0 streams: the symbol kinds, window wrap-around, table
// switches and damaged or exhausted input.
#include <gtest/gtest.h>

#include <utility>

#include "ArchiveTestSupport.h"

namespace archive_test {
namespace {

// Main code: literals 9 bits, 256 3 bits, 257..268 7 bits, 269 4 bits, 270..297 7 bits (a
// complete code); every distance 6 bits; every repeat length 5 bits.
std::vector<uint8_t> FullLengths() {
  std::vector<uint8_t> l(RarStreamWriter::kSet, 0);
  for (int s = 0; s < 256; ++s) l[s] = 9;
  l[256] = 3;
  for (int s = 257; s < 269; ++s) l[s] = 7;
  l[269] = 4;
  for (int s = 270; s < 298; ++s) l[s] = 7;
  for (int d = 0; d < 48; ++d) l[298 + d] = 6;
  for (int r = 0; r < 28; ++r) l[346 + r] = 5;
  return l;
}

std::vector<uint8_t> CompressedArchive(const std::vector<uint8_t>& packed, const std::vector<uint8_t>& expected,
                                       uint32_t unpSize) {
  FileEntry e;
  e.name = "entry";
  e.method = 0x33;
  e.packed = packed;
  e.unpSize = unpSize;
  e.fileCRC = Crc32(expected);
  return ArchiveBuilder().Add(e).Bytes();
}

// A stream of the full tables followed by what `write` adds, and the entry it must give.
struct StreamCase {
  const char* what;
  void (*write)(RarStreamWriter&);
  std::vector<uint8_t> expected;
};

void ExpectEntry(const StreamCase& c) {
  RarStreamWriter w;
  w.TableSet(FullLengths());
  c.write(w);
  Extracted got = Extract(CompressedArchive(w.Finish(), c.expected, uint32_t(c.expected.size())), "entry");
  ASSERT_EQ(got.result, 1);
  EXPECT_EQ(got.data, c.expected);
}

TEST(Decompressor, SymbolKindsProduceTheirBytes) {
  const StreamCase cases[] = {
      {"symbol 256 at the start copies nothing",
       [](RarStreamWriter& w) {
         w.Symbol(256);
         w.Symbol('A');
         w.Symbol('B');
       },
       Text("AB")},
      {"a distance below the length repeats the pattern",
       [](RarStreamWriter& w) {
         w.Symbol('A');
         w.Symbol('B');
         w.Match(5, 2);
         w.Symbol(256);  // again: length 5, distance 2
       },
       Text("ABABABABABAB")},
      {"a copy before the first byte reads zeros",
       [](RarStreamWriter& w) {
         w.Match(4, 3);
         w.Symbol('Z');
       },
       std::vector<uint8_t>{0, 0, 0, 0, 'Z'}},
      {"distances near the window size read the ring ahead of the write position",
       [](RarStreamWriter& w) {
         w.Symbol('a');
         w.Symbol('b');
         w.Match(6, (1u << 20) - 2);  // from two bytes ahead: still zeros
         w.Match(5, 1u << 20);        // each byte onto itself
         w.Symbol('c');
       },
       std::vector<uint8_t>{'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'c'}},
      {"recent distances and short distances",
       [](RarStreamWriter& w) {
         for (char c : std::string("abcdefgh")) w.Symbol(c);
         w.Match(3, 8);      // abc, distance 8 into the ring
         w.Symbol(261);      // short distance: base 0 + 1 + 2 bits
         w.Bits(2, 1);       // distance 2, length 2: bc
         w.Symbol(258);      // the 2nd most recent distance (8): repeat length symbol 1 -> 3
         w.RepeatSymbol(1);
       },
       Text("abcdefghabcbcfgh")},
      {"a table switch mid-stream",
       [](RarStreamWriter& w) {
         w.Symbol('x');
         w.Symbol(269);
         std::vector<uint8_t> lengths(RarStreamWriter::kSet, 0);
         lengths['y'] = 1;
         lengths[256] = 1;
         w.TableSet(lengths);
         w.Symbol('y');
         w.Symbol('y');
       },
       Text("xyy")},
      {"a delta-coded table set adds to the previous lengths modulo 16",
       [](RarStreamWriter& w) {
         w.Symbol('p');
         w.Symbol(269);
         std::vector<uint8_t> lengths = FullLengths();  // 'q' and 'r' trade lengths with 256, 269
         std::swap(lengths['q'], lengths[256]);
         std::swap(lengths['r'], lengths[269]);
         w.TableSet(lengths, true);
         w.Symbol('q');
         w.Symbol('r');
         w.Symbol('p');
       },
       Text("pqrp")},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectEntry(c);
  }
}

// More than the 1 MB window: a 200,000-byte block of noise repeated by matches that cross the
// window's end, flushed several times.
struct WrappingEntry {
  std::vector<uint8_t> expected;
  std::vector<uint8_t> archive;
};

WrappingEntry MakeWrappingEntry() {
  constexpr uint32_t kBlock = 200000, kTotal = 1300000;
  WrappingEntry e;
  e.expected.resize(kTotal);
  uint32_t seed = 12345;
  for (uint32_t i = 0; i < kBlock; ++i) {
    seed = seed * 1103515245u + 12345u;
    e.expected[i] = uint8_t(seed >> 16);
  }
  for (uint32_t i = kBlock; i < kTotal; ++i) e.expected[i] = e.expected[i - kBlock];
  RarStreamWriter w;
  w.TableSet(FullLengths());
  for (uint32_t i = 0; i < kBlock; ++i) w.Symbol(e.expected[i]);
  uint32_t done = kBlock;
  while (done < kTotal) {
    uint32_t length = kTotal - done < 250 ? kTotal - done : 250;
    if (length < 4) length = 4;  // a distance of 200,000 adds one to the coded length
    w.Match(length, kBlock);
    done += length;
  }
  e.archive = CompressedArchive(w.Finish(), e.expected, kTotal);
  return e;
}

TEST(Decompressor, OutputLargerThanTheWindowWrapsAround) {
  WrappingEntry e = MakeWrappingEntry();
  Extracted got = Extract(e.archive, "entry");
  ASSERT_EQ(got.result, 1);
  EXPECT_TRUE(got.data == e.expected);
}

// The window is not cleared between entries; what an earlier entry left there must never show
// through a copy that reaches before the start of a new one.
TEST(Decompressor, AnEarlierEntryLeavesNothingInTheWindow) {
  WrappingEntry earlier = MakeWrappingEntry();  // fills the whole window with noise
  const StreamCase cases[] = {
      {"a copy from before the first byte", [](RarStreamWriter& w) { w.Match(4, 3), w.Symbol('Z'); },
       {0, 0, 0, 0, 'Z'}},
      {"distances near the window size",
       [](RarStreamWriter& w) {
         w.Symbol('a');
         w.Match(6, (1u << 20) - 2);
         w.Match(5, 1u << 20);
       },
       {'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a recent distance of 0 at the start",
       [](RarStreamWriter& w) {
         w.Symbol(257);
         w.RepeatSymbol(1);  // length 3
         w.Symbol('b');
       },
       {0, 0, 0, 'b'}},
      {"a match running from before the start into the entry",
       [](RarStreamWriter& w) {
         w.Symbol('c');
         w.Symbol('d');
         w.Match(7, 5);
       },
       {'c', 'd', 0, 0, 0, 'c', 'd', 0, 0}},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Extract(earlier.archive, "entry").result, 1);
    ExpectEntry(c);
  }
}

TEST(Decompressor, DamagedOrExhaustedStreamsFail) {
  {
    SCOPED_TRACE("the stream ends before the unpacked size");
    RarStreamWriter w;
    w.TableSet(FullLengths());
    w.Symbol('A');
    std::vector<uint8_t> expected(1000, 'A');
    EXPECT_EQ(Extract(CompressedArchive(w.Finish(), expected, 1000), "entry").result, 0);
  }
  {
    SCOPED_TRACE("table sets requested over and over");
    RarStreamWriter w;
    w.TableSet(FullLengths());
    for (int i = 0; i < 100; ++i) w.Symbol(269), w.TableSet(FullLengths());
    EXPECT_EQ(Extract(CompressedArchive(w.Finish(), Text("A"), 1), "entry").result, 0);
  }
  {
    SCOPED_TRACE("a repeat of the previous length first in a table set");
    RarStreamWriter w;
    w.Bits(2, 0);
    for (int i = 0; i < 19; ++i) w.Bits(4, i == 16 || i == 1 ? 1 : 0);  // symbols 1 and 16
    w.Bits(1, 1);                                                         // 16 first
    for (int i = 0; i < 400; ++i) w.Bits(1, 0);
    EXPECT_EQ(Extract(CompressedArchive(w.Finish(), Text("A"), 1), "entry").result, 0);
  }
  {
    SCOPED_TRACE("more output than the header's unpacked size");
    RarStreamWriter w;
    w.TableSet(FullLengths());
    w.Symbol('A');
    w.Match(10, 1);
    EXPECT_EQ(Extract(CompressedArchive(w.Finish(), Text("AA"), 2), "entry").result, 0);
  }
  {
    SCOPED_TRACE("no packed data for a non-empty entry");
    EXPECT_EQ(Extract(CompressedArchive({}, Text("A"), 1), "entry").result, 0);
  }
  {
    SCOPED_TRACE("an empty code decodes its first symbol until the input runs out");
    RarStreamWriter w;
    w.TableSet(std::vector<uint8_t>(RarStreamWriter::kSet, 0));
    for (int i = 0; i < 64; ++i) w.Bits(8, 0xFF);
    EXPECT_EQ(Extract(CompressedArchive(w.Finish(), std::vector<uint8_t>(4, 0), 4), "entry").result, 1)
        << "symbol 0 of an empty code is the literal 0: 4 bytes fit in the input";
    EXPECT_EQ(Extract(CompressedArchive(w.Finish(), std::vector<uint8_t>(40, 0), 40), "entry").result, 0);
  }
}

}  // namespace
}  // namespace archive_test
