// An archive file as the reader sees it: mapped read-only, so that only the pages a walk
// touches are read. A large file that is no archive costs a few pages, not its size in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "MediaArchive.h"

namespace mediatool {

class ArchiveFile {
 public:
  ArchiveFile() = default;
  ~ArchiveFile();
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  // Maps `path` (a pipe or other unmappable file is read instead); false, with a one-line
  // error naming `command`, when it cannot be opened or read or is larger than 4 GiB.
  bool Open(const char* command, const char* path);

  // The whole file; the stream stays valid while this object lives. (A file truncated by
  // another program while mapped ends the tool with SIGBUS, as for any mapped file.)
  MemoryStream& Stream() { return stream_; }
  const uint8_t* Data() const { return stream_.data; }
  uint32_t Size() const { return stream_.size; }

 private:
  bool ReadWhole(const char* command, const char* path, int fd);

  void* mapping_ = nullptr;
  size_t mappedSize_ = 0;
  std::vector<uint8_t> bytes_;  // when the file could not be mapped
  MemoryStream stream_{nullptr, 0, 0};
};

}  // namespace mediatool
