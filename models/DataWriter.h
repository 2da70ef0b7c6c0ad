// Writing the tracks' and the map's files, and reading their text forms.
//
// The binary writers append little-endian fields to a byte vector; the text forms are tokens
// separated by white space, written one item (or one group of items) per line with CR LF line
// ends. Floats are written with 9 significant digits, enough to read back the same bits, and
// read in any decimal form (older files have 6 digits). Numbers are written and read the same
// way whatever the process's locale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>
#include <d3d8.h>

#include <d3dx8math.h>

class ByteWriter {
 public:
  void U8(uint8_t v) { bytes.push_back(v); }
  void I32(int32_t v);
  void Float(float v);
  void Vec3(const D3DXVECTOR3& v);
  // The characters and their NUL.
  void String(const char* s);

  std::vector<uint8_t> bytes;
};

// Text lines: items on one line are separated by single blanks, and Line ends the line.
class TextWriter {
 public:
  TextWriter& Int(int32_t v);
  TextWriter& Float(float v);
  TextWriter& Vec3(const D3DXVECTOR3& v);
  TextWriter& Word(const char* s);
  void Line();

  std::string text;

 private:
  void Separate();
  bool lineStarted_ = false;
};

// The tokens of a text form, read in order; each read fails (and moves nothing) at the end or
// on a token of the wrong kind.
class TextReader {
 public:
  explicit TextReader(const std::vector<uint8_t>& text);
  bool Int(int32_t* out);
  bool Float(float* out);
  bool Vec3(D3DXVECTOR3* out);
  bool Word(std::string* out);

 private:
  bool Next(std::string* token);
  template <typename Number>
  bool Parse(Number* out);
  std::vector<std::string> tokens_;
  size_t next_ = 0;
};

// Writes bytes to the file at path (created or truncated); false when it cannot be opened,
// written or closed.
bool WriteWholeFile(const char* path, const void* data, size_t size);
