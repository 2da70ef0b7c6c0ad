// mediatool pack, end to end: the archives it writes are read back byte-exact by readers we did
// not write (unar/lsar, and the unrar engine under Node.js), and their headers have the layout
// the system's archives use.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using packtest::MakeDirs;
using packtest::ReadFile;
using packtest::RunProgram;
using packtest::RunResult;
using packtest::TempDir;
using packtest::Tree;
using packtest::WriteFile;
using packtest::WriteText;

// --- A small reader of the headers, independent of the writer's code ---------------------------

struct Header {
  uint8_t type = 0;
  uint16_t flags = 0, size = 0;
  bool crcOk = false;
  uint32_t packSize = 0, unpSize = 0, fileCrc = 0, fileTime = 0, attributes = 0;
  uint8_t hostOs = 0, unpVer = 0, method = 0;
  std::string name;
  std::vector<uint8_t> packed;
};

// What ParseArchive made of an archive. While markerOk is false the other fields hold only their
// defaults, so it has to be checked before the rest means anything. Entries stay in archive order,
// which the tests compare with the sorting they expect.
struct Archive {
  bool markerOk = false;
  Header main;
  std::vector<Header> files;
  std::vector<Header> others;  // every other block after the main header
  bool trailingBytes = false;
};

// Builds a little-endian number of up to four bytes from its highest byte down: 0x34 0x12 gives
// 0x12 first, then 0x12 << 8 | 0x34 = 0x1234. The caller has to make sure that at + bytes lies
// within d.
uint32_t Le(const std::vector<uint8_t>& d, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | d[at + size_t(i)];
  return v;
}

// The first two bytes of a header hold its check value and are left out of the sum; only the low
// 16 bits of the CRC-32 are stored. size has to be at least 2, or size - 2 would wrap around;
// ParseArchive passes 13 or a size it has found to be 7 or more.
bool HeaderCrcOk(const std::vector<uint8_t>& d, size_t at, size_t size) {
  return (crc32(0, d.data() + at + 2, uInt(size - 2)) & 0xFFFF) == Le(d, at, 2);
}

Archive ParseArchive(const std::vector<uint8_t>& d) {
  Archive archive;
  static const uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
  // Twenty bytes are the marker (7) and the main header (13), so past this test the fixed offsets
  // below, up to byte 19 for the CRC, are in range.
  if (d.size() < 20 || std::memcmp(d.data(), kMarker, 7) != 0) return archive;
  archive.markerOk = true;
  // Headers share their first seven bytes: CRC at 0, type at 2, flags at 3, size at 5. The main
  // header begins at byte 7, which puts its type at 9, its flags at 10 and its size at 12.
  archive.main.type = d[9];
  archive.main.flags = uint16_t(Le(d, 10, 2));
  archive.main.size = uint16_t(Le(d, 12, 2));
  archive.main.crcOk = HeaderCrcOk(d, 7, 13);
  size_t at = 7 + archive.main.size;
  while (at + 7 <= d.size()) {
    Header h;
    h.type = d[at + 2];
    h.flags = uint16_t(Le(d, at + 3, 2));
    h.size = uint16_t(Le(d, at + 5, 2));
    // A size below 7 could not hold the common fields, and a size of 0 without data would keep the
    // loop on the same block forever. Stopping here leaves `at` short of the end, so trailingBytes
    // reports it.
    if (h.size < 7 || at + h.size > d.size()) break;
    h.crcOk = HeaderCrcOk(d, at, h.size);
    // Flag 0x8000 says that data follows the header and that its length stands right after the
    // seven common bytes. Without it the next block starts where the header ends.
    uint32_t dataSize = (h.flags & 0x8000) != 0 ? Le(d, at + 7, 4) : 0;
    if (h.type == 0x74 && h.size >= 32) {
      h.packSize = Le(d, at + 7, 4);
      h.unpSize = Le(d, at + 11, 4);
      h.hostOs = d[at + 15];
      h.fileCrc = Le(d, at + 16, 4);
      h.fileTime = Le(d, at + 20, 4);
      h.unpVer = d[at + 24];
      h.method = d[at + 25];
      h.attributes = Le(d, at + 28, 4);
      h.name.assign(reinterpret_cast<const char*>(d.data() + at + 32), Le(d, at + 26, 2));
      dataSize = h.packSize;
      h.packed.assign(d.begin() + long(at + h.size), d.begin() + long(std::min(d.size(), at + h.size + dataSize)));
      archive.files.push_back(h);
    } else {
      archive.others.push_back(h);
    }
    at += h.size + dataSize;
  }
  // True for leftover bytes and also for a last block that claims more data than the archive has,
  // since `at` then lands beyond the end.
  archive.trailingBytes = at != d.size();
  return archive;
}

