// RAR 2.0 encryption: a 32-round Feistel network over 16-byte blocks with a password-permuted
// substitution table and key words that fold in every block through the CRC table. The RAR 1.5
// key words are derived as well, as the format's key set-up does, though only version 20 data
// is ever decrypted here.
#include <cstring>

#include "ArchiveInternal.h"

namespace archive {
namespace {

// Turns a password into file-scope cipher state, then encrypts or decrypts 16-byte blocks in place
// with it. Rar20SetPassword must run first, with the CRC table already filled, because it resets
// the key words and the substitution table that the block functions share. Every block processed
// changes the key words, so blocks have to follow in stream order from a fresh set-up; skipping or
// repeating one garbles those after it. Rar20WipeKeys ends the use of a password.
constexpr int kRounds = 32;

// The format's initial substitution table.
constexpr uint8_t kInitialSubstitution[256] = {
    215, 19,  149, 35,  73,  197, 192, 205, 249, 28,  16,  119, 48,  221, 2,   42,  232, 1,   177, 233, 14,  88,
    219, 25,  223, 195, 244, 90,  87,  239, 153, 137, 255, 199, 147, 70,  92,  66,  246, 13,  216, 40,  62,  29,
    217, 230, 86,  6,   71,  24,  171, 196, 101, 113, 218, 123, 93,  91,  163, 178, 202, 67,  44,  235, 107, 250,
    75,  234, 49,  167, 125, 211, 83,  114, 157, 144, 32,  193, 143, 36,  158, 124, 247, 187, 89,  214, 141, 47,
    121, 228, 61,  130, 213, 194, 174, 251, 97,  110, 54,  229, 115, 57,  152, 94,  105, 243, 212, 55,  209, 245,
    63,  11,  164, 200, 31,  156, 81,  176, 227, 21,  76,  99,  139, 188, 127, 17,  248, 51,  207, 120, 189, 210,
    8,   226, 41,  72,  183, 203, 135, 165, 166, 60,  98,  7,   122, 38,  155, 170, 69,  172, 252, 238, 39,  134,
    59,  128, 236, 27,  240, 80,  131, 3,   85,  206, 145, 79,  154, 142, 159, 220, 201, 133, 74,  64,  20,  129,
    224, 185, 138, 103, 173, 182, 43,  34,  254, 82,  198, 151, 231, 180, 58,  10,  118, 26,  102, 12,  50,  132,
    22,  191, 136, 111, 162, 179, 45,  4,   148, 108, 161, 56,  78,  126, 242, 222, 15,  175, 146, 23,  33,  241,
    181, 190, 77,  225, 0,   46,  169, 186, 68,  95,  237, 65,  53,  208, 253, 168, 9,   18,  100, 52,  116, 184,
    160, 96,  109, 37,  30,  106, 140, 104, 150, 5,   204, 117, 112, 84};

constexpr uint32_t kInitialKey[4] = {0xD3A3B879u, 0x3F6D12F7u, 0x7515A235u, 0xA4E7F123u};

struct CipherState {
  uint32_t key[4];
  uint8_t substitution[256];
  uint16_t key15[4];  // the RAR 1.5 key words
};
CipherState g_cipher;

// `n` must lie in 1 to 31, since 0 would shift by 32, which is undefined; the callers pass 11 and
// 17.
uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

uint32_t Load32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Store32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

uint32_t Substitute(uint32_t t) {
  const uint8_t* s = g_cipher.substitution;
  return uint32_t(s[t & 0xFF]) | uint32_t(s[(t >> 8) & 0xFF]) << 8 | uint32_t(s[(t >> 16) & 0xFF]) << 16 |
         uint32_t(s[t >> 24]) << 24;
}

// One Feistel round; encryption runs the rounds upwards, decryption downwards.
void Round(int i, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
  const uint32_t* key = g_cipher.key;
  // `c` and `d` pass through unchanged into `a` and `b`, so the reverse pass can recompute these
  // same masks and XOR them away.
  uint32_t ta = a ^ Substitute((c + RotateLeft(d, 11)) ^ key[i & 3]);
  uint32_t tb = b ^ Substitute((d ^ RotateLeft(c, 17)) + key[i & 3]);
  a = c;
  b = d;
  c = ta;
  d = tb;
}

// The key words must be the same at both ends of the call, so mixing is left to the callers.
void CryptBlock(uint8_t* block, bool encrypt) {
  const uint32_t* key = g_cipher.key;
  uint32_t a = Load32(block) ^ key[0], b = Load32(block + 4) ^ key[1];
  uint32_t c = Load32(block + 8) ^ key[2], d = Load32(block + 12) ^ key[3];
  if (encrypt) {
    for (int i = 0; i < kRounds; ++i) Round(i, a, b, c, d);
  } else {
    for (int i = kRounds - 1; i >= 0; --i) Round(i, a, b, c, d);
  }
  // The halves are stored crosswise, which undoes the last round's swap. That lets decryption use
  // the same code with only the round order reversed.
  Store32(block, c ^ key[0]);
  Store32(block + 4, d ^ key[1]);
  Store32(block + 8, a ^ key[2]);
  Store32(block + 12, b ^ key[3]);
}

void PermuteSubstitution(const uint8_t* password, uint32_t length) {
  uint8_t* s = g_cipher.substitution;
  for (uint32_t j = 0; j < 256; ++j) {
    for (uint32_t i = 0; i < length; i += 2) {
      // The subtraction wraps modulo 256: a password byte of 5 with `j` = 7 looks up entry 254.
      uint32_t n1 = uint8_t(g_crcTable[(password[i] - j) & 0xFF]);
      uint32_t n2 = uint8_t(g_crcTable[(password[i + 1] + j) & 0xFF]);
      // Walks `n1` upwards round the byte range until it meets `n2`; equal values swap nothing.
      // With `i` = 0, `n1` = 254 and `n2` = 1, the swaps are 254 with 255, 255 with 1 and 0 with
      // 3. Swapping only reorders the table, so no value is lost.
      for (uint32_t k = 1; n1 != n2; n1 = (n1 + 1) & 0xFF, ++k) {
        uint8_t t = s[n1];
        s[n1] = s[(n1 + i + k) & 0xFF];
        s[(n1 + i + k) & 0xFF] = t;
      }
    }
  }
}

}  // namespace

// `password` must not be null. The first two words are the low and high halves of its CRC; the
// other two accumulate per character, cut to 16 bits at each step.
void Rar15SetPassword(const char* password) {
  uint32_t length = uint32_t(strnlen(password, kPasswordCapacity - 1));
  uint32_t crc = ~Crc32Update(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(password), length);
  uint16_t* k = g_cipher.key15;
  k[0] = uint16_t(crc);
  k[1] = uint16_t(crc >> 16);
  k[2] = k[3] = 0;
  for (uint32_t i = 0; i < length; ++i) {
    uint8_t ch = uint8_t(password[i]);
    k[2] = uint16_t(k[2] ^ ch ^ g_crcTable[ch]);
    k[3] = uint16_t(k[3] + ch + (g_crcTable[ch] >> 16));
  }
}

void Rar20SetPassword(const char* password) {
  Rar15SetPassword(password);
  // Starts from the constants again because earlier blocks have altered the key words.
  std::memcpy(g_cipher.key, kInitialKey, sizeof kInitialKey);
  // The password zero-padded to a whole block set; the permutation reads one byte past odd
  // lengths, which the padding covers.
  uint8_t padded[kPasswordCapacity] = {};
  uint32_t length = uint32_t(strnlen(password, kPasswordCapacity - 1));
  std::memcpy(padded, password, length);
  std::memcpy(g_cipher.substitution, kInitialSubstitution, sizeof kInitialSubstitution);
  PermuteSubstitution(padded, length);
  // Run for its effect on the key words; the encrypted password itself is discarded. It needs the
  // permuted table, so it comes last. A 17-character password takes two blocks, the second mostly
  // padding; an empty one leaves the initial key.
  for (uint32_t i = 0; i < length; i += 16) Rar20EncryptBlock(padded + i);
  std::memset(padded, 0, sizeof padded);
}

void Rar20EncryptBlock(uint8_t* block) {
  CryptBlock(block, true);
  Rar20MixKey(block);
}

void Rar20DecryptBlock(uint8_t* block) {
  // CryptBlock overwrites its input, yet the key must absorb the ciphertext, as it does in
  // encryption, for both directions to stay in step.
  uint8_t cipherText[16];
  std::memcpy(cipherText, block, sizeof cipherText);
  CryptBlock(block, false);
  Rar20MixKey(cipherText);
}

// Each key word absorbs every fourth byte: `key[0]` takes bytes 0, 4, 8 and 12.
void Rar20MixKey(const uint8_t* block) {
  for (int i = 0; i < 16; i += 4) {
    g_cipher.key[0] ^= g_crcTable[block[i]];
    g_cipher.key[1] ^= g_crcTable[block[i + 1]];
    g_cipher.key[2] ^= g_crcTable[block[i + 2]];
    g_cipher.key[3] ^= g_crcTable[block[i + 3]];
  }
}

void Rar20WipeKeys() {
  // Writing through volatile keeps the compiler from dropping the clearing as dead stores.
  volatile uint8_t* p = reinterpret_cast<volatile uint8_t*>(&g_cipher);
  for (size_t i = 0; i < sizeof g_cipher; ++i) p[i] = 0;
}

}  // namespace archive
