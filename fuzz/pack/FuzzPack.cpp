// Fuzzes the archive writer against our own reader: the input becomes one to three files (the
// first byte picks the count and whether the archive is solid); every file must extract from
// the written archive exactly as it went in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MediaArchive.h"
#include "RarWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 22)) return 0;
  const int files = 1 + data[0] % 3;
  const bool solid = (data[0] & 0x80) != 0;
  std::vector<mediatool::RarEntry> entries;
  const size_t part = (size - 1) / size_t(files);
  for (int i = 0; i < files; ++i) {
    mediatool::RarEntry entry;
    entry.name = "f" + std::to_string(i);
    const uint8_t* begin = data + 1 + size_t(i) * part;
    const size_t length = i + 1 == files ? size - 1 - size_t(i) * part : part;
    entry.data.assign(begin, begin + length);
    entries.push_back(std::move(entry));
  }
  const std::vector<uint8_t> archive = mediatool::BuildRarArchive(entries, {false, solid});
  MemoryStream stream{archive.data(), uint32_t(archive.size()), 0};
  for (const mediatool::RarEntry& entry : entries) {
    uint8_t* out = nullptr;
    uint32_t outSize = 0;
    if (ArchiveExtractFile(&out, &outSize, entry.name.c_str(), &stream, nullptr) != 1) std::abort();
    if (outSize != entry.data.size() || (outSize != 0 && std::memcmp(out, entry.data.data(), outSize) != 0))
      std::abort();
    std::free(out);
  }
  return 0;
}
