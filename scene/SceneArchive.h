// The scene's media archive: "MediaData" resource 453, whose entries are read with the archive
// password "ZJ" (no shipped entry is encrypted; the password matters only for one that is).
#pragma once

#include <cstdint>

#include "MediaArchive.h"

constexpr int kSceneArchiveId = 453;
inline constexpr char kSceneArchivePassword[] = "ZJ";

// Extracts `entryPath` from archive 453. True with a malloc'ed buffer of *size bytes in *data,
// which the caller frees or hands to a loader that takes it over; false with null and 0.
inline bool ExtractSceneFile(const char* entryPath, uint8_t** data, uint32_t* size) {
  MemoryStream archive;
  LoadMediaArchive(&archive, kSceneArchiveId);
  return ArchiveExtractFile(data, size, entryPath, &archive, kSceneArchivePassword) == 1;
}
