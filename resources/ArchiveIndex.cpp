// The index of an archive: one walk over its block headers records where each file entry lies,
// and a hash table finds the first entry of a name. The walk is the extraction's own
// (ArchiveReadNextBlock), so an entry is indexed exactly when an extraction walking from the
// start would reach it; the headers are read again from the stream when an entry is used.
#include <cstring>

#include "ArchiveInternal.h"

namespace archive {
namespace {

// Names match without regard to ASCII letter case, and '\' matches '/'.
inline uint8_t FoldNameByte(uint8_t c) {
  if (c == '\\' || c == '/') return '_';
  return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c;
}

// FNV-1a of the folded name.
uint32_t FoldedNameHash(const uint8_t* name, uint32_t length) {
  uint32_t hash = 2166136261u;
  for (uint32_t i = 0; i < length; ++i) hash = (hash ^ FoldNameByte(name[i])) * 16777619u;
  return hash;
}

int NamesDiffer(const uint8_t* a, uint32_t aLength, const uint8_t* b, uint32_t bLength) {
  if (aLength != bLength) return 1;
  for (uint32_t i = 0; i < aLength; ++i) {
    if (FoldNameByte(a[i]) != FoldNameByte(b[i])) return 1;
  }
  return 0;
}

const uint8_t* NameOf(const ArchiveIndex& index, const ArchiveIndex::Entry& e) {
  return index.data + e.blockStart + kFileHeaderSize;
}

// Adds entry `n` unless an earlier entry has the same folded name: the first one decides.
void AddToNameTable(ArchiveIndex& index, uint32_t n) {
  const ArchiveIndex::Entry& e = index.entries[n];
  const uint32_t mask = uint32_t(index.byName.size() - 1);
  for (uint32_t slot = FoldedNameHash(NameOf(index, e), e.nameLength) & mask;; slot = (slot + 1) & mask) {
    uint32_t held = index.byName[slot];
    if (held == 0) {
      index.byName[slot] = n + 1;
      return;
    }
    const ArchiveIndex::Entry& other = index.entries[held - 1];
    if (NamesDiffer(NameOf(index, e), e.nameLength, NameOf(index, other), other.nameLength) == 0) return;
  }
}

void BuildNameTable(ArchiveIndex& index) {
  size_t slots = 16;
  while (slots < 2 * index.entries.size()) slots *= 2;  // at most half full
  index.byName.assign(slots, 0);
  for (uint32_t n = 0; n < index.entries.size(); ++n) AddToNameTable(index, n);
}

// The walk of every extraction before the index: marker, main header, then block after block
// until a header cannot be read, a 0x77 block, or a next block beyond the stream.
void WalkHeaders(ArchiveIndex& index) {
  MemoryStream* s = g_reader.stream;
  s->position = 0;
  index.readable = ArchiveCheckMarker() != 0;
  if (!index.readable) return;
  index.mainFlags = g_reader.main.flags;
  if (!SeekTo(uint64_t(s->position) + g_reader.main.headSize - kMainHeaderSize)) return;
  while (ArchiveReadNextBlock() > 0 && g_reader.lastBlockType != kEndOfWalkType) {
    index.entries.push_back({g_reader.blockStart, uint32_t(strnlen(g_reader.name, kNameCapacity))});
    if (!SeekTo(g_reader.nextBlock)) break;
  }
}

uint64_t g_nextIndexId = 1;

}  // namespace

bool SeekTo(uint64_t offset) {
  if (offset > g_reader.stream->size) return false;
  g_reader.stream->position = uint32_t(offset);
  return true;
}

const ArchiveIndex* IndexOfCurrentStream() {
  MemoryStream* s = g_reader.stream;
  if (s->index != nullptr && s->index->data == s->data && s->index->size == s->size) return s->index.get();
  auto index = std::make_shared<ArchiveIndex>(ArchiveIndex{s->data, s->size, g_nextIndexId++, false, 0, {}, {}, 0});
  WalkHeaders(*index);
  BuildNameTable(*index);
  index->endPosition = s->position;
  s->index = index;
  return index.get();
}

int32_t FindIndexedEntry(const ArchiveIndex& index, const char* wanted) {
  const auto* name = reinterpret_cast<const uint8_t*>(wanted);
  const uint32_t length = uint32_t(std::strlen(wanted));
  const uint32_t mask = uint32_t(index.byName.size() - 1);
  for (uint32_t slot = FoldedNameHash(name, length) & mask;; slot = (slot + 1) & mask) {
    uint32_t held = index.byName[slot];
    if (held == 0) return -1;
    const ArchiveIndex::Entry& e = index.entries[held - 1];
    if (NamesDiffer(name, length, NameOf(index, e), e.nameLength) == 0) return int32_t(held - 1);
  }
}

int ReadIndexedEntry(const ArchiveIndex& index, uint32_t entry) {
  g_reader.stream->position = index.entries[entry].blockStart;
  return ArchiveReadNextBlock();
}

}  // namespace archive
