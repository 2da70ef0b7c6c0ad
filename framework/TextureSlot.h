// Handles into the process-wide texture and buffer tables: integer ids, -1 for none.
#pragma once

#include <cstdint>

// A 32-bit id into the buffer table (also the type of the sound-list indices); -1 for none.
typedef int32_t BufferId;
constexpr BufferId kNoBuffer = -1;

constexpr int kTextureNameSize = 128;  // characters of a slot's file name and folder

// A texture by the file it came from and its id in the texture table.
struct TextureSlot {
  char fileName[kTextureNameSize] = {};
  char folder[kTextureNameSize] = {};
  int32_t textureId = -1;
};
