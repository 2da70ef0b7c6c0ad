#include "RarWriter.h"

#include <zlib.h>

#include <ctime>
#include <memory>

#include "LittleEndian.h"
#include "Rar20Encoder.h"

namespace mediatool {
namespace {

constexpr uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr uint8_t kMainHeaderType = 0x73;
constexpr uint8_t kFileHeaderType = 0x74;
constexpr uint8_t kEndHeaderType = 0x7B;

constexpr uint16_t kMainFlagSolid = 0x0008;
constexpr uint16_t kFileFlagContinues = 0x0010;
constexpr uint16_t kFileFlagsFile = 0x8080;    // data follows; 1 MiB window
constexpr uint16_t kFileFlagsFolder = 0x80E0;  // data follows (none); the folder's window bits
constexpr uint16_t kEndFlags = 0x4000;         // readers that do not know the block may skip it

constexpr uint8_t kHostWin32 = 2;
constexpr uint8_t kUnpackVersion = 20;
constexpr uint8_t kMethodStore = 0x30;
constexpr uint8_t kMethodNormal = 0x33;
constexpr uint32_t kAttributeFolder = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;

using tools::Put16;
using tools::Put32;

uint32_t Crc32(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    const uInt chunk = size > 0x40000000 ? 0x40000000u : uInt(size);
    crc = crc32(crc, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return uint32_t(crc);
}

// Appends a header whose bytes after the CRC field are `body`; the CRC field holds the low 16
// bits of their CRC-32.
void PutHeader(std::vector<uint8_t>& out, const std::vector<uint8_t>& body) {
  Put16(out, Crc32(body.data(), body.size()) & 0xFFFF);
  out.insert(out.end(), body.begin(), body.end());
}

struct PackedEntry {
  uint8_t method;
  uint16_t flags;
  std::vector<uint8_t> packed;
};

void PutFileHeader(std::vector<uint8_t>& out, const RarEntry& entry, const PackedEntry& packed) {
  std::vector<uint8_t> body;
  body.push_back(kFileHeaderType);
  Put16(body, packed.flags);
  Put16(body, uint32_t(32 + entry.name.size()));
  Put32(body, uint32_t(packed.packed.size()));
  Put32(body, uint32_t(entry.data.size()));
  body.push_back(kHostWin32);
  Put32(body, Crc32(entry.data.data(), entry.data.size()));
  Put32(body, entry.dosTime);
  body.push_back(kUnpackVersion);
  body.push_back(packed.method);
  Put16(body, uint32_t(entry.name.size()));
  Put32(body, entry.folder ? kAttributeFolder : kAttributeArchive);
  body.insert(body.end(), entry.name.begin(), entry.name.end());
  PutHeader(out, body);
  out.insert(out.end(), packed.packed.begin(), packed.packed.end());
}

// Every entry on its own: compressed, or stored when that is smaller or asked for.
std::vector<PackedEntry> PackSeparately(const std::vector<RarEntry>& entries, bool store) {
  std::vector<PackedEntry> packed;
  for (const RarEntry& entry : entries) {
    PackedEntry p{kMethodNormal, entry.folder ? kFileFlagsFolder : kFileFlagsFile, {}};
    if (!entry.folder) {
      if (!store && !entry.data.empty()) {
        Rar20Encoder encoder(entry.data.data(), entry.data.size());
        p.packed = encoder.EncodeEntry(0, entry.data.size());
      }
      if (store || entry.data.empty() || p.packed.size() >= entry.data.size()) {
        p.method = kMethodStore;
        p.packed = entry.data;
      }
    }
    packed.push_back(std::move(p));
  }
  return packed;
}

// One stream through consecutive entries with data. Entries without data (folders, empty
// files) carry no stream, and readers disagree on what such an entry does to the state it
// sits in (some walk it, some skip it, some drop the state), so the entry after one starts a
// fresh stream: not flagged as continuing, tables first, window and distances cleared.
std::vector<PackedEntry> PackSolid(const std::vector<RarEntry>& entries, bool store) {
  std::vector<PackedEntry> packed;
  std::unique_ptr<Rar20Encoder> encoder;
  std::vector<uint8_t> stream;  // the data of the current run of entries, end to end
  size_t runEnd = 0;            // the current run is entries[.., runEnd)
  for (size_t i = 0; i < entries.size(); ++i) {
    const RarEntry& entry = entries[i];
    PackedEntry p{kMethodNormal, entry.folder ? kFileFlagsFolder : kFileFlagsFile, {}};
    if (store) {
      if (i > 0) p.flags |= kFileFlagContinues;
      p.method = kMethodStore;
      p.packed = entry.data;
    } else if (entry.data.empty()) {
      if (!entry.folder) p.method = kMethodStore;
      encoder.reset();
    } else {
      if (encoder == nullptr || i >= runEnd) {
        // Lay out the whole run of entries with data, so that matches reach back across it.
        // A run ends at an entry without data, or where it would outgrow the match finder.
        stream.clear();
        for (runEnd = i; runEnd < entries.size() && !entries[runEnd].data.empty() &&
                         (runEnd == i || stream.size() + entries[runEnd].data.size() <= MatchFinder::kMaxSize);
             ++runEnd)
          stream.insert(stream.end(), entries[runEnd].data.begin(), entries[runEnd].data.end());
        encoder = std::make_unique<Rar20Encoder>(stream.data(), stream.size());
      } else {
        p.flags |= kFileFlagContinues;
      }
      const size_t begin = encoder->EncodedEnd();
      p.packed = encoder->EncodeEntry(begin, begin + entry.data.size());
    }
    packed.push_back(std::move(p));
  }
  return packed;
}

}  // namespace

std::vector<uint8_t> BuildRarArchive(const std::vector<RarEntry>& entries, const RarWriteOptions& options) {
  std::vector<uint8_t> out(kMarker, kMarker + sizeof kMarker);

  std::vector<uint8_t> main;
  main.push_back(kMainHeaderType);
  Put16(main, options.solid ? kMainFlagSolid : 0);
  Put16(main, 13);
  Put16(main, 0);
  Put32(main, 0);
  PutHeader(out, main);

  const std::vector<PackedEntry> packed =
      options.solid ? PackSolid(entries, options.store) : PackSeparately(entries, options.store);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (packed[i].packed.size() > 0xFFFFFFFFu) return {};
    PutFileHeader(out, entries[i], packed[i]);
  }

