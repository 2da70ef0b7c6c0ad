#include "HeaderCheck.h"

#include <cstring>

#include "LittleEndian.h"
#include "MediaArchive.h"

namespace mediatool {
namespace {

using tools::Get16;
using tools::Get32;

constexpr uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr uint32_t kMainHeaderSize = 13;
constexpr uint32_t kFileHeaderSize = 32;
constexpr uint32_t kNameCapacity = 259;
constexpr uint8_t kFileHeaderType = 0x74;
constexpr uint8_t kEndOfWalkType = 0x77;
constexpr uint16_t kBlockHasData = 0x8000;

// The low half of the CRC-32 of the header from its type byte to `end`.
uint32_t HeaderCrc(const uint8_t* header, uint32_t end) {
  return ~Crc32Update(0xFFFFFFFFu, header + 2, end - 2) & 0xFFFF;
}

// A comment inside the header is not covered by its CRC: the main header's CRC covers its
// first 13 bytes then, a file header's its fixed part and name.
bool CrcMatches(const uint8_t* header, uint32_t headSize, uint32_t coveredWithComment) {
  const uint32_t stored = Get16(header);
  return HeaderCrc(header, headSize) == stored || HeaderCrc(header, coveredWithComment) == stored;
}

std::string EntryName(const uint8_t* header, uint32_t nameSize) {
  const char* name = reinterpret_cast<const char*>(header + kFileHeaderSize);
  const uint32_t length = nameSize < kNameCapacity ? nameSize : kNameCapacity;
  return std::string(name, strnlen(name, length));
}

// Stops the walk in the block at `offset`.
bool Stop(HeaderCheck& check, WalkEnd end, uint32_t offset) {
  check.end = end;
  check.endBlock = offset;
  return false;
}

// Checks the block at `pos` and moves past it; false when the walk ends there.
bool CheckBlock(HeaderCheck& check, const uint8_t* data, uint32_t size, uint64_t& pos) {
  const uint32_t offset = uint32_t(pos);
  const uint8_t* h = data + pos;
  const uint64_t left = size - pos;
  if (left < 7) return Stop(check, WalkEnd::kHeaderCut, offset);
  const uint32_t type = h[2], flags = Get16(h + 3), headSize = Get16(h + 5);
  if (headSize < 7) return Stop(check, WalkEnd::kBadHeader, offset);
  if (type == kEndOfWalkType) return false;
  const bool isFile = type == kFileHeaderType;
  // The reader reads every header as a 32-byte image and the data size from it.
  const uint32_t needed = isFile ? (headSize > kFileHeaderSize ? headSize : kFileHeaderSize)
                                 : (flags & kBlockHasData) ? (headSize > 11 ? headSize : 11) : headSize;
  if (left < needed) return Stop(check, WalkEnd::kHeaderCut, offset);
  if (isFile) {
    const uint32_t nameSize = Get16(h + 26);
    if (headSize < kFileHeaderSize + nameSize) return Stop(check, WalkEnd::kBadHeader, offset);
    check.entries.push_back({EntryName(h, nameSize), offset, CrcMatches(h, headSize, kFileHeaderSize + nameSize)});
  }
  pos += headSize + ((flags & kBlockHasData) ? uint64_t(Get32(h + 7)) : 0);
  if (pos > size) return Stop(check, WalkEnd::kDataCut, offset);
  return pos < size;
}

}  // namespace

HeaderCheck CheckHeaders(const uint8_t* data, uint32_t size) {
  HeaderCheck check;
  Crc32InitTable();
  check.hasMarker = size >= sizeof kMarker && std::memcmp(data, kMarker, sizeof kMarker) == 0;
  if (!check.hasMarker) return check;
  uint64_t pos = sizeof kMarker;
  const uint8_t* main = data + pos;
  if (size - pos < kMainHeaderSize) {
    Stop(check, WalkEnd::kHeaderCut, uint32_t(pos));
    return check;
  }
  const uint32_t mainSize = Get16(main + 5);
  if (mainSize < kMainHeaderSize) {
    Stop(check, WalkEnd::kBadHeader, uint32_t(pos));
    return check;
  }
  if (size - pos < mainSize) {
    Stop(check, WalkEnd::kHeaderCut, uint32_t(pos));
    return check;
  }
  check.mainHeaderIntact = CrcMatches(main, mainSize, kMainHeaderSize);
  pos += mainSize;
  while (pos < size && CheckBlock(check, data, size, pos)) {
  }
  return check;
}

}  // namespace mediatool
