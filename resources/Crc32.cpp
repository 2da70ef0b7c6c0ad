// CRC-32 as in ZIP: reflected, polynomial 0xEDB88320. Updated eight bytes at a step with
// seven further tables derived from the byte table (the same values as one byte at a time);
// on x86 processors with carry-less multiplication, long runs are folded 64 bytes at a step
// instead (the method of Intel's "Fast CRC Computation for Generic Polynomials Using
// PCLMULQDQ Instruction"), again with the same values.

#include "ArchiveInternal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ARCHIVE_CRC_FOLDING 1
#endif

namespace archive {
uint32_t g_crcTable[256];
}  // namespace archive

namespace {
// g_crcSlices[k][n]: the CRC of byte n followed by k zero bytes.
uint32_t g_crcSlices[8][256];

uint32_t Crc32BySlices(uint32_t crc, const uint8_t* data, uint32_t count) {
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

#ifdef ARCHIVE_CRC_FOLDING
// Folds `count` bytes (at least 64, a multiple of 16) into the CRC. The constants are powers of
// x modulo the bit-reflected polynomial: x^(4*128+32), x^(4*128-32) for folding four blocks at
// once, x^(128+32), x^(128-32) for one, x^64 for the last 64 bits, then the polynomial and its
// Barrett constant.
#define ARCHIVE_FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

ARCHIVE_FOLDING_TARGET inline __m128i Load128(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// One fold: the block times the constants, moved 128 (or 512) bits on, plus the next block.
ARCHIVE_FOLDING_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

ARCHIVE_FOLDING_TARGET uint32_t Crc32ByFolding(uint32_t crc, const uint8_t* data, uint32_t count) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i polynomial = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  __m128i x1 = _mm_xor_si128(Load128(data), _mm_cvtsi32_si128(int(crc)));
  __m128i x2 = Load128(data + 16), x3 = Load128(data + 32), x4 = Load128(data + 48);
  data += 64;
  count -= 64;
  for (; count >= 64; data += 64, count -= 64) {
    x1 = Fold(x1, k1k2, Load128(data));
    x2 = Fold(x2, k1k2, Load128(data + 16));
    x3 = Fold(x3, k1k2, Load128(data + 32));
    x4 = Fold(x4, k1k2, Load128(data + 48));
  }
  x1 = Fold(x1, k3k4, x2);
  x1 = Fold(x1, k3k4, x3);
  x1 = Fold(x1, k3k4, x4);
  for (; count >= 16; data += 16, count -= 16) x1 = Fold(x1, k3k4, Load128(data));

  // 128 bits to 64, then Barrett reduction to 32.
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), polynomial, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), polynomial, 0x00);
  return uint32_t(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

bool g_canFold = false;
#endif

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
#ifdef ARCHIVE_CRC_FOLDING
  g_canFold = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
#endif
}

uint32_t Crc32Update(uint32_t crc, const uint8_t* data, uint32_t count) {
#ifdef ARCHIVE_CRC_FOLDING
  if (g_canFold && count >= 64) {
    const uint32_t folded = count & ~15u;
    crc = Crc32ByFolding(crc, data, folded);
    data += folded;
    count -= folded;
  }
#endif
  return Crc32BySlices(crc, data, count);
}
