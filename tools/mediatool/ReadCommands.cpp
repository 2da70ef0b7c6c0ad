// list, extract and test: the archive reader's front end. The archive file is read into memory
// and handed to the system's own reader as a MemoryStream.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Commands.h"
#include "MediaArchive.h"

namespace mediatool {
namespace {

// An archive loaded from disk; `stream` views `bytes`.
struct LoadedArchive {
  std::vector<uint8_t> bytes;
  MemoryStream stream{nullptr, 0, 0};
};

bool LoadArchive(const char* command, const char* path, LoadedArchive& archive) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "mediatool %s: cannot open '%s': %s\n", command, path, std::strerror(errno));
    return false;
  }
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    archive.bytes.insert(archive.bytes.end(), chunk, chunk + got);
    if (archive.bytes.size() > UINT32_MAX) break;
  }
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    std::fprintf(stderr, "mediatool %s: cannot read '%s'\n", command, path);
    return false;
  }
  if (archive.bytes.size() > UINT32_MAX) {
    std::fprintf(stderr, "mediatool %s: '%s' is larger than 4 GiB\n", command, path);
    return false;
  }
  archive.stream = {archive.bytes.data(), uint32_t(archive.bytes.size()), 0};
  return true;
}

// Options after the positional arguments: -p PASSWORD and (when `output` is not null) -o FILE.
bool ParseOptions(const char* command, int argc, char** argv, int first, const char** password,
                  const char** output) {
  for (int i = first; i < argc; ++i) {
    bool isPassword = std::strcmp(argv[i], "-p") == 0;
    bool isOutput = output != nullptr && std::strcmp(argv[i], "-o") == 0;
    if (!isPassword && !isOutput) {
      std::fprintf(stderr, "mediatool %s: unexpected argument '%s'\n", command, argv[i]);
      return false;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "mediatool %s: %s needs a value\n", command, argv[i]);
      return false;
    }
    if (isPassword && std::strlen(argv[i + 1]) > 255) {
      std::fprintf(stderr, "mediatool %s: the password is longer than 255 characters\n", command);
      return false;
    }
    *(isPassword ? password : output) = argv[++i];
  }
  return true;
}

bool WriteAll(FILE* file, const uint8_t* data, uint32_t size) {
  return (size == 0 || std::fwrite(data, 1, size, file) == size) && std::fflush(file) == 0;
}

}  // namespace

int ListCommand(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "mediatool list: usage: list ARCHIVE\n");
    return 1;
  }
  LoadedArchive archive;
  if (!LoadArchive("list", argv[0], archive)) return 1;
  ArchiveFileInfo* list = nullptr;
  int count = ArchiveListFiles(&archive.stream, &list);
  for (const ArchiveFileInfo* entry = list; entry != nullptr; entry = entry->next) {
    std::printf("%s\t0x%02x\t%u\t%u\t%08x\n", entry->name, entry->method, entry->packSize, entry->unpSize,
                entry->fileCRC);
  }
  ArchiveFreeFileList(list);
  // The reader walks any bytes; an empty listing of something without the marker is no archive.
  static const uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
  if (count == 0 && (archive.bytes.size() < 7 || std::memcmp(archive.bytes.data(), kMarker, 7) != 0)) {
    std::fprintf(stderr, "mediatool list: '%s' is not a RAR archive\n", argv[0]);
    return 1;
  }
  return 0;
}

int ExtractCommand(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "mediatool extract: usage: extract ARCHIVE ENTRY [-p PASSWORD] [-o FILE]\n");
    return 1;
  }
  const char* password = nullptr;
  const char* outputPath = nullptr;
  if (!ParseOptions("extract", argc, argv, 2, &password, &outputPath)) return 1;
  LoadedArchive archive;
  if (!LoadArchive("extract", argv[0], archive)) return 1;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!ArchiveExtractFile(&data, &size, argv[1], &archive.stream, password)) {
    std::fprintf(stderr, "mediatool extract: '%s' is missing, damaged or needs another password\n", argv[1]);
    return 1;
  }
  FILE* out = outputPath != nullptr ? std::fopen(outputPath, "wb") : stdout;
  bool written = out != nullptr && WriteAll(out, data, size);
  if (out != nullptr && out != stdout) written = std::fclose(out) == 0 && written;
  std::free(data);
  if (!written) {
    std::fprintf(stderr, "mediatool extract: cannot write '%s'\n", outputPath != nullptr ? outputPath : "-");
    return 1;
  }
  return 0;
}

int TestCommand(int argc, char** argv) {
  if (argc < 1) {
    std::fprintf(stderr, "mediatool test: usage: test ARCHIVE [-p PASSWORD]\n");
    return 1;
  }
  const char* password = nullptr;
  if (!ParseOptions("test", argc, argv, 1, &password, nullptr)) return 1;
  LoadedArchive archive;
  if (!LoadArchive("test", argv[0], archive)) return 1;
  ArchiveFileInfo* list = nullptr;
  int count = ArchiveListFiles(&archive.stream, &list);
  if (count == 0) {
    std::fprintf(stderr, "mediatool test: '%s' holds no readable entry\n", argv[0]);
    return 1;
  }
  int bad = 0;
  for (const ArchiveFileInfo* entry = list; entry != nullptr; entry = entry->next) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    bool ok = ArchiveExtractFile(&data, &size, entry->name, &archive.stream, password) != 0;
    std::free(data);
    std::printf("%s %s\n", ok ? "ok" : "bad", entry->name);
    if (!ok) ++bad;
  }
  ArchiveFreeFileList(list);
  return bad == 0 ? 0 : 1;
}

}  // namespace mediatool
