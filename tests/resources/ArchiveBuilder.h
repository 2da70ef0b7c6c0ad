// Test and benchmark helpers: RAR 2.0 archives assembled in memory (marker, main header, file
// headers with their CRCs, raw blocks), and a small RAR 2.0 bit-stream writer for hand-made
// compressed entries.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "MediaArchive.h"

namespace archive_test {

// The whole file, or nothing when it cannot be read.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(f);
  }
  return bytes;
}


inline uint32_t Crc32(const uint8_t* data, size_t size) {
  Crc32InitTable();
  return ~Crc32Update(0xFFFFFFFFu, data, uint32_t(size));
}
inline uint32_t Crc32(const std::vector<uint8_t>& data) { return Crc32(data.data(), data.size()); }

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One file entry as written; `packed` is the data after the header, `comment` extra header
// bytes after the name (as file comments are).
struct FileEntry {
  std::string name;
  std::vector<uint8_t> packed;
  uint32_t unpSize = 0;
  uint32_t fileCRC = 0;
  uint8_t method = 0x30;
  uint16_t flags = 0x8000;
  uint8_t unpVer = 20;
  uint32_t attributes = 0x20;
  std::vector<uint8_t> comment;
};

// A stored entry of `content`.
inline FileEntry StoredEntry(const std::string& name, const std::vector<uint8_t>& content) {
  FileEntry e;
  e.name = name;
  e.packed = content;
  e.unpSize = uint32_t(content.size());
  e.fileCRC = Crc32(content);
  return e;
}

class ArchiveBuilder {
 public:
  explicit ArchiveBuilder(uint16_t mainFlags = 0) {
    bytes_ = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
    std::vector<uint8_t> main = {0, 0, 0x73};
    Put16(main, mainFlags);
    Put16(main, 13);
    Put16(main, 0);
    Put32(main, 0);
    AppendWithCRC(main);
  }

  ArchiveBuilder& Add(const FileEntry& e) {
    std::vector<uint8_t> h = {0, 0, 0x74};
    Put16(h, e.flags);
    Put16(h, uint32_t(32 + e.name.size() + e.comment.size()));
    Put32(h, uint32_t(e.packed.size()));
    Put32(h, e.unpSize);
    h.push_back(2);  // host OS
    Put32(h, e.fileCRC);
    Put32(h, 0x5A8E6C00u);  // file time
    h.push_back(e.unpVer);
    h.push_back(e.method);
    Put16(h, uint32_t(e.name.size()));
    Put32(h, e.attributes);
    h.insert(h.end(), e.name.begin(), e.name.end());
    h.insert(h.end(), e.comment.begin(), e.comment.end());
    AppendWithCRC(h);
    bytes_.insert(bytes_.end(), e.packed.begin(), e.packed.end());
    return *this;
  }

  // Any bytes, e.g. a block of another type.
  ArchiveBuilder& Raw(const std::vector<uint8_t>& raw) {
    bytes_.insert(bytes_.end(), raw.begin(), raw.end());
    return *this;
  }

  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  // The header CRC is the low half of the CRC-32 of the header from its type byte on.
  void AppendWithCRC(std::vector<uint8_t>& header) {
    uint32_t crc = Crc32(header.data() + 2, header.size() - 2);
    header[0] = uint8_t(crc);
    header[1] = uint8_t(crc >> 8);
    bytes_.insert(bytes_.end(), header.begin(), header.end());
  }
  std::vector<uint8_t> bytes_;
};

// Writes a RAR 2.0 LZ bit stream, most significant bit first, with canonical codes.
class RarStreamWriter {
 public:
  static constexpr int kMain = 298, kDistance = 48, kRepeat = 28, kSet = 374;

  void Bits(uint32_t count, uint32_t value) {
    for (uint32_t i = count; i-- > 0;) {
      current_ = uint8_t(current_ << 1 | ((value >> i) & 1));
      if (++filled_ == 8) {
        bytes_.push_back(current_);
        current_ = 0;
        filled_ = 0;
      }
    }
  }

  // An LZ table set: 374 code lengths (main, distance, repeat) sent through a pre-code that
  // gives each value 0..15 a 4-bit code; with `delta`, as changes to the previous set's lengths.
  void TableSet(const std::vector<uint8_t>& lengths, bool delta = false) {
    std::vector<uint8_t> previous = lengths_;
    previous.resize(lengths.size(), 0);
    lengths_ = lengths;
    Bits(2, delta ? 1 : 0);
    for (int i = 0; i < 19; ++i) Bits(4, i < 16 ? 4 : 0);
    for (size_t i = 0; i < lengths.size(); ++i) Bits(4, delta ? (lengths[i] - previous[i]) & 15 : lengths[i]);
    codes_ = CanonicalCodes(lengths_, 0, kMain);
    distanceCodes_ = CanonicalCodes(lengths_, kMain, kDistance);
    repeatCodes_ = CanonicalCodes(lengths_, kMain + kDistance, kRepeat);
  }

  void Symbol(int symbol) { Bits(lengths_[symbol], codes_[symbol]); }
  void DistanceSymbol(int symbol) { Bits(lengths_[kMain + symbol], distanceCodes_[symbol]); }
  void RepeatSymbol(int symbol) { Bits(lengths_[kMain + kDistance + symbol], repeatCodes_[symbol]); }

  // A new match (symbols 270..297): `length` is what it produces, 3..260 as the distance allows.
  void Match(uint32_t length, uint32_t distance) {
    static const uint32_t kBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   10,  12,  14,  16,  20,
                                       24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
    static const uint32_t kBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                       2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
    uint32_t coded = length - 3 - (distance >= 0x2000) - (distance >= 0x40000);
    int i = 27;
    while (kBase[i] > coded) --i;
    Symbol(270 + i);
    Bits(kBits[i], coded - kBase[i]);
    int d = 47;
    while (DistanceBase(d) + 1 > distance) --d;
    DistanceSymbol(d);
    Bits(DistanceBits(d), distance - 1 - DistanceBase(d));
  }

  // The stream so far, its last byte padded with zero bits.
  std::vector<uint8_t> Finish() {
    std::vector<uint8_t> out = bytes_;
    if (filled_ != 0) out.push_back(uint8_t(current_ << (8 - filled_)));
    return out;
  }

  static uint32_t DistanceBase(int d) {
    uint32_t base = 0;
    for (int i = 0; i < d; ++i) base += 1u << DistanceBits(i);
    return base;
  }
  static uint32_t DistanceBits(int d) { return d < 4 ? 0 : d < 34 ? uint32_t(d / 2 - 1) : 16; }

 private:
  static std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths, int first, int count) {
    std::vector<uint32_t> codes(count, 0);
    uint32_t code = 0;
    for (int length = 1; length < 16; ++length) {
      for (int s = 0; s < count; ++s) {
        if (lengths[first + s] == length) codes[s] = code++;
      }
      code <<= 1;
    }
    return codes;
  }

  std::vector<uint8_t> bytes_;
  uint8_t current_ = 0;
  int filled_ = 0;
  std::vector<uint8_t> lengths_;
  std::vector<uint32_t> codes_, distanceCodes_, repeatCodes_;
};

}  // namespace archive_test
