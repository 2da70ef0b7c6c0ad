// Media archive access: a placeholder until the RAR 2.0 reader lands.
#include "MediaArchive.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

void LoadMediaArchive(MemoryStream* stream, int resourceId) {
  *stream = {nullptr, 0, 0};
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(resourceId), "MediaData");
  if (resource == nullptr) return;
  HGLOBAL loaded = LoadResource(module, resource);
  if (loaded == nullptr) return;
  stream->size = SizeofResource(module, resource);
  stream->data = static_cast<const uint8_t*>(LockResource(loaded));
}

int ArchiveExtractFile(uint8_t** outData, uint32_t* outSize, const char*, MemoryStream*, const char*) {
  *outData = nullptr;
  *outSize = 0;
  return 0;
}

int ArchiveListFiles(MemoryStream*, ArchiveFileInfo**) { return 0; }

void ArchiveFreeFileList(ArchiveFileInfo* list) {
  while (list != nullptr) {
    ArchiveFileInfo* next = list->next;
    std::free(list->name);
    std::free(list);
    list = next;
  }
}

uint32_t MemoryStreamRead(MemoryStream* stream, void* destination, uint32_t count) {
  if (count == 0 || uint64_t(stream->position) + count > stream->size) return 0;
  std::memcpy(destination, stream->data + stream->position, count);
  stream->position += count;
  return count;
}

void Crc32InitTable() {}
uint32_t Crc32Update(uint32_t crc, const uint8_t*, uint32_t) { return crc; }
