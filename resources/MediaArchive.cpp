// Media archive access: the resource as a stream, the RAR 2.0 block walk, extraction through
// the stream's index (ArchiveIndex.cpp) and the stored copy. Compressed entries go to
// RarDecompressor.cpp.
//
// Every size and offset read from an archive is checked against the stream: a corrupt or cut
// archive gives 0, never a read past its data.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ArchiveInternal.h"

namespace archive {

namespace {
// The decompressor's window, kept for the life of the process: the decoder never reads a byte
// of it that the entries of the current walk have not written, so it needs no clearing.
alignas(64) uint8_t g_window[kWindowSize];
}  // namespace

ReaderState g_reader{.window = g_window};

namespace {

constexpr uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};  // "Rar!" 1A 07 00

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

FileHeader DecodeFileHeader(const uint8_t* b) {
  FileHeader h;
  h.headCRC = Get16(b);
  h.type = b[2];
  h.flags = Get16(b + 3);
  h.headSize = Get16(b + 5);
  h.packSize = Get32(b + 7);
  h.unpSize = Get32(b + 11);
  h.hostOS = b[15];
  h.fileCRC = Get32(b + 16);
  h.fileTime = Get32(b + 20);
  h.unpVer = b[24];
  h.method = b[25];
  h.nameSize = Get16(b + 26);
  h.attributes = Get32(b + 28);
  return h;
}

void WipePassword() {
  volatile char* p = g_reader.password;
  for (uint32_t i = 0; i < kPasswordCapacity - 1; ++i) p[i] = 0;
}

// The packed bytes the entry can really deliver: its packed size, cut at the stream's end.
uint32_t AvailablePacked() {
  const MemoryStream* s = g_reader.stream;
  uint32_t left = s->position < s->size ? s->size - s->position : 0;
  return g_reader.file.packSize < left ? g_reader.file.packSize : left;
}

// A header claiming more output than its packed bytes can hold is corrupt: refusing it keeps a
// damaged archive from allocating gigabytes. One Huffman bit yields at most a 260-byte match.
bool UnpackedSizePlausible() {
  uint64_t available = AvailablePacked();
  if (g_reader.file.method == kMethodStored) return g_reader.file.unpSize <= available;
  return g_reader.file.unpSize <= available * 8 * 260;
}

// Sets up the current entry's input and runs the stored copy or the decompressor.
int UnpackCurrentEntry(bool& decompressedBefore) {
  const FileHeader& f = g_reader.file;
  if (f.unpVer < 13 || f.unpVer > 20) return 0;
  g_reader.encryptionVersion = (f.flags & kFileEncrypted) && g_reader.password[0] != 0 ? f.unpVer : 0;
  if (g_reader.encryptionVersion != 0) Rar20SetPassword(g_reader.password);
  g_reader.packedRemaining = f.packSize;
  g_reader.unpackedRemaining = f.unpSize;
  if (f.method == kMethodStored) {
    // A stored entry ahead of the wanted one in a solid archive adds nothing to the state.
    return g_reader.output != nullptr ? ArchiveCopyStored() : 1;
  }
  int ok = Rar20Decompress(g_reader.window, !decompressedBefore);
  decompressedBefore = true;
  return ok;
}

// The wanted entry's buffer (a folder's too: the caller frees a real pointer); false when its
// size is implausible or memory runs out.
bool AllocateOutput() {
  if (!UnpackedSizePlausible()) return false;
  g_reader.output = static_cast<uint8_t*>(std::malloc(g_reader.file.unpSize ? g_reader.file.unpSize : 1));
  *g_reader.outSize = 0;
  return g_reader.output != nullptr;
}

bool OutputMatchesCRC() {
  const FileHeader& f = g_reader.file;
  if (*g_reader.outSize != f.unpSize) return false;  // a short output never passes
  return ~Crc32Update(0xFFFFFFFFu, g_reader.output, f.unpSize) == f.fileCRC;
}

void EndWalk() {
  WipePassword();
  Rar20WipeKeys();
}

// Where the walk over a solid archive stood after its last successful extraction, so that the
// next extraction of a later entry of the same index goes on from there instead of decoding
// every entry before it again. It holds only while the decoder keeps that state, so every
// extraction clears it first; it is never kept across an encrypted entry, whose decoding
// depended on the password of its call.
struct SolidProgress {
  uint64_t indexId = 0;  // 0: none
  uint32_t nextEntry = 0;
  bool decompressedBefore = false;
};
SolidProgress g_solidProgress;

void EnsureCrcTable() {
  static bool built = false;
  if (!built) Crc32InitTable();
  built = true;
}

}  // namespace

