// list, extract and test: the archive reader's front end. The archive file is mapped and
// handed to the system's own reader as a MemoryStream.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ArchiveFile.h"
#include "Commands.h"
#include "HeaderCheck.h"
#include "MediaArchive.h"

namespace mediatool {
namespace {

// Options after the positional arguments: -p PASSWORD and (when `output` is not null) -o FILE.
bool ParseOptions(const char* command, int argc, char** argv, int first, const char** password,
                  const char** output) {
  // Each option takes a value, so a pass consumes two arguments: the ++i in the assignment below
  // steps over the value. The stored pointers point into argv, an option that is absent leaves its
  // pointer untouched, and a repeated one overwrites the earlier value.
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
    // strlen counts bytes, so 255 pass and 256 are refused. Both callers parse before they open
    // the archive.
    if (isPassword && std::strlen(argv[i + 1]) > 255) {
      std::fprintf(stderr, "mediatool %s: the password is longer than 255 characters\n", command);
      return false;
    }
    *(isPassword ? password : output) = argv[++i];
  }
  return true;
}

// Says where and how the walk of `test` stopped early; false when it did.
bool ReportWalkEnd(const char* path, const HeaderCheck& check, uint32_t size) {
  // The block where the walk stopped belongs to an entry only when the last recorded entry starts
  // at that same offset. Otherwise the cut lies in some other block, and there is no name to
  // print.
  const bool inEntry = !check.entries.empty() && check.entries.back().offset == check.endBlock;
  switch (check.end) {
    case WalkEnd::kClean: return true;
    case WalkEnd::kHeaderCut:
      std::fprintf(stderr, "mediatool test: '%s' ends early: cut at byte %u, inside the header at byte %u\n", path,
                   size, check.endBlock);
      return false;
    case WalkEnd::kDataCut:
      if (inEntry) {
        std::fprintf(stderr, "mediatool test: '%s' ends early: cut at byte %u, inside the data of '%s' (header at byte %u)\n",
                     path, size, check.entries.back().name.c_str(), check.endBlock);
      } else {
        std::fprintf(stderr, "mediatool test: '%s' ends early: cut at byte %u, inside the data of the block at byte %u\n",
                     path, size, check.endBlock);
      }
      return false;
    case WalkEnd::kBadHeader:
      std::fprintf(stderr, "mediatool test: '%s': the header at byte %u is damaged (its sizes do not fit)\n", path,
                   check.endBlock);
      return false;
  }
  // A value outside the cases above counts as a failed walk.
  return false;
}

// An empty entry skips fwrite, so data is not touched when size is 0. The flush brings out a
// delayed write error here, which matters for stdout because ExtractCommand does not close it.
bool WriteAll(FILE* file, const uint8_t* data, uint32_t size) {
  return (size == 0 || std::fwrite(data, 1, size, file) == size) && std::fflush(file) == 0;
}

}  // namespace

int ListCommand(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "mediatool list: usage: list ARCHIVE\n");
    return 1;
  }
  ArchiveFile archive;
  if (!archive.Open("list", argv[0])) return 1;
  ArchiveFileInfo* list = nullptr;
  int count = ArchiveListFiles(&archive.Stream(), &list);
  for (const ArchiveFileInfo* entry = list; entry != nullptr; entry = entry->next) {
    std::printf("%s\t0x%02x\t%u\t%u\t%08x\n", entry->name, entry->method, entry->packSize, entry->unpSize,
                entry->fileCRC);
  }
  ArchiveFreeFileList(list);
  // The reader walks any bytes; an empty listing of something without the marker is no archive.
  static const uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
  // The size test must come first, or memcmp would read past the end of a file shorter than seven
  // bytes. An archive that has the marker but no entries is a valid empty listing and returns 0.
  if (count == 0 && (archive.Size() < 7 || std::memcmp(archive.Data(), kMarker, 7) != 0)) {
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
  // Options start at index 2, after the archive and the entry name.
  if (!ParseOptions("extract", argc, argv, 2, &password, &outputPath)) return 1;
  ArchiveFile archive;
  if (!archive.Open("extract", argv[0])) return 1;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!ArchiveExtractFile(&data, &size, argv[1], &archive.Stream(), password)) {
    std::fprintf(stderr, "mediatool extract: '%s' is missing, damaged or needs another password\n", argv[1]);
    return 1;
  }
  // The output is opened only after extraction has succeeded, because "wb" truncates: a wrong
  // password leaves an existing file as it was.
  FILE* out = outputPath != nullptr ? std::fopen(outputPath, "wb") : stdout;
  bool written = out != nullptr && WriteAll(out, data, size);
  // fclose stands first in the expression so that the file is closed even when the write failed. A
  // failing close also makes the command fail.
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
  // The null output makes -o an unexpected argument here, since test writes no file.
  if (!ParseOptions("test", argc, argv, 1, &password, nullptr)) return 1;
  ArchiveFile archive;
  if (!archive.Open("test", argv[0])) return 1;
  const HeaderCheck check = CheckHeaders(archive.Data(), archive.Size());
  if (!check.hasMarker) {
    std::fprintf(stderr, "mediatool test: '%s' is not a RAR archive\n", argv[0]);
    return 1;
  }
  int bad = 0;
  // A walk cut inside a header is left to ReportWalkEnd, so that it is not reported here as a CRC
  // mismatch as well.
  if (!check.mainHeaderIntact && check.end != WalkEnd::kHeaderCut) {
    std::fprintf(stderr, "mediatool test: '%s': the main header is damaged (its CRC does not match)\n", argv[0]);
    ++bad;
  }
  for (const CheckedEntry& entry : check.entries) {
    // An entry with a damaged header is counted without trying to extract it. The loop then goes
    // on, so one run reports on each entry found.
    if (!entry.headerIntact) {
      std::printf("bad %s (damaged header at byte %u)\n", entry.name.c_str(), entry.offset);
      ++bad;
      continue;
    }
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // The entry is unpacked only for the result, and its bytes are dropped at once. data starts as
    // null, so the free below is harmless if the call never set it.
    bool ok = ArchiveExtractFile(&data, &size, entry.name.c_str(), &archive.Stream(), password) != 0;
    std::free(data);
    std::printf("%s %s\n", ok ? "ok" : "bad", entry.name.c_str());
    if (!ok) ++bad;
  }
  // This comes after the loop so that entries found before a cut still get their own result lines.
  if (!ReportWalkEnd(argv[0], check, archive.Size())) ++bad;
  // With no entry and no fault so far, nothing has been tested, and that must not pass as success.
  if (bad == 0 && check.entries.empty()) {
    std::fprintf(stderr, "mediatool test: '%s' holds no entry\n", argv[0]);
    return 1;
  }
  return bad == 0 ? 0 : 1;
}

}  // namespace mediatool