// --- Fixtures -------------------------------------------------------------------------------------

// The kinds of content every archive of the tests holds, under `root`.
void MakeContentTree(const std::string& root) {
  MakeDirs(root + "/nested/deeper/deepest");
  MakeDirs(root + "/small");
  MakeDirs(root + "/empty folder");
  WriteText(root + "/empty.txt", "");
  WriteText(root + "/one.bin", "x");
  WriteFile(root + "/text.txt", packtest::TextLike(120000, 1));
  WriteFile(root + "/binary.exe", ReadFile(packtest::Mediatool()));  // a real executable
  WriteFile(root + "/random.bin", packtest::RandomBytes(70000, 2));
  // The first half is one repeated byte, the second alternates a and b (an even index gives a),
  // which offers very long matches at distances 1 and 2.
  std::vector<uint8_t> runs(200000, 0);
  for (size_t i = 100000; i < runs.size(); ++i) runs[i] = uint8_t("ab"[i % 2]);
  WriteFile(root + "/runs.bin", runs);
  WriteFile(root + "/nested/deeper/deepest/mixed.dat", packtest::MixedSymbols());
  for (int i = 0; i < 60; ++i)
    WriteText(root + "/small/file" + std::to_string(i) + ".txt", "small file number " + std::to_string(i * 7) + "\n");
  // Streams that end at every bit of a byte: readers that peek ahead at the last code must not
  // run off the end of the packed data.
  MakeDirs(root + "/tails");
  const std::vector<uint8_t> mixed = packtest::MixedSymbols();
  // Slice 0 takes 400 bytes from 150000, slice 47 takes 4959 from 342653. By the layout of
  // MixedSymbols the first ten start in its random bytes and the rest in its records, so poorly
  // and well compressible data both supply endings. Changing the sizes there moves these slices,
  // and the last must still end within the data.
  for (size_t i = 0; i < 48; ++i) {
    const size_t begin = 150000 + i * 4099, size = 400 + i * 97;
    WriteFile(root + "/tails/" + std::to_string(i) + ".bin",
              std::vector<uint8_t>(mixed.begin() + long(begin), mixed.begin() + long(begin + size)));
  }
  // Several MB: text with random stretches, repeated at distances near the window's size, so
  // that matches reach across the wrap-around of the decoder's 1 MiB window.
  std::vector<uint8_t> large = packtest::TextLike(900000, 3);
  const std::vector<uint8_t> noise = packtest::RandomBytes(150000, 4);
  large.insert(large.end(), noise.begin(), noise.end());
  // A separate copy is needed because a vector may not insert a range of its own elements: growing
  // it would invalidate the iterators being read. The block is 900000 + 150000 = 1050000 bytes, so
  // each byte of the repeat lies that far after its original, 1424 more than the 1048576 of 1 MiB.
  const std::vector<uint8_t> copy(large.begin(), large.end());
  large.insert(large.end(), copy.begin(), copy.end());
  const std::vector<uint8_t> tail = packtest::TextLike(1200000, 5);
  large.insert(large.end(), tail.begin(), tail.end());
  WriteFile(root + "/nested/large.dat", large);
}

RunResult Pack(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {packtest::Mediatool(), "pack"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv);
}

// Equal sizes plus every expected name being found means the same set of names, so an extra entry
// fails too, at the size check. A failed ASSERT leaves only this function; the caller goes on with
// its next reader.
void ExpectSameTree(const Tree& expected, const Tree& actual, const std::string& reader) {
  SCOPED_TRACE(reader);
  ASSERT_EQ(expected.size(), actual.size());
  for (const auto& [name, content] : expected) {
    const auto found = actual.find(name);
    ASSERT_NE(found, actual.end()) << name << " missing";
    EXPECT_TRUE(found->second == content) << name << " differs";
  }
}

