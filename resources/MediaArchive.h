// The "MediaData" archives: RAR 2.0 archives embedded as resources and read straight from memory.
//
// The reader is procedural, keeps its state at file scope and is not re-entrant: one
// extraction ends before the next begins. Results are 1 for success and 0 for failure.
#pragma once

#include <cstdint>
#include <memory>

// Where the entries of an archive lie, found by one walk over its headers (the reader's own).
struct ArchiveIndex;

// A resource viewed as a stream. `data` points into the program image: never copied, never freed.
struct MemoryStream {
  const uint8_t* data;
  uint32_t size;
  uint32_t position;
  // Made by the first extraction or listing, so that later calls on the stream need no walk of
  // the headers; shared by copies of the stream and freed with the last of them. It describes
  // the bytes under `data` at that time: they must not change while the stream is in use (a
  // stream given other `data` or `size` gets a new index).
  std::shared_ptr<const ArchiveIndex> index = nullptr;
};

// One entry of ArchiveListFiles' list; the node owns its malloc'ed name.
struct ArchiveFileInfo {
  char* name;
  uint16_t nameSize;
  uint32_t packSize;
  uint32_t unpSize;
  uint8_t hostOS;
  uint32_t fileCRC;
  uint32_t fileTime;
  uint8_t unpVer;
  uint8_t method;
  uint32_t attributes;
  ArchiveFileInfo* next;
};

// Fills `stream` from the "MediaData" resource `resourceId` of the running program; a missing
// resource leaves {null, 0, 0}, on which every extraction fails. Every stream of one resource
// shares its index, made by the first load in the process.
void LoadMediaArchive(MemoryStream* stream, int resourceId);

// Extracts the entry `entryPath` ('\' or '/', any letter case, at most 259 characters; a
// longer path names no entry). 1: the entry's CRC matched and *outData is a malloc'ed buffer of
// *outSize bytes that the caller owns (free it, or hand it to a loader that frees it; a folder
// gives a real pointer and size 0). 0 (absent, damaged, truncated or wrong password): *outData
// is null and *outSize 0. `password` (null, or at most 255 characters; longer ones are cut)
// matters only for entries flagged encrypted and is wiped from the reader after the call.
int ArchiveExtractFile(uint8_t** outData, uint32_t* outSize, const char* entryPath, MemoryStream* stream,
                       const char* password);

// Lists the file entries in archive order (a damaged archive: those before the damage);
// returns their count. *list is left as it was when the stream is shorter than 7 bytes or has
// the marker without a whole main header. Free the list with ArchiveFreeFileList.
int ArchiveListFiles(MemoryStream* stream, ArchiveFileInfo** list);
void ArchiveFreeFileList(ArchiveFileInfo* list);

// Copies `count` bytes from the stream's position; 0 (and nothing moved) when count is 0 or the
// stream holds fewer bytes.
uint32_t MemoryStreamRead(MemoryStream* stream, void* destination, uint32_t count);

// CRC-32 (reflected, polynomial 0xEDB88320). Crc32Update does not complement: an entry's CRC
// is ~Crc32Update(0xFFFFFFFF, data, size).
void Crc32InitTable();
uint32_t Crc32Update(uint32_t crc, const uint8_t* data, uint32_t count);
