// Entries of media archive 453, the scene's archive (models, animations, textures, data).
//
// Its entries may be packed with a password; the one the media were always packed with, "ZJ",
// is the default of the registry string "SceneArchivePassword" under the saver's settings key,
// read once per run.
#pragma once

#include <cstdint>

constexpr int kSceneArchive = 453;

// Extracts entryPath ('\' or '/', any case) from archive 453. 1: *data is a malloc'ed buffer of
// *size bytes that the caller owns (or hands to a loader, which frees it). 0: not there or
// damaged; *data null, *size 0.
int ExtractSceneFile(const char* entryPath, uint8_t** data, uint32_t* size);
