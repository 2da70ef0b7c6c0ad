// The check of an archive's blocks that `mediatool test` makes besides extracting every entry:
// the saver's reader trusts the headers it walks, the test does not. It walks the blocks as
// the reader does (a 0x77 block ends the walk, other blocks are skipped), compares each header
// CRC of the main and the file headers, and tells where the archive ends before a block does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mediatool {

struct CheckedEntry {
  std::string name;   // as the reader names it: cut at 259 bytes and at a NUL
  uint32_t offset;    // of its header
  bool headerIntact;  // the header CRC matches
};

// How the walk stopped.
enum class WalkEnd {
  kClean,        // at the archive's end between two blocks, or at a 0x77 block
  kHeaderCut,    // the archive ends inside a header
  kDataCut,      // the archive ends inside an entry's (or a block's) data
  kBadHeader,    // sizes that make no sense: a header shorter than 7 bytes, or than its name
};

struct HeaderCheck {
  bool hasMarker = false;          // the standard "Rar!" marker; nothing else is checked without it
  bool mainHeaderIntact = false;
  std::vector<CheckedEntry> entries;  // the file entries the walk reached, in archive order
  WalkEnd end = WalkEnd::kClean;
  uint32_t endBlock = 0;           // where the block starts that the walk stopped in (not kClean)
};

HeaderCheck CheckHeaders(const uint8_t* data, uint32_t size);

}  // namespace mediatool
