// UTF-8 decoding, line reading, narrowing and ASCII lower-casing.
#include "TextHelpers.h"

#include <windows.h>

namespace {

constexpr char16_t kReplacementChar = 0xFFFD;

bool IsContinuationByte(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// A four-byte form holds a character outside the one-unit range: consume its lead and the
// continuation bytes that follow (at most three), and stand one replacement unit in for it.
char16_t SkipFourByteForm(const uint8_t** cursor, const uint8_t* end) {
  const uint8_t* p = *cursor + 1;
  // Stopping at the first byte that is no continuation keeps a broken form from swallowing the
  // text after it: F0 9F 41 loses two bytes and leaves the 41 to be decoded next.
  for (int i = 0; i < 3 && p < end && IsContinuationByte(*p); ++i) ++p;
  *cursor = p;
  return kReplacementChar;
}

}  // namespace

char16_t DecodeUtf8Char(const uint8_t** cursor, const uint8_t* end) {
  const uint8_t* p = *cursor;
  if (p >= end) return 0;
  const auto remaining = end - p;
  const uint8_t b0 = p[0];
  // This must come before the three-byte branch: EF lies in E0..EF, so the mark would otherwise
  // decode to U+FEFF and end up in the text.
  if (remaining >= 3 && b0 == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    *cursor = p + 3;
    return 0;
  }
  if (b0 < 0x80) {
    *cursor = p + 1;
    return b0;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (remaining < 3) {
      *cursor = end;
      return kReplacementChar;
    }
    *cursor = p + 3;
    // E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is U+20AC.
    return static_cast<char16_t>(((b0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
  }
  if (b0 >= 0xC0 && b0 <= 0xDF) {
    if (remaining < 2) {
      *cursor = end;
      return kReplacementChar;
    }
    *cursor = p + 2;
    return static_cast<char16_t>(((b0 & 0x1F) << 6) | (p[1] & 0x3F));
  }
  if (b0 >= 0xF0 && b0 <= 0xF7) return SkipFourByteForm(cursor, end);
  // A stray continuation byte or a byte that begins no form.
  *cursor = p + 1;
  return kReplacementChar;
}

std::u16string ReadUtf8Line(const uint8_t** cursor, const uint8_t* end) {
  std::u16string line;
  while (*cursor < end) {
    const char16_t unit = DecodeUtf8Char(cursor, end);
    // The LF is already consumed here, so the next call starts on the following line. A blank line
    // and the end of the data both return an empty string; callers tell them apart by the cursor.
    if (unit == u'\n') break;
    // A NUL byte in the text also decodes to 0 and is dropped along with the byte-order marks.
    if (unit != 0 && unit != u'\r') line.push_back(unit);
  }
  return line;
}

std::string NarrowString(std::u16string_view text) {
  std::string narrow(text.size(), '\0');
  // U+00E9 becomes E9, but U+20AC becomes AC, a different character.
  for (size_t i = 0; i < text.size(); ++i) narrow[i] = static_cast<char>(text[i] & 0xFF);
  return narrow;
}

std::string ToLowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::u16string ToLowerAsciiWide(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return lower;
}

// The outputs are cleared before the first lookup, so every failing return leaves null and 0.
// LoadUiStrings ignores the result and relies on this: LoadUiStringsFrom takes null as an empty
// table.
bool FindCustomData(int id, const uint8_t** data, uint32_t* size) {
  *data = nullptr;
  *size = 0;
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), "CustomData");
  if (resource == nullptr) return false;
  HGLOBAL loaded = LoadResource(module, resource);
  const void* locked = LockResource(loaded);
  if (locked == nullptr) return false;
  *data = static_cast<const uint8_t*>(locked);
  *size = SizeofResource(module, resource);
  return true;
}