int ArchiveCheckMarker() {
  uint8_t marker[7];
  if (MemoryStreamRead(g_reader.stream, marker, sizeof marker) != sizeof marker) return 0;
  if (std::memcmp(marker, kMarker, sizeof kMarker) == 0) {
    if (ArchiveParseHeader(kMainHeaderType) != kMainHeaderSize) return 0;
    return g_reader.main.headSize >= kMainHeaderSize;  // a shorter main header is corrupt
  }
  // The old format's marker ("RE~^") and unknown bytes: walked from offset 7 as if a plain
  // main header had been read, never with the flags of an archive read earlier.
  g_reader.main = {0, kMainHeaderType, 0, uint16_t(kMainHeaderSize)};
  return 1;
}

uint32_t ArchiveParseHeader(uint8_t type) {
  if (type == kMainHeaderType) {
    uint8_t b[kMainHeaderSize];
    if (MemoryStreamRead(g_reader.stream, b, sizeof b) != sizeof b) return 0;
    g_reader.main = {Get16(b), b[2], Get16(b + 3), Get16(b + 5)};
    return sizeof b;
  }
  if (type == kFileHeaderType) {
    uint8_t b[kFileHeaderSize];
    if (MemoryStreamRead(g_reader.stream, b, sizeof b) != sizeof b) return 0;
    g_reader.file = DecodeFileHeader(b);
    return sizeof b;
  }
  return 0;
}

int ArchiveReadNextBlock() {
  MemoryStream* s = g_reader.stream;
  const FileHeader saved = g_reader.file;
  uint32_t read = 0;
  for (;;) {
    g_reader.blockStart = s->position;
    read = ArchiveParseHeader(kFileHeaderType);
    if (read == 0) break;
    const FileHeader& h = g_reader.file;
    if (h.headSize < 7) return 0;
    g_reader.nextBlock = uint64_t(g_reader.blockStart) + h.headSize + ((h.flags & kBlockHasData) ? h.packSize : 0);
    if (h.type == kFileHeaderType || h.type == kEndOfWalkType) break;
    if (!SeekTo(g_reader.nextBlock)) return 0;
  }
  g_reader.lastBlockType = read != 0 ? g_reader.file.type : 0;
  if (read != 0 && g_reader.file.type == kFileHeaderType) {
    const FileHeader& h = g_reader.file;
    // The name lies inside the header; file comments and extended fields may follow it, and
    // the packed data starts where the header ends.
    if (h.headSize < kFileHeaderSize + h.nameSize) return 0;
    uint32_t nameLength = h.nameSize < kNameCapacity - 1 ? h.nameSize : kNameCapacity - 1;
    if (nameLength > 0 && MemoryStreamRead(s, g_reader.name, nameLength) != nameLength) return 0;
    g_reader.name[nameLength] = '\0';
    if (!SeekTo(uint64_t(g_reader.blockStart) + h.headSize)) return 0;
    return int(kFileHeaderSize + nameLength);
  }
  g_reader.file = saved;
  s->position = g_reader.blockStart;
  return int(read);
}

