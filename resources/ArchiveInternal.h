// The archive reader's internal state and operations, shared by its files (MediaArchive.cpp,
// ArchiveIndex.cpp, Crc32.cpp, Rar20Cipher.cpp, RarDecompressor.cpp). Not for use outside
// resources/.
//
// All state is file-scope: one extraction runs at a time, and the decompression state of one
// entry is what an entry continuing it (file flag 0x0010) picks up within the same walk.
#pragma once

#include <cstdint>
#include <vector>

#include "MediaArchive.h"

namespace archive {

// Capacities of the fixed buffers.
constexpr uint32_t kNameCapacity = 260;       // at most 259 name bytes and a NUL
constexpr uint32_t kPasswordCapacity = 256;   // at most 255 password bytes and a NUL
constexpr uint32_t kWindowSize = 1u << 20;    // the decompressor's sliding window
constexpr uint32_t kWindowMask = kWindowSize - 1;

// Block types and flags of the container.
constexpr uint8_t kMainHeaderType = 0x73;
constexpr uint8_t kFileHeaderType = 0x74;
constexpr uint8_t kEndOfWalkType = 0x77;
constexpr uint16_t kMainSolid = 0x0008;
constexpr uint16_t kBlockHasData = 0x8000;
constexpr uint16_t kFileEncrypted = 0x0004;
constexpr uint16_t kFileContinuesPrevious = 0x0010;
constexpr uint8_t kMethodStored = 0x30;
constexpr uint32_t kFileHeaderSize = 32;
constexpr uint32_t kMainHeaderSize = 13;

// The fields of a file-header image (every block is first read as one).
struct FileHeader {
  uint16_t headCRC;
  uint8_t type;
  uint16_t flags;
  uint16_t headSize;
  uint32_t packSize;
  uint32_t unpSize;
  uint8_t hostOS;
  uint32_t fileCRC;
  uint32_t fileTime;
  uint8_t unpVer;
  uint8_t method;
  uint16_t nameSize;
  uint32_t attributes;
};

struct MainHeader {
  uint16_t headCRC;
  uint8_t type;
  uint16_t flags;
  uint16_t headSize;
};

// The reader's state for the running call (and what survives between calls).
struct ReaderState {
  MemoryStream* stream = nullptr;
  char wantedName[kNameCapacity] = {};
  char password[kPasswordCapacity] = {};
  uint8_t* output = nullptr;      // malloc'ed buffer of the wanted entry, or null
  uint32_t* outSize = nullptr;    // the caller's size variable: bytes written to `output`
  bool found = false;             // the current entry is the wanted one
  FileHeader file = {};
  char name[kNameCapacity] = {};
  uint8_t lastBlockType = 0;
  MainHeader main = {};
  uint32_t blockStart = 0;
  uint64_t nextBlock = 0;         // may lie beyond the stream; the next read then fails
  uint8_t encryptionVersion = 0;  // 20: packed data is decrypted as it is read
  uint32_t packedRemaining = 0;
  int64_t unpackedRemaining = 0;  // counted down by the decompressor
  uint8_t* window = nullptr;      // the decompressor's kWindowSize bytes, kept for the process
};

extern ReaderState g_reader;
extern uint32_t g_crcTable[256];

// The walk.
int ArchiveCheckMarker();
uint32_t ArchiveParseHeader(uint8_t type);
int ArchiveReadNextBlock();
int ArchiveExtractNamed();
bool SeekTo(uint64_t offset);
int ArchiveCopyStored();

// The index of g_reader.stream, made by one walk when the stream has none for its bytes.
const ArchiveIndex* IndexOfCurrentStream();
// The entry the wanted name matches first (letter case and '\' or '/' aside), or -1.
int32_t FindIndexedEntry(const ArchiveIndex& index, const char* wanted);
// Moves to the start of indexed entry `entry` and reads its header as the walk did.
int ReadIndexedEntry(const ArchiveIndex& index, uint32_t entry);

// Reads up to `count` packed bytes of the current entry into `destination`, decrypting whole
// 16-byte blocks when the entry is encrypted; returns the bytes read.
uint32_t DecompressorReadInput(uint8_t* destination, uint32_t count);

// RAR 2.0 encryption (key schedule from the password, 16-byte blocks).
void Rar20SetPassword(const char* password);
void Rar15SetPassword(const char* password);
void Rar20EncryptBlock(uint8_t* block);
void Rar20DecryptBlock(uint8_t* block);
void Rar20MixKey(const uint8_t* block);
void Rar20WipeKeys();

// RAR 2.0 decompression of the current entry through `window` (kWindowSize bytes), flushing
// into g_reader.output when the entry is the wanted one. Returns 1 when the stream decoded to
// its end, 0 when it was exhausted or corrupt. `resetState` is true for the first entry a walk
// decompresses, whose continuation flag then has nothing to continue.
int Rar20Decompress(uint8_t* window, bool resetState);

}  // namespace archive

struct ArchiveIndex {
  struct Entry {
    uint32_t blockStart;  // the entry's header
    uint32_t nameLength;  // its name's bytes behind the 32-byte header image, cut at 259 and at a NUL
  };
  const uint8_t* data;           // the bytes walked; the index serves a stream over them only
  uint32_t size;
  uint64_t id;                   // unique within the process
  bool readable;                 // the marker test passed
  uint16_t mainFlags;            // of the main header read (0 without one)
  std::vector<Entry> entries;    // every file entry the walk reaches, in archive order
  std::vector<uint32_t> byName;  // open hash table of entry numbers + 1 by folded name; 0: free
  uint32_t endPosition;          // where the walk left the stream
};
