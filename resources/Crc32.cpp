// CRC-32 as in ZIP: reflected, polynomial 0xEDB88320. Updated eight bytes at a step with
// seven further tables derived from the byte table (the same values as one byte at a time).

#include "ArchiveInternal.h"

namespace archive {
uint32_t g_crcTable[256];
}  // namespace archive

namespace {
// g_crcSlices[k][n]: the CRC of byte n followed by k zero bytes.
uint32_t g_crcSlices[8][256];
}  // namespace

void Crc32InitTable() {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    archive::g_crcTable[n] = c;
    g_crcSlices[0][n] = c;
  }
  for (int k = 1; k < 8; ++k) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = g_crcSlices[k - 1][n];
      g_crcSlices[k][n] = (c >> 8) ^ g_crcSlices[0][c & 0xFF];
    }
  }
}

uint32_t Crc32Update(uint32_t crc, const uint8_t* data, uint32_t count) {
  const uint32_t(*t)[256] = g_crcSlices;
  for (; count >= 8; count -= 8, data += 8) {
    uint32_t lo = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    uint32_t hi = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24;
    lo ^= crc;
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][hi & 0xFF] ^
          t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
  }
  for (; count > 0; --count, ++data) crc = t[0][(crc ^ *data) & 0xFF] ^ (crc >> 8);
  return crc;
}
