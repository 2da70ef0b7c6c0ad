// The RAR 2.0 compressor (method 0x33 streams, unpack version 20): LZ77 over the 1 MiB window
// with a hash-chain match finder and lazy matching, coded with Huffman tables built from the
// data's own statistics.
//
// One encoder serves one buffer: a single entry, or every entry of a solid archive laid end to
// end. Entries are encoded in order with EncodeEntry; each later entry goes on with the state
// the previous one left (window, recent distances and tables), as the decoder does for an entry
// flagged as continuing the previous one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MatchFinder.h"
#include "Rar20Tables.h"

namespace mediatool {

struct Rar20EncoderOptions {
  // Earlier positions visited per search; 0 picks by size: deep searches for small inputs,
  // shallower ones for large inputs, so packing time stays near linear.
  int chainDepth = 0;
  uint32_t niceLength = 160; // a match this long is taken without further search
};

// Counts of the symbols a stream uses, by kind; the tests and the benchmark read them.
struct Rar20SymbolStats {
  uint64_t literals = 0, lastMatches = 0, shortMatches = 0, longMatches = 0;
  uint64_t repeatMatches[4] = {0, 0, 0, 0};  // by recency: symbols 257..260
  uint64_t tableSets = 0, deltaTableSets = 0;
};

class Rar20Encoder {
 public:
  // `data` (size bytes) must outlive the encoder.
  Rar20Encoder(const uint8_t* data, size_t size, Rar20EncoderOptions options = {});

  // Compresses data[begin, end). The first call starts a fresh stream (table set first); every
  // later call must start where the previous one ended and continues its state. Returns the
  // packed bytes. They end within one byte of the last bit used, unless that leaves fewer than
  // 16 bits from the start of the last code: readers that peek 16 bits per code then find zero
  // bytes (at most two) to look at.
  std::vector<uint8_t> EncodeEntry(size_t begin, size_t end);

  const Rar20SymbolStats& Stats() const { return stats_; }
  size_t EncodedEnd() const { return encodedEnd_; }  // where the next entry begins

 private:
  struct Token {
    uint16_t main;
    uint8_t mainExtraBits;
    uint8_t subExtraBits;
    uint32_t mainExtra;
    uint16_t sub;  // distance or repeat-length symbol; kNoSub when the main symbol is all
    uint32_t subExtra;
  };
  static constexpr uint16_t kNoSub = 0xFFFF;

  struct Choice {
    enum Kind { kNone, kLast, kRepeat, kShort, kMatch } kind = kNone;
    uint32_t length = 0;
    uint32_t distance = 0;
    int repeatIndex = 0;  // 0..3 for kRepeat
    int gain = 0;         // bits saved against literals (estimate)
  };

  using Lengths = std::array<uint8_t, rar20::kTableSetSize>;
  struct BlockStats {
    std::vector<uint32_t> main = std::vector<uint32_t>(rar20::kMainCodeSize, 0);
    std::vector<uint32_t> distance = std::vector<uint32_t>(rar20::kDistanceCodeSize, 0);
    std::vector<uint32_t> repeat = std::vector<uint32_t>(rar20::kRepeatLengthCodeSize, 0);
    void Add(const BlockStats& other);
  };
  struct Block {
    size_t firstToken, endToken;
    BlockStats stats;
  };

  // LZ parse of [begin, end) into tokens, advancing the distance state.
  void Parse(size_t begin, size_t end, std::vector<Token>& tokens);
  Choice BestChoice(size_t position, size_t end, int chainDepth) const;
  void Commit(const Choice& choice, size_t position, std::vector<Token>& tokens);
  void PushDistance(uint32_t distance);

  // Groups tokens into blocks where a table switch pays.
  std::vector<Block> PlanBlocks(const std::vector<Token>& tokens) const;
  static Lengths LengthsFor(const BlockStats& stats);
  static uint64_t BlockBits(const BlockStats& stats, const Lengths& lengths);
  uint64_t TableSetBits(const Lengths& lengths, bool delta) const;

  void WriteTableSet(class BitWriter& out, const Lengths& lengths);
  void WriteTokens(BitWriter& out, const std::vector<Token>& tokens, size_t first, size_t end);
  void WriteMainSymbol(BitWriter& out, int symbol) const;

  const uint8_t* data_;
  size_t size_;
  Rar20EncoderOptions options_;  // resolved (chain depth picked)
  MatchFinder finder_;
  size_t inserted_ = 0;       // positions below this are in the match finder
  size_t encodedEnd_ = 0;     // where the next entry must begin
  bool started_ = false;      // a table set has been written
  uint64_t lastCodeEnd_ = 0;  // bits the stream must hold for a reader peeking at its last code

  // Decoder state mirrored here: recent distances, last match, current table lengths.
  uint32_t recent_[4] = {0, 0, 0, 0};
  uint32_t recentCounter_ = 0;
  uint32_t lastDistance_ = 0;
  uint32_t lastLength_ = 0;
  Lengths lengths_{};
  std::vector<uint32_t> mainCodes_, distanceCodes_, repeatCodes_;

  Rar20SymbolStats stats_;
};

}  // namespace mediatool
