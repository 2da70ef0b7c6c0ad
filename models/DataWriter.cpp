/*
 * Turns values into file bytes or text tokens, and tokens back into values. The binary side
 * appends to one growing vector, with floats and vectors passing through the integer writer. On
 * the text side each item first calls Separate, which shares lineStarted_ with Line so that blanks
 * fall only between items. The reader splits its whole input when constructed, and its reads then
 * move one index, next_, through the tokens.
 */
#include "DataWriter.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "DataReader.h"

namespace {

constexpr int kFloatDigits = 9;  // significant digits that bring back every float exactly

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

void ByteWriter::I32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  // Shifting an unsigned copy puts the low byte first on any host: 0x01020304 is appended as 04 03
  // 02 01.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void ByteWriter::Float(float v) {
  int32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  I32(bits);
}

void ByteWriter::Vec3(const D3DXVECTOR3& v) {
  Float(v.x);
  Float(v.y);
  Float(v.z);
}

void ByteWriter::String(const char* s) { bytes.insert(bytes.end(), s, s + std::strlen(s) + 1); }

void TextWriter::Separate() {
  if (lineStarted_) text += ' ';
  lineStarted_ = true;
}

TextWriter& TextWriter::Int(int32_t v) {
  Separate();
  text += std::to_string(v);
  return *this;
}

TextWriter& TextWriter::Float(float v) {
  Separate();
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::general, kFloatDigits);
  // to_chars writes no NUL, so result.ptr is the only mark of where the digits end.
  text.append(digits, result.ptr);
  return *this;
}

TextWriter& TextWriter::Vec3(const D3DXVECTOR3& v) { return Float(v.x).Float(v.y).Float(v.z); }

TextWriter& TextWriter::Word(const char* s) {
  Separate();
  text += s;
  return *this;
}

void TextWriter::Line() {
  text += "\r\n";
  lineStarted_ = false;
}

TextReader::TextReader(const std::vector<uint8_t>& text) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsSpace(text[i])) ++i;
    if (i > start) tokens_.emplace_back(reinterpret_cast<const char*>(text.data()) + start, i - start);
  }
}

bool TextReader::Next(std::string* token) {
  // Only looks at the token; the callers advance next_ once they accept it, so a word that fails
  // as a number can still be read by Word.
  if (next_ >= tokens_.size()) return false;
  *token = tokens_[next_];
  return true;
}

template <typename Number>
bool TextReader::Parse(Number* out) {
  std::string token;
  if (!Next(&token)) return false;
  const char* first = token.c_str() + (token[0] == '+' ? 1 : 0);  // streams wrote no '+', but took it
  const char* last = token.c_str() + token.size();
  const auto result = std::from_chars(first, last, *out);
  // from_chars stops at the first character it cannot use, so the end check is what rejects
  // "12abc", or "1.5" read as an integer.
  if (result.ec != std::errc() || result.ptr != last) return false;
  ++next_;
  return true;
}

bool TextReader::Int(int32_t* out) { return Parse(out); }
bool TextReader::Float(float* out) { return Parse(out); }

bool TextReader::Vec3(D3DXVECTOR3* out) { return Float(&out->x) && Float(&out->y) && Float(&out->z); }

bool TextReader::Word(std::string* out) {
  if (!Next(out)) return false;
  ++next_;
  return true;
}

bool WriteWholeFile(const char* path, const void* data, size_t size) {
  if (path == nullptr) return false;
  std::FILE* file = std::fopen(DiskPath(path).c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  // Closing flushes buffered bytes, so a full disk may show up only here; it runs after a failed
  // write too, to release the handle.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}
