/*
 * Decodes little-endian values from a byte buffer through one advancing position, and supplies
 * that buffer from memory or from disk. LoaderInput settles the source once, and the readers it
 * hands out view its bytes without copying them, so it must outlive them. Multi-byte reads test
 * the space left before touching the data, and floats and vectors are built on the 32-bit integer
 * read.
 */
#include "DataReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

bool ByteReader::ReadU8(uint8_t* out) {
  if (Remaining() < 1) return false;
  *out = data_[position_++];
  return true;
}

bool ByteReader::ReadU16(uint16_t* out) {
  if (Remaining() < 2) return false;
  *out = static_cast<uint16_t>(data_[position_] | data_[position_ + 1] << 8);
  position_ += 2;
  return true;
}

bool ByteReader::ReadI32(int32_t* out) {
  if (Remaining() < 4) return false;
  // Each byte is widened to unsigned before its shift, so a top byte of 128 or more never shifts
  // into a signed int's sign bit: FE FF FF FF gives 0xFFFFFFFE, which is -2.
  const uint32_t v = uint32_t(data_[position_]) | uint32_t(data_[position_ + 1]) << 8 |
                     uint32_t(data_[position_ + 2]) << 16 | uint32_t(data_[position_ + 3]) << 24;
  *out = static_cast<int32_t>(v);
  position_ += 4;
  return true;
}

bool ByteReader::ReadFloat(float* out) {
  int32_t bits;
  if (!ReadI32(&bits)) return false;
  std::memcpy(out, &bits, sizeof *out);
  return true;
}

bool ByteReader::ReadVec3(D3DXVECTOR3* out) {
  // Testing all 12 bytes first means the three reads below cannot fail, so their results are
  // ignored and no partial vector is consumed.
  if (Remaining() < 12) return false;
  ReadFloat(&out->x);
  ReadFloat(&out->y);
  ReadFloat(&out->z);
  return true;
}

bool ByteReader::ReadString(char* out, size_t capacity) {
  const void* end = std::memchr(data_ + position_, 0, Remaining());
  if (end == nullptr || capacity == 0) return false;
  const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (data_ + position_));
  // The NUL needs a place too: capacity 4 takes three characters, not four.
  if (length >= capacity) return false;
  std::memcpy(out, data_ + position_, length + 1);
  position_ += length + 1;
  return true;
}

bool ByteReader::ReadString(std::string* out) {
  const void* end = std::memchr(data_ + position_, 0, Remaining());
  if (end == nullptr) return false;
  const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (data_ + position_));
  out->assign(reinterpret_cast<const char*>(data_ + position_), length);
  position_ += length + 1;
  return true;
}

bool ByteReader::Skip(size_t bytes) {
  if (Remaining() < bytes) return false;
  position_ += bytes;
  return true;
}

bool ByteReader::ReadTagAndVersion(const char* tag, uint16_t version) {
  uint16_t got = 0;
  if (Remaining() < 4 || std::memcmp(data_ + position_, tag, 4) != 0) return false;
  position_ += 4;
  return ReadU16(&got) && got == version;
}

bool ByteReader::Fits(int64_t count, size_t recordBytes) const {
  if (count < 0) return false;
  // Records of no bytes (UV channels of a group without faces) count as one byte each, so
  // their number too stays within the data's size.
  return uint64_t(count) <= Remaining() / (recordBytes == 0 ? 1 : recordBytes);
}

std::string DiskPath(const char* path) {
  std::string name = path;
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

bool ReadDataFile(const char* path, std::vector<uint8_t>* out) {
  if (path == nullptr) return false;
  std::FILE* file = std::fopen(DiskPath(path).c_str(), "rb");
  if (file == nullptr) return false;
  out->clear();
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) out->insert(out->end(), chunk, chunk + got);
  // A read of 0 bytes means end of file or an error; only ferror tells them apart, and it must be
  // asked before the close.
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

LoaderInput::LoaderInput(const char* path, uint8_t* handedOver, uint32_t size)
    : handedOver_(handedOver), data_(handedOver), size_(size) {
  if (handedOver != nullptr) return;
  ok_ = ReadDataFile(path, &file_);
  data_ = file_.data();
  size_ = file_.size();
}

// After a file load the pointer is null, which free ignores.
LoaderInput::~LoaderInput() { std::free(handedOver_); }