  std::vector<uint8_t> end;
  end.push_back(kEndHeaderType);
  Put16(end, kEndFlags);
  Put16(end, 7);
  PutHeader(out, end);
  return out;
}

namespace {

uint32_t DosTimeFromTm(const struct tm* broken) {
  constexpr uint32_t kFirstDay = 1u << 16 | 1u << 21;  // 1980-01-01 00:00:00
  if (broken == nullptr || broken->tm_year < 80) return kFirstDay;
  if (broken->tm_year > 80 + 127) return 0xFF9FBF7Du;  // 2107-12-31 23:59:58, the last DOS time
  return uint32_t(broken->tm_sec / 2) | uint32_t(broken->tm_min) << 5 | uint32_t(broken->tm_hour) << 11 |
         uint32_t(broken->tm_mday) << 16 | uint32_t(broken->tm_mon + 1) << 21 | uint32_t(broken->tm_year - 80) << 25;
}

}  // namespace

uint32_t DosTimeFromUnix(int64_t seconds) {
  const time_t t = time_t(seconds);
  struct tm local {};
  return DosTimeFromTm(localtime_r(&t, &local));
}

uint32_t DosTimeFromUtc(int64_t seconds) {
  const time_t t = time_t(seconds);
  struct tm utc {};
  return DosTimeFromTm(gmtime_r(&t, &utc));
}

}  // namespace mediatool