// Our own reader (mediatool test and extract) finds every entry of `expected` in `archive`
// with its exact content.
void ExpectOwnReaderAgrees(const std::string& archive, const Tree& expected, const TempDir& work) {
  SCOPED_TRACE("mediatool");
  RunResult tested = RunProgram({packtest::Mediatool(), "test", archive});
  EXPECT_EQ(tested.exitCode, 0) << tested.out << tested.err;
  // `test` prints one line per entry on stdout, folders included, and the tree from ReadTree lists
  // folders as well, so the counts have to match.
  EXPECT_EQ(size_t(std::count(tested.out.begin(), tested.out.end(), '\n')), expected.size()) << tested.out;
  const std::string extracted = work / "own.bin";
  for (const auto& [name, content] : expected) {
    // The CRC check of `test` covers the many small files; extracting each from a solid
    // archive would decode the whole stream ahead of it every time.
    if (name.back() == '/' || name.rfind("small/", 0) == 0 || name.rfind("tails/", 0) == 0) continue;
    std::string entry = name;
    std::replace(entry.begin(), entry.end(), '/', '\\');
    RunResult result = RunProgram({packtest::Mediatool(), "extract", archive, entry, "-o", extracted});
    ASSERT_EQ(result.exitCode, 0) << name << ": " << result.err;
    EXPECT_TRUE(ReadFile(extracted) == content) << name << " differs";
  }
}

// unar, lsar, the Node.js unrar engine and our own reader all extract `archive` to exactly
// `expected`.
void ExpectReadersAgree(const std::string& archive, const Tree& expected, const TempDir& work) {
  ExpectOwnReaderAgrees(archive, expected, work);
  ASSERT_TRUE(packtest::OnPath("unar") && packtest::OnPath("lsar")) << "unar is missing: run scripts/setup";
  RunResult listed = RunProgram({"lsar", "-t", archive});
  EXPECT_EQ(listed.exitCode, 0) << listed.out << listed.err;
  EXPECT_EQ(listed.out.find("Failed"), std::string::npos) << listed.out;

  const std::string unarOut = work / "unar";
  // With -no-directory unar adds no enclosing folder of its own, so the names under unarOut start
  // at the same level as those in `expected`.
  RunResult unar = RunProgram({"unar", "-q", "-no-directory", "-o", unarOut, archive});
  EXPECT_EQ(unar.exitCode, 0) << unar.out << unar.err;
  ExpectSameTree(expected, packtest::ReadTree(unarOut), "unar");

  ASSERT_TRUE(packtest::NodeReaderAvailable()) << "node-unrar-js is missing: run scripts/setup";
  const std::string nodeOut = work / "node";
  RunResult node = RunProgram({"node", packtest::UnrarScript(), "x", archive, nodeOut});
  EXPECT_EQ(node.exitCode, 0) << node.out << node.err;
  ExpectSameTree(expected, packtest::ReadTree(nodeOut), "node-unrar-js");
}

class PackModeTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PackModeTest, ReadersExtractEveryKindOfContentExactly) {
  TempDir work;
  const std::string source = work / "source";
  MakeContentTree(source);
  const std::string archive = work / "out.rar";
  std::vector<std::string> args = {archive, "-C", source, "."};
  std::istringstream options(GetParam());
  // Each option goes in right after the archive name, ahead of -C, so several end up reversed:
  // "--store --solid" is passed as --solid --store.
  for (std::string option; options >> option;) args.insert(args.begin() + 1, option);
  RunResult packed = Pack(args);
  ASSERT_EQ(packed.exitCode, 0) << packed.err;
  EXPECT_TRUE(packed.err.empty());
  ExpectReadersAgree(archive, packtest::ReadTree(source), work);
}

// gtest needs a distinct, non-empty name of letters and digits for each instance, which the option
// strings are not. Anything but the first three modes becomes StoredSolid, so a further mode needs
// its own case here or two instances would share a name.
INSTANTIATE_TEST_SUITE_P(Modes, PackModeTest, ::testing::Values("", "--store", "--solid", "--store --solid"),
                         [](const auto& info) {
                           const std::string mode = info.param;
                           if (mode.empty()) return std::string("Compressed");
                           if (mode == "--store") return std::string("Stored");
                           return std::string(mode == "--solid" ? "Solid" : "StoredSolid");
                         });

// Packs the local time into 32 bits: seconds halved in bits 0 to 4, minutes from bit 5, hours from
// 11, day from 16, month from 21 and years since 1980 from 25. tm_mon counts from 0 and tm_year
// from 1900, hence + 1 and - 80. For 13:05:09 the low half is 13 << 11 | 5 << 5 | 4, which reads
// back as 13:05:08. mediatool runs with the test's environment and so in the same time zone.
uint32_t ExpectedDosTime(time_t t) {
  struct tm local {};
  localtime_r(&t, &local);
  return uint32_t(local.tm_sec / 2) | uint32_t(local.tm_min) << 5 | uint32_t(local.tm_hour) << 11 |
         uint32_t(local.tm_mday) << 16 | uint32_t(local.tm_mon + 1) << 21 | uint32_t(local.tm_year - 80) << 25;
}

