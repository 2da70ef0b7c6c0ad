// Helpers of the archive tests: the real archives of tests/data/rar and extraction into vectors.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "Fixtures.h"
#include "MediaArchive.h"

namespace archive_test {

// The bytes of a text, without its NUL.
inline std::vector<uint8_t> Text(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); }

using fenmarrow_test::ReadFixture;

// A real archive (or expected content) of tests/data/rar.
inline std::string RarPath(const std::string& file) { return fenmarrow_test::TestDataPath("rar/" + file); }

struct Extracted {
  int result = -1;
  bool nullData = false;
  std::vector<uint8_t> data;
};

// Extracts `name` from an archive image; the buffer is copied out and freed.
inline Extracted Extract(const std::vector<uint8_t>& archive, const char* name, const char* password = nullptr) {
  MemoryStream stream{archive.empty() ? nullptr : archive.data(), uint32_t(archive.size()), 0};
  uint8_t* data = reinterpret_cast<uint8_t*>(1);
  uint32_t size = 12345;
  Extracted out;
  out.result = ArchiveExtractFile(&data, &size, name, &stream, password);
  out.nullData = data == nullptr;
  if (data != nullptr) out.data.assign(data, data + size);
  if (out.result == 0 && (data != nullptr || size != 0)) out.result = -2;  // failure must clear both
  std::free(data);
  return out;
}

inline std::vector<ArchiveFileInfo> List(const std::vector<uint8_t>& archive, std::vector<std::string>* names,
                                         int* count = nullptr) {
  MemoryStream stream{archive.empty() ? nullptr : archive.data(), uint32_t(archive.size()), 0};
  ArchiveFileInfo* list = nullptr;
  int n = ArchiveListFiles(&stream, &list);
  if (count != nullptr) *count = n;
  std::vector<ArchiveFileInfo> entries;
  for (ArchiveFileInfo* e = list; e != nullptr; e = e->next) {
    entries.push_back(*e);
    entries.back().next = nullptr;
    if (names != nullptr) names->push_back(e->name);
  }
  ArchiveFreeFileList(list);
  for (ArchiveFileInfo& e : entries) e.name = nullptr;
  return entries;
}

}  // namespace archive_test
