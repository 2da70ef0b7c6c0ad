// CRC-32 as in ZIP: reflected, polynomial 0xEDB88320, table driven.
#include "ArchiveInternal.h"

namespace archive {
uint32_t g_crcTable[256];
}  // namespace archive

void Crc32InitTable() {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    archive::g_crcTable[n] = c;
  }
}

uint32_t Crc32Update(uint32_t crc, const uint8_t* data, uint32_t count) {
  const uint32_t* table = archive::g_crcTable;
  for (uint32_t i = 0; i < count; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}
