// Reading the models' data files: a bounds-checked little-endian reader over a buffer, and the
// loaders' input (a buffer handed over, or a file read whole).
//
// Every read checks the bytes left; a read that does not fit fails and moves nothing, so a
// parser can stop at its first failure. Counts from files are checked against what is left
// before anything is reserved for them (Fits), so a huge count never allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>
#include <d3d8.h>

#include <d3dx8math.h>

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data != nullptr ? size : 0) {}

  bool ReadU8(uint8_t* out);
  bool ReadU16(uint16_t* out);
  bool ReadI32(int32_t* out);
  bool ReadFloat(float* out);
  bool ReadVec3(D3DXVECTOR3* out);
  // A NUL-terminated string of at most capacity - 1 characters into out (terminated). Fails
  // when the buffer ends before the NUL or the string does not fit.
  bool ReadString(char* out, size_t capacity);
  // A NUL-terminated string of any length within the buffer.
  bool ReadString(std::string* out);
  bool Skip(size_t bytes);
  // The four bytes tag (three characters and their NUL, such as "emd") and then the u16 version.
  bool ReadTagAndVersion(const char* tag, uint16_t version);

  // count is not negative and count records of at least recordBytes each (at least 1) fit in
  // what is left.
  bool Fits(int64_t count, size_t recordBytes) const;
  size_t Remaining() const { return size_ - position_; }
  size_t Position() const { return position_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// A path of the system's (which may use '\') as the disk's.
std::string DiskPath(const char* path);

// The whole file at path into out; '\' in the path counts as '/'. False when it cannot be read.
bool ReadDataFile(const char* path, std::vector<uint8_t>* out);

// The bytes a loader reads: the buffer it was handed (malloc'ed, as ArchiveExtractFile returns
// it), which it takes over and frees when this ends; or, without one, the file at path.
class LoaderInput {
 public:
  LoaderInput(const char* path, uint8_t* handedOver, uint32_t size);
  ~LoaderInput();
  LoaderInput(const LoaderInput&) = delete;
  LoaderInput& operator=(const LoaderInput&) = delete;

  // False when no buffer was handed over and the file could not be read.
  bool ok() const { return ok_; }
  ByteReader Reader() const { return ByteReader(data_, size_); }

 private:
  uint8_t* handedOver_;
  std::vector<uint8_t> file_;
  const uint8_t* data_;
  size_t size_;
  bool ok_ = true;
};
