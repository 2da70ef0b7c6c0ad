/*
 * Reads the built archive into memory on first use and keeps it until the program ends; each
 * extraction then runs a fresh stream over those bytes and returns the entry as a vector.
 */
#include "LandscapeTestSupport.h"

#include <cstdio>
#include <cstdlib>

#include "MediaArchive.h"

namespace landscape_test {

const std::vector<uint8_t>& Archive() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> out;
    FILE* file = std::fopen((std::string(FENMARROW_BINARY_DIR) + "/media/453.rar").c_str(), "rb");
    if (file == nullptr) return out;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.insert(out.end(), buffer, buffer + n);
    std::fclose(file);
    return out;
  }();
  return bytes;
}

std::vector<uint8_t> Extract(const std::string& name, bool* found) {
  const std::vector<uint8_t>& archive = Archive();
  MemoryStream stream{archive.data(), uint32_t(archive.size()), 0};
  uint8_t* data = nullptr;
  uint32_t size = 0;
  const int ok = ArchiveExtractFile(&data, &size, name.c_str(), &stream, "ZJ");
  if (found != nullptr) *found = ok == 1;
  std::vector<uint8_t> bytes;
  if (ok == 1) bytes.assign(data, data + size);
  // The extracted buffer is ours to free once copied; free also accepts the null that data starts
  // with.
  std::free(data);
  return bytes;
}

}  // namespace landscape_test
