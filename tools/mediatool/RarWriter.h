// Writes RAR 2.0 archives: the standard marker, the main header, one file header (with its
// packed data) per entry and the end-of-archive block. Headers carry correct CRCs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mediatool {

struct RarEntry {
  std::string name;          // path inside the archive with '\' separators, at most 259 bytes
  bool folder = false;
  uint32_t dosTime = 0;      // DOS date and time (local time of the file's modification)
  std::vector<uint8_t> data; // the unpacked content (empty for folders)
};

struct RarWriteOptions {
  bool store = false;  // method 0x30 for every entry
  bool solid = false;  // one compression stream through all entries
};

// The archive for `entries`, in their order. Compressed entries use method 0x33; outside a
// solid archive an entry that compression would not shrink is stored. Folders and empty files
// have no data. In a solid archive every entry after the one that starts the stream is flagged
// as continuing it. The result is empty (never a valid archive) when an entry's packed data
// would not fit the header's 32-bit size, which only a solid stream through an incompressible
// file of nearly 4 GiB can reach.
std::vector<uint8_t> BuildRarArchive(const std::vector<RarEntry>& entries, const RarWriteOptions& options);

// The DOS date-time word of a POSIX time, in local time; years before 1980 become 1980-01-01.
uint32_t DosTimeFromUnix(int64_t seconds);
// The same in UTC, whatever the time zone: for stamps that must not depend on the machine.
uint32_t DosTimeFromUtc(int64_t seconds);

}  // namespace mediatool