int ArchiveCopyStored() {
  const uint32_t unpSize = g_reader.file.unpSize;
  if (g_reader.encryptionVersion == 0) {
    *g_reader.outSize = DecompressorReadInput(g_reader.output, unpSize);
    return 1;  // a short copy is caught by the CRC check
  }
  // Staged, so that decryption, which works on whole 16-byte blocks, never writes past the
  // output buffer when the entry's last block runs beyond its unpacked size.
  uint8_t staging[16384];
  *g_reader.outSize = 0;
  while (*g_reader.outSize < unpSize) {
    uint32_t got = DecompressorReadInput(staging, sizeof staging);
    if (got == 0) break;
    uint32_t take = unpSize - *g_reader.outSize;
    if (got < take) take = got;
    std::memcpy(g_reader.output + *g_reader.outSize, staging, take);
    *g_reader.outSize += take;
  }
  return 1;
}

uint32_t DecompressorReadInput(uint8_t* destination, uint32_t count) {
  MemoryStream* s = g_reader.stream;
  if (s->data == nullptr) return 0;
  if (count > g_reader.packedRemaining) count = g_reader.packedRemaining;
  uint32_t left = s->position < s->size ? s->size - s->position : 0;
  if (count > left) count = left;  // a cut archive delivers what it still holds
  uint32_t got = MemoryStreamRead(s, destination, count);
  g_reader.packedRemaining -= got;
  if (g_reader.encryptionVersion == 20) {
    // Only whole blocks: a partial one exists only in damaged data.
    for (uint32_t i = 0; i + 16 <= got; i += 16) Rar20DecryptBlock(destination + i);
  }
  return got;
}

// Finds the wanted entry through the stream's index and unpacks it; in a solid archive every
// entry before it is unpacked too (its output discarded), from the first one or from where the
// last extraction of this archive stopped.
int ArchiveExtractNamed() {
  g_reader.found = false;
  const SolidProgress progress = g_solidProgress;
  g_solidProgress = {};
  const ArchiveIndex& index = *IndexOfCurrentStream();
  const int32_t wanted = index.readable ? FindIndexedEntry(index, g_reader.wantedName) : -1;
  if (wanted < 0) {
    g_reader.stream->position = index.endPosition;
    EndWalk();
    return 0;
  }
  const bool solid = (index.mainFlags & kMainSolid) != 0;
  uint32_t entry = solid ? 0 : uint32_t(wanted);
  bool decompressedBefore = false;
  if (solid && progress.indexId == index.id && progress.nextEntry <= uint32_t(wanted)) {
    entry = progress.nextEntry;
    decompressedBefore = progress.decompressedBefore;
  }
  bool encryptedSeen = false;
  int result = 0;
  for (;; ++entry) {
    if (ReadIndexedEntry(index, entry) <= 0) break;  // read once before: only changed bytes fail
    g_reader.found = entry == uint32_t(wanted);
    encryptedSeen = encryptedSeen || (g_reader.file.flags & kFileEncrypted) != 0;
    if (g_reader.found && !AllocateOutput()) break;
    if (!UnpackCurrentEntry(decompressedBefore)) break;
    if (g_reader.output != nullptr && !OutputMatchesCRC()) break;
    if (g_reader.found) {
      result = 1;
      break;
    }
  }
  if (result == 1 && solid && !encryptedSeen) g_solidProgress = {index.id, uint32_t(wanted) + 1, decompressedBefore};
  g_reader.found = false;
  EndWalk();
  return result;
}

}  // namespace archive

using archive::g_reader;

