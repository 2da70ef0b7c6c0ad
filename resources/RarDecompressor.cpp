// RAR 2.0 decompression: LZ77 over a 1 MB ring with Huffman-coded literals, lengths and
// distances, a cache of the last four distances, and the multimedia mode in which up to four
// interleaved channels are coded as errors of an adaptive linear predictor.
//
// The state is file-scope and outlives the entry, so that an entry flagged as continuing the
// previous one (file flag 0x0010) goes on with its window, distances and tables. Input that
// runs out before the entry is complete, or a table set that cannot be decoded, ends the entry
// as failed: decoding never runs on past its packed data.
#include <algorithm>
#include <cstring>

#include "ArchiveInternal.h"
#include "Rar20Format.h"

namespace archive {
namespace {

constexpr uint32_t kInputSize = 8192;
constexpr uint32_t kInputKeep = 32;                  // kept at a refill so peeks never run off
constexpr uint32_t kInputPadding = 32;               // zero bytes behind the buffer for look-ahead
constexpr uint32_t kRefillMain = 8162;               // refill thresholds of the byte position
constexpr uint32_t kRefillTables = 8167;
constexpr uint32_t kRefillLengths = 8187;
constexpr uint32_t kFlushDistance = 270;             // flush when fewer bytes remain unflushed

constexpr int kMainSymbols = rar20::kMainCodeSize;
constexpr int kDistanceSymbols = rar20::kDistanceCodeSize;
constexpr int kRepeatSymbols = rar20::kRepeatLengthCodeSize;
constexpr int kPreSymbols = rar20::kPreCodeSize;
constexpr int kAudioSymbols = rar20::kAudioCodeSize;
constexpr int kLzLengths = rar20::kTableSetSize;   // 374
constexpr int kAllLengths = 4 * kAudioSymbols;     // 1028
constexpr int kMaxSymbols = kMainSymbols;

using rar20::kDistanceBase;
using rar20::kDistanceBits;
using rar20::kLengthBase;
using rar20::kLengthBits;
using rar20::kShortBase;
using rar20::kShortBits;

#define ARCHIVE_HOT inline __attribute__((always_inline))

// Canonical code of up to 298 symbols, lengths 1 to 15. Codes of up to FastBits bits decode
// with one look-up; the size is a trade between building the table for each table set (every
// few kilobytes of output in typical data) and decoding the longer codes.
template <int FastBits>
struct HuffmanTable {
  static constexpr int kFastBits = FastBits;
  int codeCount;
  uint32_t limits[16];      // left-aligned 16-bit upper bound of the codes of each length
  uint32_t firstIndex[16];  // where the symbols of each length start in `symbols`
  uint16_t symbols[kMaxSymbols];
  uint16_t fast[1 << FastBits];  // (symbol << 4) | length for codes of <= FastBits; 0: longer
};
using MainTable = HuffmanTable<11>;
using DistanceTable = HuffmanTable<9>;
using SmallTable = HuffmanTable<8>;  // repeat lengths and the pre-code
using AudioTable = HuffmanTable<10>;

struct AudioChannel {
  int coefficients[5];
  int deltas[4];
  int lastDelta;
  uint32_t errors[11];
  int byteCount;
  int lastByte;
};

// Where the reader stands in the input buffer: byte position and bit 0..7 within that byte.
struct BitCursor {
  uint32_t pos;
  uint32_t bit;
};

struct DecoderState {
  uint8_t input[kInputSize + kInputPadding];
  BitCursor in;
  uint32_t validEnd;
  uint8_t* window;
  uint32_t writePos, flushPos;
  // The ring has been written all the way round since the last fresh start. Until then only
  // the bytes before writePos are this run's; the rest reads as zeros, as if cleared.
  bool wrapped;
  MainTable mainCode;
  DistanceTable distanceCode;
  SmallTable repeatCode, preCode;
  AudioTable audioCode[4];
  uint8_t lengths[kAllLengths];
  uint8_t previousLengths[kAllLengths];
  uint32_t distances[4];
  uint32_t distanceCounter, lastDistance, lastLength;
  bool audio;
  int channelCount, currentChannel, channelDelta;
  AudioChannel channels[4];
  bool corrupt;  // input exhausted or a table set that cannot be decoded
};
DecoderState g_dec;

// --- Bit input: most significant bit first. ---

inline uint32_t PeekBits16(const BitCursor& c) {
  const uint8_t* p = g_dec.input + c.pos;
  uint32_t v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  return (v >> (16 - c.bit)) & 0xFFFF;
}

inline void ConsumeBits(BitCursor& c, uint32_t n) {
  uint32_t bits = c.bit + n;
  c.pos += bits >> 3;
  c.bit = bits & 7;
}

// The decode loop's reader: up to 64 bits ahead of the cursor in a register, so that reading
// the input is off the path from one symbol to the next. Bits are the same as the cursor's.
struct BitBuffer {
  uint64_t bits;       // the next stream bits, most significant first
  uint32_t count;      // how many of them are loaded (at least 56 after Refill)
  uint32_t nextByte;   // the first input byte not yet loaded

