/*
 * Presents an archive as one block of memory, whichever way its bytes arrive. Open tries to map a
 * non-empty regular file and otherwise falls back to ReadWhole, which gathers the descriptor's
 * bytes in bytes_. Both routes finish by setting stream_, which points into the mapping or the
 * vector and owns neither.
 */
#include "ArchiveFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mediatool {

ArchiveFile::~ArchiveFile() {
  // Null after the read route, where bytes_ frees its own storage.
  if (mapping_ != nullptr) munmap(mapping_, mappedSize_);
}

bool ArchiveFile::Open(const char* command, const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "mediatool %s: cannot open '%s': %s\n", command, path, std::strerror(errno));
    return false;
  }
  struct stat info {};
  bool ok = fstat(fd, &info) == 0;
  if (ok && S_ISREG(info.st_mode) && uint64_t(info.st_size) > UINT32_MAX) {
    std::fprintf(stderr, "mediatool %s: '%s' is larger than 4 GiB\n", command, path);
    ok = false;
  } else if (ok && S_ISREG(info.st_mode) && info.st_size > 0) {
    // Empty files never get here, since mmap rejects a length of zero.
    void* mapping = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping != MAP_FAILED) {
      mapping_ = mapping;
      mappedSize_ = size_t(info.st_size);
      stream_ = {static_cast<const uint8_t*>(mapping), uint32_t(info.st_size), 0};
    } else {
      ok = ReadWhole(command, path, fd);
    }
  } else if (ok) {
    ok = ReadWhole(command, path, fd);  // a pipe, or a file whose size the system does not give
  } else {
    std::fprintf(stderr, "mediatool %s: cannot read '%s': %s\n", command, path, std::strerror(errno));
  }
  // The mapping outlives its descriptor, so closing here is right for both routes.
  close(fd);
  return ok;
}

bool ArchiveFile::ReadWhole(const char* command, const char* path, int fd) {
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::fprintf(stderr, "mediatool %s: cannot read '%s': %s\n", command, path, std::strerror(errno));
      return false;
    }
    if (got == 0) break;
    // Tested before the append, so the total always fits the stream's 32-bit size.
    if (bytes_.size() + size_t(got) > UINT32_MAX) {
      std::fprintf(stderr, "mediatool %s: '%s' is larger than 4 GiB\n", command, path);
      return false;
    }
    bytes_.insert(bytes_.end(), chunk, chunk + got);
  }
  // Set only once the loop is done, because a growing vector may move its storage.
  stream_ = {bytes_.empty() ? nullptr : bytes_.data(), uint32_t(bytes_.size()), 0};
  return true;
}

}  // namespace mediatool