namespace {

// A list node for the entry just read; null when memory runs out.
ArchiveFileInfo* NewFileInfo() {
  auto* node = static_cast<ArchiveFileInfo*>(std::calloc(1, sizeof(ArchiveFileInfo)));
  if (node == nullptr) return nullptr;
  node->name = strdup(g_reader.name);
  if (node->name == nullptr) {
    std::free(node);
    return nullptr;
  }
  const archive::FileHeader& f = g_reader.file;
  node->nameSize = f.nameSize;
  node->packSize = f.packSize;
  node->unpSize = f.unpSize;
  node->hostOS = f.hostOS;
  node->fileCRC = f.fileCRC;
  node->fileTime = f.fileTime;
  node->unpVer = f.unpVer;
  node->method = f.method;
  node->attributes = f.attributes;
  return node;
}

// The indexes of the resources loaded so far. The program image never changes, so one walk of
// an archive's headers serves every stream loaded from it, however many streams callers make.
std::vector<std::shared_ptr<const ArchiveIndex>> g_resourceIndexes;

void AttachResourceIndex(MemoryStream* stream) {
  for (const std::shared_ptr<const ArchiveIndex>& index : g_resourceIndexes) {
    if (index->data == stream->data && index->size == stream->size) {
      stream->index = index;
      return;
    }
  }
  g_reader.stream = stream;
  archive::IndexOfCurrentStream();
  g_resourceIndexes.push_back(stream->index);
}

}  // namespace

void LoadMediaArchive(MemoryStream* stream, int resourceId) {
  *stream = {nullptr, 0, 0};
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(resourceId), "MediaData");
  if (resource == nullptr) return;
  HGLOBAL loaded = LoadResource(module, resource);
  if (loaded == nullptr) return;
  stream->size = SizeofResource(module, resource);
  stream->data = static_cast<const uint8_t*>(LockResource(loaded));
  if (stream->data != nullptr) AttachResourceIndex(stream);
}

int ArchiveExtractFile(uint8_t** outData, uint32_t* outSize, const char* entryPath, MemoryStream* stream,
                       const char* password) {
  *outData = nullptr;
  *outSize = 0;
  if (entryPath == nullptr || stream == nullptr) return 0;
  // A longer path cannot name a stored entry (names are cut at 259 bytes) and must not be cut
  // into one that matches.
  if (strnlen(entryPath, archive::kNameCapacity) >= archive::kNameCapacity) return 0;
  archive::EnsureCrcTable();
  std::strcpy(g_reader.wantedName, entryPath);
  g_reader.stream = stream;
  if (password != nullptr) {
    std::strncpy(g_reader.password, password, archive::kPasswordCapacity - 1);
    g_reader.password[archive::kPasswordCapacity - 1] = '\0';
  }
  g_reader.output = nullptr;
  g_reader.outSize = outSize;
  int result = archive::ArchiveExtractNamed();
  if (result == 0) {
    std::free(g_reader.output);
    *outSize = 0;
  } else {
    *outData = g_reader.output;
  }
  g_reader.output = nullptr;
  g_reader.outSize = nullptr;
  return result;
}

int ArchiveListFiles(MemoryStream* stream, ArchiveFileInfo** list) {
  if (stream == nullptr || list == nullptr) return 0;
  g_reader.stream = stream;
  const ArchiveIndex& index = *archive::IndexOfCurrentStream();
  if (!index.readable) return 0;
  ArchiveFileInfo* first = nullptr;
  ArchiveFileInfo** tail = &first;
  int count = 0;
  for (uint32_t n = 0; n < index.entries.size() && archive::ReadIndexedEntry(index, n) > 0; ++n) {
    ArchiveFileInfo* node = NewFileInfo();
    if (node == nullptr) break;
    *tail = node;
    tail = &node->next;
    ++count;
  }
  stream->position = index.endPosition;
  *list = first;
  return count;
}

void ArchiveFreeFileList(ArchiveFileInfo* list) {
  while (list != nullptr) {
    ArchiveFileInfo* next = list->next;
    std::free(list->name);
    std::free(list);
    list = next;
  }
}

uint32_t MemoryStreamRead(MemoryStream* stream, void* destination, uint32_t count) {
  if (count == 0 || stream->data == nullptr || uint64_t(stream->position) + count > stream->size) return 0;
  std::memcpy(destination, stream->data + stream->position, count);
  stream->position += count;
  return count;
}