  void Refill() {
    const uint8_t* p = g_dec.input + nextByte;
    uint64_t v = uint64_t(p[0]) << 56 | uint64_t(p[1]) << 48 | uint64_t(p[2]) << 40 | uint64_t(p[3]) << 32 |
                 uint64_t(p[4]) << 24 | uint64_t(p[5]) << 16 | uint64_t(p[6]) << 8 | uint64_t(p[7]);
    bits |= v >> count;  // the bits already loaded are the same stream bits again
    nextByte += (63 - count) >> 3;
    count |= 56;
  }
  uint32_t ConsumedBits() const { return nextByte * 8 - count; }
  BitCursor Cursor() const { return {ConsumedBits() >> 3, ConsumedBits() & 7}; }
  void Start(const BitCursor& c) {
    bits = 0;
    count = 0;
    nextByte = c.pos;
    Refill();
    bits <<= c.bit;
    count -= c.bit;
  }
};

inline uint32_t PeekBits16(const BitBuffer& b) { return uint32_t(b.bits >> 48); }

inline void ConsumeBits(BitBuffer& b, uint32_t n) {
  b.bits <<= n;
  b.count -= n;
}

inline bool InputExhausted(const BitBuffer& b) { return b.ConsumedBits() > g_dec.validEnd * 8; }

template <typename Reader>
inline uint32_t ReadBits(Reader& c, uint32_t n) {
  uint32_t v = PeekBits16(c) >> (16 - n);
  ConsumeBits(c, n);
  return v;
}

// True once the reader has consumed bits beyond the valid input.
inline bool InputExhausted(const BitCursor& c) {
  return c.pos > g_dec.validEnd || (c.pos == g_dec.validEnd && c.bit != 0);
}

void DecompressorFillBuffer(bool firstFill) {
  if (firstFill) {
    g_dec.in.pos = 0;
    g_dec.validEnd = DecompressorReadInput(g_dec.input, kInputSize);
    return;
  }
  constexpr uint32_t kMoved = kInputSize - kInputKeep;
  std::memmove(g_dec.input, g_dec.input + kMoved, kInputKeep);
  g_dec.in.pos -= kMoved;
  uint32_t got = DecompressorReadInput(g_dec.input + kInputKeep, kMoved);
  if (got != 0) {
    g_dec.validEnd = kInputKeep + got;
  } else {
    g_dec.validEnd = g_dec.validEnd > kMoved ? g_dec.validEnd - kMoved : 0;
  }
}

// --- Huffman codes. ---

// Each code of length L <= FastBits owns a run of 2^(FastBits - L) prefixes. The runs of
// length L start at limits[L - 1] (a multiple of the run size) and end at limits[L]; a limit
// clipped to 0xFFFF stands for the end of the 16-bit range.
template <int FastBits>
void BuildFastTable(HuffmanTable<FastBits>& t) {
  constexpr uint32_t kShift = 16 - FastBits;
  constexpr uint32_t kEntries = 1u << FastBits;
  uint32_t prefix = 0;
  for (uint32_t length = 1; length <= uint32_t(FastBits) && prefix < kEntries; ++length) {
    uint32_t end = t.limits[length] >= 0xFFFF ? kEntries : t.limits[length] >> kShift;
    uint32_t run = 1u << (FastBits - length);
    for (uint32_t index = t.firstIndex[length]; prefix < end; ++index, prefix += run) {
      uint16_t symbol = index < uint32_t(t.codeCount) ? t.symbols[index] : t.symbols[0];
      std::fill_n(t.fast + prefix, run, uint16_t(symbol << 4 | length));
    }
  }
  std::fill(t.fast + prefix, t.fast + kEntries, uint16_t(0));
}

template <int FastBits>
void BuildHuffmanTable(const uint8_t* lengths, HuffmanTable<FastBits>& t, int symbolCount) {
  uint32_t count[16] = {};
  for (int i = 0; i < symbolCount; ++i) ++count[lengths[i] & 15];
  count[0] = 0;
  t.limits[0] = 0;
  t.firstIndex[0] = 0;
  uint32_t n = 0;
  for (int length = 1; length < 16; ++length) {
    n = 2 * (n + count[length]);
    uint32_t limit = n << (15 - length);
    t.limits[length] = limit < 0xFFFF ? limit : 0xFFFF;
    t.firstIndex[length] = t.firstIndex[length - 1] + count[length - 1];
  }
  // Places no symbol claims decode as 0, the first symbol.
  std::memset(t.symbols, 0, sizeof t.symbols);
  uint32_t next[16];
  std::memcpy(next, t.firstIndex, sizeof next);
  for (int symbol = 0; symbol < symbolCount; ++symbol) {
    uint32_t length = lengths[symbol] & 15;
    if (length != 0) t.symbols[next[length]++] = uint16_t(symbol);
  }
  t.codeCount = symbolCount;
  BuildFastTable(t);
}

// A code longer than the fast table's: (symbol << 4) | length for the 16 bits `b` (lowest clear).
template <int FastBits>
uint32_t DecodeLongCode(const HuffmanTable<FastBits>& t, uint32_t b) {
  uint32_t length = FastBits + 1;
  while (length < 15 && b >= t.limits[length]) ++length;
  uint32_t index = t.firstIndex[length] + ((b - t.limits[length - 1]) >> (16 - length));
  if (index >= uint32_t(t.codeCount)) index = 0;
  return uint32_t(t.symbols[index]) << 4 | length;
}

template <typename Reader, int FastBits>
ARCHIVE_HOT int DecodeHuffmanSymbol(Reader& c, const HuffmanTable<FastBits>& t) {
  uint32_t b = PeekBits16(c) & 0xFFFE;
  uint32_t entry = t.fast[b >> (16 - FastBits)];
  if (entry == 0) [[unlikely]] entry = DecodeLongCode(t, b);
  ConsumeBits(c, entry & 15);
  return int(entry >> 4);
}

// --- Table sets. ---

// Reads the run of pre-coded lengths of one table set into g_dec.lengths; false when corrupt.
bool ReadLengthRuns(int setSize) {
  uint8_t* lengths = g_dec.lengths;
  int i = 0;
  while (i < setSize) {
    if (g_dec.in.pos > kRefillLengths) DecompressorFillBuffer(false);
    int n = DecodeHuffmanSymbol(g_dec.in, g_dec.preCode);
    if (n < 16) {
      lengths[i] = uint8_t((n + g_dec.previousLengths[i]) & 15);
      ++i;
    } else if (n == 16) {
      if (i == 0) return false;  // nothing to repeat
      for (uint32_t run = ReadBits(g_dec.in, 2) + 3; run > 0 && i < setSize; --run, ++i) lengths[i] = lengths[i - 1];
    } else {
      uint32_t run = n == 17 ? ReadBits(g_dec.in, 3) + 3 : ReadBits(g_dec.in, 7) + 11;
      for (; run > 0 && i < setSize; --run, ++i) lengths[i] = 0;
    }
    if (InputExhausted(g_dec.in)) return false;
  }
  return true;
}

void DecompressorReadCodeLengths() {
  if (g_dec.in.pos > kRefillTables) DecompressorFillBuffer(false);
  uint32_t bits = PeekBits16(g_dec.in);
  g_dec.audio = (bits & 0x8000) != 0;
  if ((bits & 0x4000) == 0) std::memset(g_dec.previousLengths, 0, sizeof g_dec.previousLengths);
  ConsumeBits(g_dec.in, 2);
  int setSize = kLzLengths;
  if (g_dec.audio) {
    g_dec.channelCount = int((bits >> 12) & 3) + 1;
    if (g_dec.currentChannel >= g_dec.channelCount) g_dec.currentChannel = 0;
    ConsumeBits(g_dec.in, 2);
    setSize = g_dec.channelCount * kAudioSymbols;
  }
  uint8_t preLengths[kPreSymbols];
  for (uint8_t& length : preLengths) length = uint8_t(ReadBits(g_dec.in, 4));
  BuildHuffmanTable(preLengths, g_dec.preCode, kPreSymbols);
  if (InputExhausted(g_dec.in) || !ReadLengthRuns(setSize)) {
    g_dec.corrupt = true;
    return;
  }
  if (g_dec.audio) {
    for (int ch = 0; ch < g_dec.channelCount; ++ch)
      BuildHuffmanTable(g_dec.lengths + ch * kAudioSymbols, g_dec.audioCode[ch], kAudioSymbols);
  } else {
    BuildHuffmanTable(g_dec.lengths, g_dec.mainCode, kMainSymbols);
    BuildHuffmanTable(g_dec.lengths + kMainSymbols, g_dec.distanceCode, kDistanceSymbols);
    BuildHuffmanTable(g_dec.lengths + kMainSymbols + kDistanceSymbols, g_dec.repeatCode, kRepeatSymbols);
  }
  std::memcpy(g_dec.previousLengths, g_dec.lengths, sizeof g_dec.previousLengths);
}

// --- Multimedia mode. ---

inline int Magnitude(int v) { return v < 0 ? -v : v; }

void AdaptCoefficients(AudioChannel& v) {
  int best = 0;
  uint32_t smallest = v.errors[0];
  for (int k = 1; k < 11; ++k) {
    if (v.errors[k] < smallest) {
      smallest = v.errors[k];
      best = k;
    }
  }
  std::memset(v.errors, 0, sizeof v.errors);
  if (best == 0) return;
  int& c = v.coefficients[(best - 1) / 2];
  if (best % 2 == 1) {
    if (c >= -16) --c;
  } else if (c < 16) {
    ++c;
  }
}

uint8_t AudioDeltaDecode(int coded) {
  AudioChannel& v = g_dec.channels[g_dec.currentChannel];
  int& shared = g_dec.channelDelta;
  ++v.byteCount;
  v.deltas[3] = v.deltas[2];
  v.deltas[2] = v.deltas[1];
  v.deltas[1] = v.lastDelta - v.deltas[0];
  v.deltas[0] = v.lastDelta;
  const int* k = v.coefficients;
  int prediction = ((8 * v.lastByte + k[0] * v.deltas[0] + k[1] * v.deltas[1] + k[2] * v.deltas[2] +
                     k[3] * v.deltas[3] + k[4] * shared) >> 3) & 0xFF;
  int value = prediction - coded;
  int e = int(int8_t(uint8_t(coded))) * 8;
  uint32_t* err = v.errors;
  err[0] += uint32_t(Magnitude(e));
  for (int j = 0; j < 4; ++j) {
    err[1 + 2 * j] += uint32_t(Magnitude(e - v.deltas[j]));
    err[2 + 2 * j] += uint32_t(Magnitude(e + v.deltas[j]));
  }
  err[9] += uint32_t(Magnitude(e - shared));
  err[10] += uint32_t(Magnitude(e + shared));
  v.lastDelta = int8_t(uint8_t(value - v.lastByte));
  shared = v.lastDelta;
  v.lastByte = value;
  if ((v.byteCount & 31) == 0) AdaptCoefficients(v);
  return uint8_t(value);
}

// --- Window. ---

// Copies the bytes written since the last flush to the output when the entry is the wanted one.
void Flush() {
  uint32_t n = (g_dec.writePos - g_dec.flushPos) & kWindowMask;
  if (g_reader.found && g_reader.output != nullptr && n != 0) {
    uint32_t done = *g_reader.outSize;
    if (uint64_t(done) + n > g_reader.file.unpSize) {
      g_reader.unpackedRemaining = -1;  // more output than the header allows: the entry fails
    } else {
      uint32_t first = kWindowSize - g_dec.flushPos;
      if (first > n) first = n;
      std::memcpy(g_reader.output + done, g_dec.window + g_dec.flushPos, first);
      std::memcpy(g_reader.output + done + first, g_dec.window, n - first);
      *g_reader.outSize = done + n;
    }
  }
  g_dec.flushPos = g_dec.writePos;
}

// Fewer than kFlushDistance bytes (but some) lie between the write and the flush position.
ARCHIVE_HOT bool FlushDue(uint32_t writePos, uint32_t flushPos) {
  return ((flushPos - writePos) & kWindowMask) - 1 < kFlushDistance - 1;
}

// The write position from which the loop must look at the window again: the window's end, or
// where the write position comes within kFlushDistance of the flush position. A symbol writes
// at most 260 bytes, less than that distance, so it can never step over the place.
ARCHIVE_HOT uint32_t NextWindowCheck(uint32_t writePos, uint32_t flushPos) {
  if (writePos >= kWindowSize || FlushDue(writePos, flushPos)) return 0;
  const uint32_t toFlushZone = (flushPos - (kFlushDistance - 1) - writePos) & kWindowMask;
  return toFlushZone < kWindowSize - writePos ? writePos + toFlushZone : kWindowSize;
}

// The same, or earlier where the entry's bytes are all out: `endPos` is the write position of
// the entry's last byte, counted on past the window's end.
ARCHIVE_HOT uint32_t NextCheck(uint32_t writePos, uint32_t flushPos, int64_t endPos) {
  const uint32_t windowCheck = NextWindowCheck(writePos, flushPos);
  const int64_t pastEnd = endPos + 1;
  if (pastEnd >= windowCheck) return windowCheck;
  return pastEnd > 0 ? uint32_t(pastEnd) : 0;
}

// The decode loop's working copy of the hot state: kept in locals, since stores into the window
// could alias the file-scope state. Written back around the rare calls that use the state.
// The count of the entry's bytes still to come is kept as the position of its last byte, so
// that writing needs no counting: the bytes remaining are endPos - writePos + 1.
struct LoopState {
  BitBuffer in;
  uint8_t* window;
  uint32_t writePos;  // may pass kWindowSize after a write; ServiceWindow brings it back
  uint32_t flushPos;
  uint32_t checkAt;     // a write position from which the ring must wrap or be flushed, or the entry is out
  uint32_t inputLimit;  // consumed bits past which the input needs a refill or has run out
  int64_t endPos;
  bool wrapped;
  bool audio;

