// Fuzzes the media archive reader: the input is an archive image. Lists its entries, extracts
// the first few listed names with and without a password, and one name taken from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MediaArchive.h"

namespace {

void ExtractAndFree(MemoryStream& stream, const char* name, const char* password) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  int result = ArchiveExtractFile(&data, &size, name, &stream, password);
  if (result == 0 && (data != nullptr || size != 0)) std::abort();  // a failure must clear both
  std::free(data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  MemoryStream stream{size != 0 ? data : nullptr, uint32_t(size), 0};

  ArchiveFileInfo* list = nullptr;
  ArchiveListFiles(&stream, &list);
  int tried = 0;
  for (ArchiveFileInfo* entry = list; entry != nullptr && tried < 4; entry = entry->next, ++tried) {
    ExtractAndFree(stream, entry->name, nullptr);
    ExtractAndFree(stream, entry->name, "password");
  }
  ArchiveFreeFileList(list);

  // A name from the input's last bytes: reaches entries the list would not name the same way.
  size_t length = size < 12 ? size : 12;
  std::string name(reinterpret_cast<const char*>(data + size - length), length);
  ExtractAndFree(stream, name.c_str(), name.c_str());
  return 0;
}
