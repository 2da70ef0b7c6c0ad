// The fields of the tracks' and the map's files, read through one interface from either form,
// so that each format has one reader: BinaryFields for the binary files, TextFields for their
// text forms (tokens; flags and counts as integers). Every read fails at the end of the data.
#pragma once

#include <cstdint>
#include <string>

#include "DataReader.h"
#include "DataWriter.h"

struct BinaryFields {
  ByteReader in;

  bool Int(int32_t* v) { return in.ReadI32(v); }
  bool Float(float* v) { return in.ReadFloat(v); }
  bool Vec3(D3DXVECTOR3* v) { return in.ReadVec3(v); }
  bool Word(std::string* v) { return in.ReadString(v); }  // NUL-terminated
  // A byte; only 1 means set.
  bool Flag(BYTE* v) {
    uint8_t b = 0;
    if (!in.ReadU8(&b)) return false;
    *v = b == 1 ? 1 : 0;
    return true;
  }
  // A u16 count and two bytes that are not read.
  bool ShortCount(int32_t* v) {
    uint16_t n = 0;
    if (!in.ReadU16(&n) || !in.Skip(2)) return false;
    *v = n;
    return true;
  }
};

struct TextFields {
  TextReader in;

  bool Int(int32_t* v) { return in.Int(v); }
  bool Float(float* v) { return in.Float(v); }
  bool Vec3(D3DXVECTOR3* v) { return in.Vec3(v); }
  bool Word(std::string* v) { return in.Word(v); }
  bool Flag(BYTE* v) {
    int32_t i = 0;
    if (!in.Int(&i)) return false;
    *v = i == 1 ? 1 : 0;
    return true;
  }
  bool ShortCount(int32_t* v) { return in.Int(v) && *v >= 0; }
};