void SetMtime(const std::string& path, time_t t) {
  const struct timeval times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

TEST(PackLayoutTest, HeadersHaveTheShippedLayout) {
  TempDir work;
  const std::string source = work / "src";
  MakeDirs(source + "/Data/Sub");
  WriteFile(source + "/Data/Sub/land.eld", packtest::TextLike(30000, 11));
  WriteFile(source + "/Data/noise.bin", packtest::RandomBytes(5000, 12));
  WriteText(source + "/Data/b.txt", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
  const time_t when = 1262347384;  // 2010-01-01, an odd second: DOS time keeps even seconds
  // Times are set once all content is written, since creating a file changes the modification time
  // of its folder; stamping Data earlier would not last.
  for (const char* path : {"/Data", "/Data/Sub", "/Data/Sub/land.eld", "/Data/noise.bin", "/Data/b.txt"})
    SetMtime(source + path, when);
  const std::string archive = work / "a.rar";
  ASSERT_EQ(Pack({archive, "-C", source, "Data"}).exitCode, 0);

  const Archive parsed = ParseArchive(ReadFile(archive));
  ASSERT_TRUE(parsed.markerOk);
  EXPECT_EQ(parsed.main.type, 0x73);
  EXPECT_EQ(parsed.main.flags, 0);
  EXPECT_EQ(parsed.main.size, 13);
  EXPECT_TRUE(parsed.main.crcOk);
  EXPECT_FALSE(parsed.trailingBytes);

  struct Expected {
    const char* name;
    // 0x8000 is set for folders too, though no data follows them. Folders have all three bits of
    // 0xE0, files only 0x80 of them; bit 0x10 stays clear because this archive is not solid.
    uint16_t flags;
    uint8_t method;
    uint32_t attributes;
    const char* file;  // content on disk, null for folders
  };
  // Sorted by name within each folder, folders before their contents.
  const Expected expected[] = {
      {"Data", 0x80E0, 0x33, 0x10, nullptr},
      {"Data\\Sub", 0x80E0, 0x33, 0x10, nullptr},
      {"Data\\Sub\\land.eld", 0x8080, 0x33, 0x20, "/Data/Sub/land.eld"},
      {"Data\\b.txt", 0x8080, 0x33, 0x20, "/Data/b.txt"},
      {"Data\\noise.bin", 0x8080, 0x30, 0x20, "/Data/noise.bin"},  // would grow: stored
  };
  ASSERT_EQ(parsed.files.size(), std::size(expected));
  for (size_t i = 0; i < parsed.files.size(); ++i) {
    const Header& h = parsed.files[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(h.name, e.name);
    EXPECT_EQ(h.flags, e.flags);
    EXPECT_EQ(h.method, e.method);
    EXPECT_EQ(h.attributes, e.attributes);
    EXPECT_EQ(h.size, 32 + h.name.size());
    EXPECT_TRUE(h.crcOk);
    EXPECT_EQ(h.hostOs, 2);
    EXPECT_EQ(h.unpVer, 20);
    EXPECT_EQ(h.fileTime, ExpectedDosTime(when));
    const std::vector<uint8_t> content = e.file != nullptr ? ReadFile(source + e.file) : std::vector<uint8_t>{};
    EXPECT_EQ(h.unpSize, content.size());
    EXPECT_EQ(h.fileCrc, content.empty() ? 0u : uint32_t(crc32(0, content.data(), uInt(content.size()))));
    // A stored entry must hold the file verbatim, a compressed one must be strictly smaller than
    // its file, and a folder must have no data at all.
    if (h.method == 0x30) {
      EXPECT_TRUE(h.packed == content);
    } else if (e.file != nullptr) {
      EXPECT_LT(h.packSize, h.unpSize);
    } else {
      EXPECT_EQ(h.packSize, 0u);
    }
  }
  // The closing block: type 0x7B, 7 bytes.
  ASSERT_EQ(parsed.others.size(), 1u);
  EXPECT_EQ(parsed.others[0].type, 0x7B);
  EXPECT_EQ(parsed.others[0].size, 7);
  EXPECT_TRUE(parsed.others[0].crcOk);
}

TEST(PackLayoutTest, SolidAndStoredFlags) {
  TempDir work;
  const std::string source = work / "src";
  MakeDirs(source + "/d");
  WriteFile(source + "/a.txt", packtest::TextLike(5000, 1));
  WriteFile(source + "/b.txt", packtest::TextLike(5000, 1));  // the same text: a solid match
  WriteFile(source + "/d/c.txt", packtest::TextLike(5000, 2));
  WriteFile(source + "/d/e.txt", packtest::TextLike(5000, 3));

  ASSERT_EQ(Pack({work / "solid.rar", "--solid", "-C", source, "."}).exitCode, 0);
  const Archive solid = ParseArchive(ReadFile(work / "solid.rar"));
  EXPECT_EQ(solid.main.flags, 0x0008);
  ASSERT_EQ(solid.files.size(), 5u);
  // A stream runs through consecutive entries with data; the folder entry ends it and the entry
  // after the folder starts a new one.
  const uint16_t flags[] = {0x8080, 0x8090, 0x80E0, 0x8080, 0x8090};
  // Bit 0x10 marks an entry that continues the stream of the one before it: b.txt and d\e.txt have
  // it here, a.txt and d\c.txt do not.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(solid.files[i].flags, flags[i]) << solid.files[i].name;
  // The second copy of the text costs almost nothing in the solid stream.
  EXPECT_LT(solid.files[1].packSize * 10, solid.files[0].packSize);

  ASSERT_EQ(Pack({work / "stored.rar", "--store", "--solid", "-C", source, "."}).exitCode, 0);
  const Archive stored = ParseArchive(ReadFile(work / "stored.rar"));
  ASSERT_EQ(stored.files.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(stored.files[i].method, 0x30);
    // Stored entries are flagged by a simpler rule than compressed ones: all but the first have
    // the bit, the folder and the file after it included.
    EXPECT_EQ(stored.files[i].flags & 0x0010, i == 0 ? 0 : 0x0010);
    EXPECT_EQ(stored.files[i].packSize, stored.files[i].unpSize);
  }
}

TEST(PackLayoutTest, FoldersOnTheWayAndDeterminism) {
  TempDir work;
  const std::string source = work / "src";
  MakeDirs(source + "/a/b");
  MakeDirs(source + "/z");
  WriteText(source + "/a/b/c.txt", "see");
  WriteText(source + "/z/Y.txt", "why");
  WriteText(source + "/z/X.txt", "ex");
  // Only the file is named, yet the folders a and a\b on its way must get entries, and the ./
  // before z must not show in the names. X.txt is expected ahead of Y.txt although it was written
  // later.
  ASSERT_EQ(Pack({work / "one.rar", "-C", source, "a/b/c.txt", "./z"}).exitCode, 0);
  ASSERT_EQ(Pack({work / "two.rar", "-C", source, "a/b/c.txt", "./z"}).exitCode, 0);
  const std::vector<uint8_t> bytes = ReadFile(work / "one.rar");
  EXPECT_TRUE(bytes == ReadFile(work / "two.rar"));
  std::vector<std::string> names;
  for (const Header& h : ParseArchive(bytes).files) names.push_back(h.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "a\\b", "a\\b\\c.txt", "z", "z\\X.txt", "z\\Y.txt"}));

  // Each -C applies to the paths after it; a folder named from two places gets one entry.
  const std::string other = work / "other";
  MakeDirs(other + "/z");
  WriteText(other + "/z/W.txt", "double-u");
  // W.txt ends up behind Y.txt: names are sorted within what each path brings in, not across the
  // merged folder.
  ASSERT_EQ(Pack({work / "merged.rar", "-C", source, "z", "-C", other, "z"}).exitCode, 0);
  names.clear();
  for (const Header& h : ParseArchive(ReadFile(work / "merged.rar")).files) names.push_back(h.name);
  EXPECT_EQ(names, (std::vector<std::string>{"z", "z\\X.txt", "z\\Y.txt", "z\\W.txt"}));

  // --time stamps every entry with one moment in UTC, so inputs written again later (a rebuilt
  // media folder) still pack the same bytes.
  const time_t stamp = 946684800;  // 2000-01-01 00:00:00 UTC
  ASSERT_EQ(Pack({work / "stamped1.rar", "--time", std::to_string(stamp), "-C", source, "a", "z"}).exitCode, 0);
  // Moves the inputs' times to 12345 seconds after the stamp, about three and a half hours, so a
  // file time that slipped into the second archive would change its bytes.
  for (const char* path : {"/a", "/a/b", "/a/b/c.txt", "/z", "/z/X.txt", "/z/Y.txt"}) SetMtime(source + path, stamp + 12345);
  ASSERT_EQ(Pack({work / "stamped2.rar", "--time", std::to_string(stamp), "-C", source, "a", "z"}).exitCode, 0);
  const std::vector<uint8_t> stamped = ReadFile(work / "stamped1.rar");
  EXPECT_TRUE(stamped == ReadFile(work / "stamped2.rar"));
  // Year 1980 + 20, month 1, day 1, with all time bits 0. The value is fixed in UTC, so unlike
  // ExpectedDosTime it does not depend on the zone the test runs in.
  for (const Header& h : ParseArchive(stamped).files) EXPECT_EQ(h.fileTime, 20u << 25 | 1u << 21 | 1u << 16) << h.name;
  for (const char* bad : {"", "-5", "12x", "99999999999999999999"})
    EXPECT_EQ(Pack({work / "bad.rar", "--time", bad, "-C", source, "a"}).exitCode, 1) << bad;

  // Without -C, paths are taken from the current folder as given.
  RunResult fromHere = RunProgram({"sh", "-c", "cd '" + source + "' && '" + packtest::Mediatool() + "' pack ../three.rar a"});
  ASSERT_EQ(fromHere.exitCode, 0) << fromHere.err;
  EXPECT_EQ(ParseArchive(ReadFile(work / "three.rar")).files.size(), 3u);
}

TEST(PackErrorsTest, OneLineExitOneAndNoArchiveLeft) {
  TempDir work;
  const std::string source = work / "src";
  MakeDirs(source);
  WriteText(source + "/ok.txt", "fine");
  // A name of 260 bytes: three folders of 80 characters and a file of 17.
  const std::string longDir = std::string(80, 'd') + "/" + std::string(80, 'e') + "/" + std::string(80, 'f');
  MakeDirs(source + "/" + longDir);
  WriteText(source + "/" + longDir + "/" + std::string(17, 'g'), "deep");
  // 4 GiB + 1 byte, sparse, so the test writes almost nothing.
  {
    FILE* huge = std::fopen((source + "/huge.bin").c_str(), "wb");
    ASSERT_NE(huge, nullptr);
    // ftruncate extends the file without writing to it. 0x100000001 is 4294967297, while a 32-bit
    // size field ends at 4294967295.
    ASSERT_EQ(ftruncate(fileno(huge), off_t(0x100000001LL)), 0);
    std::fclose(huge);
  }
  const std::string existing = work / "existing.rar";
  WriteText(existing, "previous archive");

  struct Case {
    const char* what;
    std::vector<std::string> args;
    // The path that must not exist afterwards; empty where it existed before the run, as a folder
    // or an older archive.
    std::string output;
  };
  const Case cases[] = {
      {"missing input", {work / "a.rar", "-C", source, "ok.txt", "missing.txt"}, work / "a.rar"},
      {"path out of the folder", {work / "b.rar", "-C", source, "../src/ok.txt"}, work / "b.rar"},
      {"absolute path", {work / "c.rar", source + "/ok.txt"}, work / "c.rar"},
      {"name over 259 bytes", {work / "d.rar", "-C", source, "."}, work / "d.rar"},
      {"file over 4 GiB", {work / "e.rar", "-C", source, "huge.bin"}, work / "e.rar"},
      {"unwritable output", {work / "no/such/folder/f.rar", "-C", source, "ok.txt"}, work / "no/such/folder/f.rar"},
      {"output is a folder", {source, "-C", source, "ok.txt"}, ""},
      {"failure keeps the old archive", {existing, "-C", source, "missing.txt"}, ""},
      {"no paths", {work / "g.rar"}, work / "g.rar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult result = Pack(c.args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(result.out.empty());
    if (!c.output.empty()) {
      EXPECT_NE(access(c.output.c_str(), F_OK), 0) << "archive left behind";
    }
  }
  EXPECT_EQ(packtest::ReadFile(existing), (std::vector<uint8_t>{'p', 'r', 'e', 'v', 'i', 'o', 'u', 's', ' ',
                                                                 'a', 'r', 'c', 'h', 'i', 'v', 'e'}));
  // No temporary files remain beside the outputs.
  for (const auto& item : std::filesystem::directory_iterator(work.Path()))
    EXPECT_TRUE(item.path().filename() == "src" || item.path().filename() == "existing.rar") << item.path();
}

}  // namespace
