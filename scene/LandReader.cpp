/*
 * Reads a file to its end in chunks, growing a malloc'ed buffer without asking for the size first.
 */
#include "LandReader.h"

#include <cstdio>

FileBuffer ReadWholeFile(const char* path, uint32_t* size) {
  *size = 0;
  std::FILE* in = std::fopen(path, "rb");
  if (in == nullptr) return nullptr;
  FileBuffer data(static_cast<uint8_t*>(std::malloc(1)));
  size_t used = 0, capacity = 1;
  bool ok = data != nullptr;
  while (ok) {
    if (used == capacity) {
      // Capacity goes from 1 byte to 1 MiB, then doubles.
      capacity = capacity < (size_t{1} << 20) ? size_t{1} << 20 : capacity * 2;
      auto* grown = static_cast<uint8_t*>(std::realloc(data.get(), capacity));
      ok = grown != nullptr;
      // A failed realloc leaves the old block, which data still frees.
      if (!ok) break;
      (void)data.release();
      data.reset(grown);
    }
    const size_t got = std::fread(data.get() + used, 1, capacity - used, in);
    used += got;
    // A read of zero bytes counts as success only at end of file.
    ok = used <= UINT32_MAX && (got != 0 || std::feof(in) != 0);
    if (got == 0) break;
  }
  std::fclose(in);
  if (!ok) return nullptr;
  *size = static_cast<uint32_t>(used);
  return data;
}
