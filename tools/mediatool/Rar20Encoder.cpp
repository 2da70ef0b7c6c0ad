/*
 * Turns a byte range into a packed bit stream in three passes: parse it into tokens, group the
 * tokens into blocks, then write each block with its tables. The parse picks matches by estimated
 * bit savings and updates the recent distances with every match, so tokens must be committed in
 * stream order. Blocks are planned from symbol counts, and tokens are coded with the table set
 * last written. Distances, tables and match finder contents stay in the encoder between entries,
 * so each entry depends on those before it.
 */
#include "Rar20Encoder.h"

#include <algorithm>

#include "BitWriter.h"
#include "HuffmanCode.h"

namespace mediatool {
namespace {

using namespace rar20;

// Rough bit costs for choosing between parses; the Huffman tables settle the real ones.
constexpr int kLiteralBits = 8;
constexpr int kMainSymbolBits = 7;
constexpr int kLastSymbolBits = 6;
constexpr int kDistanceSymbolBits = 5;
constexpr int kRepeatLengthSymbolBits = 3;

// A match this long makes the lazy look-ahead search less deeply.
constexpr uint32_t kGoodLength = 32;

// Bits a decoder peeks to read one code.
constexpr uint64_t kPeekBits = 16;

// Tokens per planning chunk: table switches are considered at these boundaries.
constexpr size_t kChunkTokens = 4096;

// The longest match a search asks for (a length slot's largest value plus the largest bonus).
constexpr uint32_t kMaxSearchLength = kMaxLengthValue + 3 + 2;

// One step in coding the code lengths. Symbols 0..15 carry a difference from the previous set, 16
// repeats the length before it 3..6 times, 17 stands for 3..10 zeros and 18 for 11..138 zeros.
struct PreCodeSymbol {
  uint8_t symbol;
  uint8_t extraBits;
  uint8_t extra;
};

// The pre-code symbols that code `lengths` over `previous` (all zero for a fresh set).
std::vector<PreCodeSymbol> PreCodeSymbols(const uint8_t* lengths, const uint8_t* previous) {
  std::vector<PreCodeSymbol> out;
  int i = 0;
  while (i < kTableSetSize) {
    // Zero runs are runs of absolute zeros, even when a previous set is given; only symbols 0..15
    // look at `previous`. A run of 20 zeros becomes symbol 18 with extra 9, and the cap of 138
    // keeps the extra within 7 bits (127). Runs of one or two zeros fall through to the
    // single-length case.
    if (lengths[i] == 0) {
      int run = 0;
      while (i + run < kTableSetSize && lengths[i + run] == 0 && run < 138) ++run;
      if (run >= 11) {
        out.push_back({18, 7, uint8_t(run - 11)});
        i += run;
        continue;
      }
      if (run >= 3) {
        run = std::min(run, 10);
        out.push_back({17, 3, uint8_t(run - 3)});
        i += run;
        continue;
      }
    }
    // There is no length before index 0 to repeat. Runs ignore where one table ends and the next
    // begins, since the whole set is coded as one sequence.
    if (i > 0 && lengths[i] == lengths[i - 1]) {
      int run = 0;
      while (i + run < kTableSetSize && lengths[i + run] == lengths[i - 1] && run < 6) ++run;
      if (run >= 3) {
        out.push_back({16, 2, uint8_t(run - 3)});
        i += run;
        continue;
      }
    }
    // The difference is kept modulo 16: going from 5 to 3 gives -2, stored as 14, and 5 + 14 = 19
    // gives 3 again in four bits.
    out.push_back({uint8_t((lengths[i] - previous[i]) & 15), 0, 0});
    ++i;
  }
  return out;
}

// The symbols stay together with the code lengths and the price computed from them, so that
// WriteTableSet writes exactly what was priced.
struct PreCode {
  std::vector<PreCodeSymbol> symbols;
  std::vector<uint8_t> lengths;
  uint64_t bits = 0;  // the whole set after the two flag bits: pre-code lengths and symbols
};

PreCode BuildPreCode(const uint8_t* lengths, const uint8_t* previous) {
  PreCode code;
  code.symbols = PreCodeSymbols(lengths, previous);
  std::vector<uint32_t> frequencies(kPreCodeSize, 0);
  for (const PreCodeSymbol& s : code.symbols) ++frequencies[s.symbol];
  code.lengths = BuildCodeLengths(frequencies, kMaxCodeLength);
  // Each pre-code length takes a fixed four bits, matching the 4-bit writes in WriteTableSet;
  // kMaxCodeLength therefore has to stay within 15.
  code.bits = 4 * kPreCodeSize + CodedBits(frequencies, code.lengths);
  for (const PreCodeSymbol& s : code.symbols) code.bits += s.extraBits;
  return code;
}

}  // namespace

void Rar20Encoder::BlockStats::Add(const BlockStats& other) {
  for (size_t i = 0; i < main.size(); ++i) main[i] += other.main[i];
  for (size_t i = 0; i < distance.size(); ++i) distance[i] += other.distance[i];
  for (size_t i = 0; i < repeat.size(); ++i) repeat[i] += other.repeat[i];
}

namespace {

// A positive chain depth is kept as given; otherwise inputs up to and including 2 MiB get 128 and
// larger ones 48.
Rar20EncoderOptions ResolveOptions(Rar20EncoderOptions options, size_t size) {
  constexpr size_t kSmallInput = 2u << 20;
  if (options.chainDepth <= 0) options.chainDepth = size <= kSmallInput ? 128 : 48;
  return options;
}

}  // namespace

// finder_ is built from options_.chainDepth after it is resolved, so options_ must stay declared
// before finder_ in the class.
Rar20Encoder::Rar20Encoder(const uint8_t* data, size_t size, Rar20EncoderOptions options)
    : data_(data),
      size_(size),
      options_(ResolveOptions(options, size)),
      finder_(data, size, kWindowSize - 1, options_.chainDepth, options_.niceLength) {}

std::vector<uint8_t> Rar20Encoder::EncodeEntry(size_t begin, size_t end) {
  // A range that does not start at encodedEnd_, runs backwards or passes the buffer's end gives an
  // empty result and leaves the state untouched.
  if (begin != encodedEnd_ || end < begin || end > size_) return {};
  std::vector<Token> tokens;
  Parse(begin, end, tokens);
  encodedEnd_ = end;

  BitWriter out;
  // Bit positions restart with each entry's BitWriter. If the entry has no tokens this stays 0 and
  // no padding is added.
  lastCodeEnd_ = 0;
  std::vector<Block> blocks = PlanBlocks(tokens);
  for (size_t b = 0; b < blocks.size(); ++b) {
    const Block& block = blocks[b];
    const Lengths lengths = LengthsFor(block.stats);
    bool switchTables = true;
    // Only the first block may keep the old tables; PlanBlocks has already decided that each later
    // block is worth a switch.
    if (b == 0 && started_) {
      // An entry that goes on from the previous one keeps its tables when they still code it
      // more cheaply than a switch would.
      const uint64_t kept = BlockBits(block.stats, lengths_);
      // The price of switching includes the switch symbol itself, coded with the old tables. On a
      // tie the old tables stay.
      const uint64_t fresh = BlockBits(block.stats, lengths) + TableSetBits(lengths, true) +
                             lengths_[kSymbolNewTables];
      switchTables = kept > fresh;
    }
    if (switchTables) {
      // This must come before WriteTableSet, which replaces the codes: a reader meets the switch
      // symbol while it still holds the old tables. A fresh stream has no tables to code it with
      // and starts directly with the set.
      if (started_) WriteMainSymbol(out, kSymbolNewTables);
      WriteTableSet(out, lengths);
    }
    WriteTokens(out, tokens, block.firstToken, block.endToken);
  }
  // For example, if the last code starts at bit 100 and is 3 bits long with no extra bits, the
  // data fills 13 bytes; 116 bits must be there, so two zero bytes make it 15.
  std::vector<uint8_t> packed = out.Finish();
  // Decoders of this format peek 16 bits for every code; some read those bits from the stream
  // itself and fail when it ends sooner, so the last code gets zero bytes to look at.
  while (uint64_t(packed.size()) * 8 < lastCodeEnd_) packed.push_back(0);
  return packed;
}

// --- LZ parse ---------------------------------------------------------------------------------

void Rar20Encoder::Parse(size_t begin, size_t end, std::vector<Token>& tokens) {
  auto insertUpTo = [&](size_t position) {
    for (; inserted_ < position; ++inserted_) finder_.Insert(inserted_);
  };
  size_t position = begin;
  while (position < end) {
    // A position is searched only once all positions before it are in the finder, including those
    // a match has just skipped. inserted_ carries across entries, so each position goes in once.
    insertUpTo(position);
    Choice choice = BestChoice(position, end, options_.chainDepth);
    // Lazy matching: a better choice one byte on wins over the current one plus a literal.
    while (choice.kind != Choice::kNone && choice.length < options_.niceLength && position + 1 < end) {
      insertUpTo(position + 1);
      // A shorter search for a better match next door, shorter still with a good match in hand.
      const int depth = std::max(1, choice.length >= kGoodLength ? options_.chainDepth / 4 : options_.chainDepth / 2);
      const Choice next = BestChoice(position + 1, end, depth);
      // Gains are measured against plain literals, so the literal put in front costs nothing extra
      // in this comparison. On a tie the earlier match stays.
      if (next.kind == Choice::kNone || next.gain <= choice.gain) break;
      // An empty choice commits a literal. That leaves the distance state alone, so `next`, found
      // before this commit, is still valid after it.
      Commit(Choice{}, position, tokens);
      ++position;
      choice = next;
    }
    Commit(choice, position, tokens);
    // kNone has length 0, so the literal has to advance by 1 explicitly or the loop would not end.
    position += choice.kind == Choice::kNone ? 1 : choice.length;
  }
  insertUpTo(end);
}

// Prices each match form at `position` and returns the one with the highest gain. The comparison
// is strict and starts from 0, so a form that saves nothing loses to a literal, and ties go to the
// form considered first.
Rar20Encoder::Choice Rar20Encoder::BestChoice(size_t position, size_t end, int chainDepth) const {
  Choice best;
  // Matches stop at the entry's end, though their source may lie in earlier entries.
  const uint32_t available = uint32_t(std::min<size_t>(end - position, kMaxSearchLength));
  auto consider = [&](const Choice& c) {
    if (c.gain > best.gain) best = c;
  };

  // The last match once more: one symbol.
  if (lastLength_ >= 2 && lastDistance_ != 0 && lastDistance_ <= position && lastLength_ <= available &&
      finder_.CommonLength(position - lastDistance_, position, lastLength_) == lastLength_) {
    // The symbol carries no length, so this form counts only if all lastLength_ bytes match.
    // Length 10 gains 80 - 6 = 74.
    consider({Choice::kLast, lastLength_, lastDistance_, 0, int(lastLength_) * kLiteralBits - kLastSymbolBits});
  }
  // The four recent distances.
  for (int k = 0; k < 4; ++k) {
    // recent_ is a ring with the newest distance at recentCounter_ - 1. With the counter at 6, k =
    // 0..3 reads slots 1, 0, 3, 2. Slots not yet filled hold 0 and are skipped.
    const uint32_t distance = recent_[(recentCounter_ - 1 - uint32_t(k)) & 3];
    if (distance == 0 || distance > position) continue;
    const uint32_t minimum = MinRepeatLength(distance);
    const uint32_t length = finder_.CommonLength(position - distance, position,
                                                 std::min(available, minimum - 2 + kMaxLengthValue + 2));
    if (length < minimum) continue;
    // This equals length - minimum, and the search limit of minimum + 255 keeps it within the
    // length slots. At distance 0x2000 the minimum is 4, so length 10 is coded as 6.
    const uint32_t value = length - 2 - RepeatLengthBonus(distance);
    const int cost = kMainSymbolBits + kRepeatLengthSymbolBits + kLengthBits[LengthSlot(value)];
    consider({Choice::kRepeat, length, distance, k, int(length) * kLiteralBits - cost});
  }
  // A new distance.
  const MatchCandidate match = finder_.Longest(
      position, 0, available, chainDepth, [](uint32_t length, uint32_t distance) { return length >= MinMatchLength(distance); });
  if (match.length != 0) {
    // The search may return up to 260 bytes, but a near distance can code only 255 + 3 = 258; the
    // match is then cut short.
    const uint32_t length = std::min(match.length, kMaxLengthValue + MinMatchLength(match.distance));
    const uint32_t value = length - MinMatchLength(match.distance);
    const int cost = kMainSymbolBits + kLengthBits[LengthSlot(value)] + kDistanceSymbolBits +
                     kDistanceBits[DistanceSlot(match.distance - 1)];
    consider({Choice::kMatch, length, match.distance, 0, int(length) * kLiteralBits - cost});
  }
  // Two bytes close by.
  if (available >= 2) {
    const uint32_t distance = finder_.NearPairDistance(position, 0);
    if (distance != 0) {
      const int cost = kMainSymbolBits + kShortBits[ShortSlot(distance - 1)];
      consider({Choice::kShort, 2, distance, 0, 2 * kLiteralBits - cost});
    }
  }
  return best;
}

// Overwrites the oldest of the four slots. Duplicates are not removed, so a reused distance can
// fill several slots, and repeat indexes count them that way.
void Rar20Encoder::PushDistance(uint32_t distance) {
  recent_[recentCounter_ & 3] = distance;
  ++recentCounter_;
  lastDistance_ = distance;
}

// Turns a choice into a token and updates the state that the next BestChoice reads. Every kind
// except a literal pushes its distance, even when it is the one already in front.
void Rar20Encoder::Commit(const Choice& choice, size_t position, std::vector<Token>& tokens) {
  Token token{0, 0, 0, 0, kNoSub, 0};
  switch (choice.kind) {
    case Choice::kNone:
      token.main = data_[position];
      ++stats_.literals;
      break;
    case Choice::kLast:
      token.main = kSymbolLastMatch;
      PushDistance(lastDistance_);
      ++stats_.lastMatches;
      break;
    case Choice::kRepeat: {
      const uint32_t value = choice.length - 2 - RepeatLengthBonus(choice.distance);
      const int slot = LengthSlot(value);
      token.main = uint16_t(kSymbolRepeatFirst + choice.repeatIndex);
      token.sub = uint16_t(slot);
      token.subExtraBits = kLengthBits[slot];
      token.subExtra = value - kLengthBase[slot];
      PushDistance(choice.distance);
      lastLength_ = choice.length;
      ++stats_.repeatMatches[choice.repeatIndex];
      break;
    }
    case Choice::kShort: {
      const int slot = ShortSlot(choice.distance - 1);
      token.main = uint16_t(kSymbolShortFirst + slot);
      token.mainExtraBits = kShortBits[slot];
      token.mainExtra = choice.distance - 1 - kShortBase[slot];
      PushDistance(choice.distance);
      lastLength_ = 2;
      ++stats_.shortMatches;
      break;
    }
    case Choice::kMatch: {
      // Length 20 at distance 9000 has a minimum of 4, so the value coded is 16; the distance is
      // coded as 8999, one less than its real value.
      const uint32_t value = choice.length - MinMatchLength(choice.distance);
      const int slot = LengthSlot(value);
      const int distanceSlot = DistanceSlot(choice.distance - 1);
      token.main = uint16_t(kSymbolMatchFirst + slot);
      token.mainExtraBits = kLengthBits[slot];
      token.mainExtra = value - kLengthBase[slot];
      token.sub = uint16_t(distanceSlot);
      token.subExtraBits = kDistanceBits[distanceSlot];
      token.subExtra = choice.distance - 1 - kDistanceBase[distanceSlot];
      PushDistance(choice.distance);
      lastLength_ = choice.length;
      ++stats_.longMatches;
      break;
    }
  }
  tokens.push_back(token);
}

// --- Blocks and tables ------------------------------------------------------------------------

Rar20Encoder::Lengths Rar20Encoder::LengthsFor(const BlockStats& stats) {
  Lengths lengths{};
  BlockStats withSwitch = stats;
  // Every table can code a switch, so any block (or the next entry) may start new tables.
  ++withSwitch.main[kSymbolNewTables];
  const std::vector<uint8_t> main = BuildCodeLengths(withSwitch.main, kMaxCodeLength);
  const std::vector<uint8_t> distance = BuildCodeLengths(stats.distance, kMaxCodeLength);
  const std::vector<uint8_t> repeat = BuildCodeLengths(stats.repeat, kMaxCodeLength);
  // The three tables lie end to end as main, distance, repeat. BlockBits, WriteTableSet and
  // WriteTokens cut the array at the same offsets.
  std::copy(main.begin(), main.end(), lengths.begin());
  std::copy(distance.begin(), distance.end(), lengths.begin() + kMainCodeSize);
  std::copy(repeat.begin(), repeat.end(), lengths.begin() + kMainCodeSize + kDistanceCodeSize);
  return lengths;
}

// Extra bits are left out: they are the same under any tables, so they cannot change a comparison.
uint64_t Rar20Encoder::BlockBits(const BlockStats& stats, const Lengths& lengths) {
  const std::vector<uint8_t> main(lengths.begin(), lengths.begin() + kMainCodeSize);
  const std::vector<uint8_t> distance(lengths.begin() + kMainCodeSize,
                                      lengths.begin() + kMainCodeSize + kDistanceCodeSize);
  const std::vector<uint8_t> repeat(lengths.begin() + kMainCodeSize + kDistanceCodeSize, lengths.end());
  return CodedBits(stats.main, main) + CodedBits(stats.distance, distance) + CodedBits(stats.repeat, repeat);
}

// Makes the same choice between a fresh and a delta set as WriteTableSet, so the price matches
// what is written as long as lengths_ has not changed in between.
uint64_t Rar20Encoder::TableSetBits(const Lengths& lengths, bool delta) const {
  static const Lengths kZero{};
  const uint64_t fresh = BuildPreCode(lengths.data(), kZero.data()).bits;
  if (!delta || !started_) return 2 + fresh;
  return 2 + std::min(fresh, BuildPreCode(lengths.data(), lengths_.data()).bits);
}

// Works greedily: each chunk either joins the latest block or starts a new one. Sets are priced as
// fresh ones, so the plan does not depend on the tables in force.
std::vector<Rar20Encoder::Block> Rar20Encoder::PlanBlocks(const std::vector<Token>& tokens) const {
  auto chunkStats = [&](size_t first, size_t end) {
    BlockStats stats;
    for (size_t t = first; t < end; ++t) {
      ++stats.main[tokens[t].main];
      if (tokens[t].sub == kNoSub) continue;
      // A sub symbol belongs to the distance table for main symbols from 270 up and to the repeat
      // table otherwise; WriteTokens applies the same test.
      if (tokens[t].main >= kSymbolMatchFirst) ++stats.distance[tokens[t].sub];
      else ++stats.repeat[tokens[t].sub];
    }
    return stats;
  };
  auto ownBits = [&](const BlockStats& stats) {
    const Lengths lengths = LengthsFor(stats);
    return BlockBits(stats, lengths) + TableSetBits(lengths, false);
  };

  std::vector<Block> blocks;
  // There is always a first block, even without tokens, so blocks.back() is valid and an empty
  // fresh entry still gets a table set.
  blocks.push_back({0, std::min(kChunkTokens, tokens.size()), chunkStats(0, std::min(kChunkTokens, tokens.size()))});
  uint64_t currentBits = ownBits(blocks.back().stats);
  for (size_t first = kChunkTokens; first < tokens.size(); first += kChunkTokens) {
    const size_t end = std::min(first + kChunkTokens, tokens.size());
    const BlockStats chunk = chunkStats(first, end);
    BlockStats merged = blocks.back().stats;
    merged.Add(chunk);
    const uint64_t mergedBits = ownBits(merged);
    const uint64_t chunkBits = ownBits(chunk);
    // Merges when one shared set costs no more than two sets plus a switch symbol. With 18000 and
    // 12000 bits apart, a merged block is accepted up to 30007.
    if (mergedBits <= currentBits + chunkBits + kMainSymbolBits) {
      blocks.back().endToken = end;
      blocks.back().stats = merged;
      currentBits = mergedBits;
    } else {
      blocks.push_back({first, end, chunk});
      currentBits = chunkBits;
    }
  }
  return blocks;
}

void Rar20Encoder::WriteTableSet(BitWriter& out, const Lengths& lengths) {
  static const Lengths kZero{};
  PreCode code = BuildPreCode(lengths.data(), kZero.data());
  bool delta = false;
  if (started_) {
    PreCode deltaCode = BuildPreCode(lengths.data(), lengths_.data());
    // A fresh set wins ties. The delta is taken against lengths_, so lengths_ must not be updated
    // until the set is chosen.
    if (deltaCode.bits < code.bits) {
      code = std::move(deltaCode);
      delta = true;
    }
  }
  out.Write(0, 1);              // LZ tables, not audio
  out.Write(delta ? 1 : 0, 1);  // new lengths are added to the previous ones
  for (uint8_t length : code.lengths) out.Write(length, 4);
  // Canonical codes follow from the lengths alone, so only the lengths go into the stream.
  const std::vector<uint32_t> preCodes = BuildCanonicalCodes(code.lengths);
  for (const PreCodeSymbol& s : code.symbols) {
    out.Write(preCodes[s.symbol], code.lengths[s.symbol]);
    out.Write(s.extra, s.extraBits);
  }

  // From here on, the lengths and all three code lists describe the new set; they must change
  // together, because the writers take a code from one and its width from the other.
  lengths_ = lengths;
  started_ = true;
  ++stats_.tableSets;
  if (delta) ++stats_.deltaTableSets;
  mainCodes_ = BuildCanonicalCodes(std::vector<uint8_t>(lengths.begin(), lengths.begin() + kMainCodeSize));
  distanceCodes_ = BuildCanonicalCodes(std::vector<uint8_t>(lengths.begin() + kMainCodeSize,
                                                            lengths.begin() + kMainCodeSize + kDistanceCodeSize));
  repeatCodes_ = BuildCanonicalCodes(
      std::vector<uint8_t>(lengths.begin() + kMainCodeSize + kDistanceCodeSize, lengths.end()));
}

// Needs a table set to have been written first, since mainCodes_ is empty until then.
void Rar20Encoder::WriteMainSymbol(BitWriter& out, int symbol) const {
  out.Write(mainCodes_[size_t(symbol)], lengths_[size_t(symbol)]);
}

void Rar20Encoder::WriteTokens(BitWriter& out, const std::vector<Token>& tokens, size_t first, size_t end) {
  for (size_t t = first; t < end; ++t) {
    const Token& token = tokens[t];
    // Recorded before each code, as the peek starts at the code's first bit. Later codes overwrite
    // it, so the value left after the last token is the one EncodeEntry pads to.
    lastCodeEnd_ = out.BitCount() + kPeekBits;
    WriteMainSymbol(out, token.main);
    out.Write(token.mainExtra, token.mainExtraBits);
    if (token.sub == kNoSub) continue;
    if (token.main >= kSymbolMatchFirst) {
      lastCodeEnd_ = out.BitCount() + kPeekBits;
      out.Write(distanceCodes_[token.sub], lengths_[kMainCodeSize + token.sub]);
    } else {
      lastCodeEnd_ = out.BitCount() + kPeekBits;
      out.Write(repeatCodes_[token.sub], lengths_[kMainCodeSize + kDistanceCodeSize + token.sub]);
    }
    out.Write(token.subExtra, token.subExtraBits);
  }
}


}  // namespace mediatool