  // The decoder's count: bytes remaining minus one, negative once the entry is out.
  ARCHIVE_HOT int64_t Remaining() const { return endPos - int64_t(writePos); }

  ARCHIVE_HOT void Load() {
    in.Start(g_dec.in);
    window = g_dec.window;
    writePos = g_dec.writePos;
    flushPos = g_dec.flushPos;
    endPos = int64_t(writePos) + g_reader.unpackedRemaining;
    checkAt = NextCheck(writePos, flushPos, endPos);
    const uint32_t refillAt = kRefillMain * 8 + 7;
    inputLimit = g_dec.validEnd * 8 < refillAt ? g_dec.validEnd * 8 : refillAt;
    wrapped = g_dec.wrapped;
    audio = g_dec.audio;
  }
  ARCHIVE_HOT void Save() const {
    g_dec.in = in.Cursor();
    g_dec.writePos = writePos;
    g_reader.unpackedRemaining = Remaining();
    g_dec.wrapped = wrapped;
  }
};

ARCHIVE_HOT void WrapWritePosition(LoopState& st) {
  if (st.writePos >= kWindowSize) {
    st.writePos -= kWindowSize;
    st.endPos -= kWindowSize;
    st.wrapped = true;
  }
}

// At the check position: wraps the write position at the window's end and flushes when the
// flush position is near; false once the entry's bytes are all out.
bool ServiceWindow(LoopState& st) {
  WrapWritePosition(st);
  if (st.Remaining() < 0) return false;
  if (FlushDue(st.writePos, st.flushPos)) {
    st.Save();
    Flush();
    st.Load();
  }
  st.checkAt = NextCheck(st.writePos, st.flushPos, st.endPos);
  return true;
}

// Where a copy that runs byte by byte leaves the write position.
struct CopyEnd {
  uint32_t writePos;
  bool wrapped;
};

// A copy whose source lies (in part) before the first byte of this run, or that crosses the
// ring's end: byte by byte, bytes never written in this run reading as zeros. The write
// position runs on past the window's end; the loop brings it back.
CopyEnd CopyMatchSlowly(uint8_t* window, uint32_t write, bool wrapped, uint32_t length, uint32_t distance) {
  for (const uint32_t end = write + length; write < end; ++write) {
    if (write == kWindowSize) wrapped = true;
    const bool unwritten = !wrapped && (distance == 0 || distance > write);
    window[write & kWindowMask] = unwritten ? 0 : window[(write - distance) & kWindowMask];
  }
  return {write, wrapped};
}

// Copies within the ring without crossing its end, as a forward byte copy would. Where source
// and destination are at least eight bytes apart, in pieces that may overlap one another but
// each read only bytes that are final already: every read lies before the destination or in
// what this copy has written, or ahead of everything it writes.
ARCHIVE_HOT void CopyWithin(uint8_t* window, uint32_t write, uint32_t source, uint32_t length) {
  uint8_t* d = window + write;
  const uint8_t* s = window + source;
  if (source + 8 <= write || source >= write + 8) [[likely]] {
    if (length >= 8) {
      for (uint32_t i = 0; i + 8 < length; i += 8) std::memcpy(d + i, s + i, 8);
      std::memcpy(d + length - 8, s + length - 8, 8);
    } else if (length >= 4) {
      std::memcpy(d, s, 4);
      std::memcpy(d + length - 4, s + length - 4, 4);
    } else if (length >= 2) {
      std::memcpy(d, s, 2);
      std::memcpy(d + length - 2, s + length - 2, 2);
    } else if (length == 1) {
      d[0] = s[0];
    }
    return;
  }
  if (source + 1 == write) {  // a run of one byte
    std::memset(d, *s, length);
    return;
  }
  for (uint32_t i = 0; i < length; ++i) d[i] = s[i];
}

// Copies `length` bytes from `distance` back, byte by byte in effect, so that overlapping
// copies repeat the pattern; positions wrap at the window's end.
ARCHIVE_HOT void CopyMatch(LoopState& st, uint32_t length, uint32_t distance) {
  g_dec.distances[g_dec.distanceCounter & 3] = distance;
  ++g_dec.distanceCounter;
  g_dec.lastDistance = distance;
  g_dec.lastLength = length;
  const uint32_t write = st.writePos;
  const uint32_t source = (write - distance) & kWindowMask;
  // Until the ring has wrapped, a source at or ahead of the write position was never written.
  const bool fromStart = !st.wrapped && distance - 1 >= write;
  if (!fromStart && source + length <= kWindowSize && write + length <= kWindowSize) [[likely]] {
    CopyWithin(st.window, write, source, length);
    st.writePos = write + length;
    return;
  }
  CopyEnd end = CopyMatchSlowly(st.window, write, st.wrapped, length, distance);
  st.writePos = end.writePos;
  st.wrapped = end.wrapped;
}

ARCHIVE_HOT void DecodeLongMatch(LoopState& st, int symbol) {
  int i = symbol - 270;
  uint32_t length = kLengthBase[i] + 3 + ReadBits(st.in, kLengthBits[i]);
  int d = DecodeHuffmanSymbol(st.in, g_dec.distanceCode);
  uint32_t distance = kDistanceBase[d] + 1 + ReadBits(st.in, kDistanceBits[d]);
  if (distance >= 0x2000) ++length;
  if (distance >= 0x40000) ++length;
  CopyMatch(st, length, distance);
}

ARCHIVE_HOT void DecodeRepeatMatch(LoopState& st, int symbol) {
  uint32_t back = uint32_t(symbol - 256);
  uint32_t distance = g_dec.distances[(g_dec.distanceCounter - back) & 3];
  int r = DecodeHuffmanSymbol(st.in, g_dec.repeatCode);
  uint32_t length = kLengthBase[r] + 2 + ReadBits(st.in, kLengthBits[r]);
  if (distance >= 0x101) ++length;
  if (distance >= 0x2000) ++length;
  if (distance >= 0x40000) ++length;
  CopyMatch(st, length, distance);
}

ARCHIVE_HOT void DecodeShortMatch(LoopState& st, int symbol) {
  int i = symbol - 261;
  CopyMatch(st, 2, kShortBase[i] + 1 + ReadBits(st.in, kShortBits[i]));
}

// --- Entry. ---

void DecompressorReset(bool continues) {
  g_dec.in.pos = 0;
  g_dec.in.bit = 0;
  g_dec.corrupt = false;
  if (continues) return;
  g_dec.currentChannel = 0;
  g_dec.channelCount = 1;
  g_dec.channelDelta = 0;
  g_dec.audio = false;
  std::memset(g_dec.channels, 0, sizeof g_dec.channels);
  std::memset(g_dec.distances, 0, sizeof g_dec.distances);
  g_dec.distanceCounter = 0;
  g_dec.lastDistance = 0;
  g_dec.lastLength = 0;
  g_dec.wrapped = false;  // instead of clearing the window: see CopyMatch
  std::memset(g_dec.previousLengths, 0, sizeof g_dec.previousLengths);
  std::memset(g_dec.lengths, 0, sizeof g_dec.lengths);
  g_dec.writePos = 0;
  g_dec.flushPos = 0;
}

// The multimedia tables' loop, on the file-scope state (a byte per symbol; rare in media):
// the same steps as the LZ loop, until the entry is out, the input fails or LZ tables follow.
bool DecodeAudioRun() {
  while (g_reader.unpackedRemaining >= 0 && g_dec.audio) {
    if (g_dec.writePos >= kWindowSize) {
      g_dec.writePos -= kWindowSize;
      g_dec.wrapped = true;
    }
    if (g_dec.in.pos > kRefillMain) DecompressorFillBuffer(false);
    if (InputExhausted(g_dec.in)) return false;
    if (FlushDue(g_dec.writePos, g_dec.flushPos)) Flush();
    int symbol = DecodeHuffmanSymbol(g_dec.in, g_dec.audioCode[g_dec.currentChannel]);
    if (symbol == 256) {
      DecompressorReadCodeLengths();
      if (g_dec.corrupt) return false;
      continue;
    }
    g_dec.window[g_dec.writePos++] = AudioDeltaDecode(symbol);
    if (++g_dec.currentChannel == g_dec.channelCount) g_dec.currentChannel = 0;
    --g_reader.unpackedRemaining;
  }
  return true;
}

// The literals that follow, as long as their codes are in the fast table and their bits in the
// buffer, and nothing is due at the write position: runs of text then take one trip round the
// loop. Bits read past the input's end are noticed at the loop's next check, as always.
ARCHIVE_HOT void TakeFastLiterals(LoopState& st) {
  constexpr int kBits = MainTable::kFastBits;
  while (st.in.count >= uint32_t(kBits) && st.writePos < st.checkAt) {
    const uint32_t entry = g_dec.mainCode.fast[st.in.bits >> (64 - kBits)];
    if (entry - 1 >= (256 << 4) - 1) return;  // not a literal, or a longer code
    ConsumeBits(st.in, entry & 15);
    st.window[st.writePos++] = uint8_t(entry >> 4);
  }
}

// One symbol of the LZ tables; false when it was a switch to a new table set.
ARCHIVE_HOT bool DecodeLzSymbol(LoopState& st) {
  int symbol = DecodeHuffmanSymbol(st.in, g_dec.mainCode);
  if (symbol < 256) {
    st.window[st.writePos++] = uint8_t(symbol);
    TakeFastLiterals(st);
  } else if (symbol >= 270) {
    DecodeLongMatch(st, symbol);
  } else if (symbol == 269) {
    st.Save();
    DecompressorReadCodeLengths();
    st.Load();
    return false;
  } else if (symbol == 256) {
    CopyMatch(st, g_dec.lastLength, g_dec.lastDistance);
  } else if (symbol < 261) {
    DecodeRepeatMatch(st, symbol);
  } else {
    DecodeShortMatch(st, symbol);
  }
  return true;
}

// Refills the input buffer when the cursor nears its end; false once bits beyond the valid
// input have been consumed, which fails the entry.
bool ServiceInput(LoopState& st) {
  if (st.in.ConsumedBits() > kRefillMain * 8 + 7) {
    st.Save();
    DecompressorFillBuffer(false);
    st.Load();
  }
  return !InputExhausted(st.in);
}

// The LZ tables' loop, until the entry is out, the input fails (false) or audio tables follow.
ARCHIVE_HOT bool DecodeLzRun(LoopState& st) {
  for (;;) {
    if (st.writePos >= st.checkAt) [[unlikely]] {
      if (!ServiceWindow(st)) return true;
    }
    st.in.Refill();  // enough bits for the longest symbol with its extra bits (51)
    if (st.in.ConsumedBits() > st.inputLimit) [[unlikely]] {
      if (!ServiceInput(st)) return false;
    }
    if (!DecodeLzSymbol(st)) [[unlikely]] {  // a new table set
      if (g_dec.corrupt) return false;
      if (st.audio) return true;
    }
  }
}

// Decodes until the entry's bytes are all out (the count goes negative) or the input fails.
// Running out of input is noticed before the next symbol and after the last one.
void DecodeLoop() {
  LoopState st;
  st.Load();
  bool ok = true;
  while (ok && st.Remaining() >= 0) {
    if (!st.audio) {
      ok = DecodeLzRun(st);
    } else {
      st.Save();
      ok = DecodeAudioRun();
      st.Load();
    }
  }
  if (!ok || InputExhausted(st.in)) g_dec.corrupt = true;
  WrapWritePosition(st);
  st.Save();
}

// After the last byte: an entry continuing this one finds the next table set here.
void DecompressorCheckTableSwitch() {
  if (g_dec.validEnd < g_dec.in.pos || g_dec.validEnd - g_dec.in.pos < 5) return;
  if (g_dec.audio) {
    if (DecodeHuffmanSymbol(g_dec.in, g_dec.audioCode[g_dec.currentChannel]) == 256) DecompressorReadCodeLengths();
  } else if (DecodeHuffmanSymbol(g_dec.in, g_dec.mainCode) == 269) {
    DecompressorReadCodeLengths();
  }
}

}  // namespace

int Rar20Decompress(uint8_t* window, bool resetState) {
  const bool continues = (g_reader.file.flags & kFileContinuesPrevious) != 0 && !resetState;
  g_dec.window = window;
  DecompressorReset(continues);
  DecompressorFillBuffer(true);
  if (g_dec.validEnd == 0) return g_reader.file.unpSize == 0;  // no packed data: nothing to decode
  if (!continues) DecompressorReadCodeLengths();
  --g_reader.unpackedRemaining;
  if (!g_dec.corrupt) DecodeLoop();
  const bool failed = g_dec.corrupt;
  // A damaged table set behind the entry's end spoils only the entry continuing this one.
  if (!failed) DecompressorCheckTableSwitch();
  Flush();
  return failed ? 0 : 1;
}

}  // namespace archive
