// The container walk over real archives made by other programs, and over small hand-made ones
// for the cases real archives do not show.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "ArchiveTestSupport.h"

namespace archive_test {
namespace {

// Checks listing, extraction and the CRC against real RAR archives and against images put together
// in memory. The real ones are driven by two tables: rows with a known size, CRC and sometimes
// full content, and a plain list of archives whose entries are checked against their own headers.
// Tests that need no state between calls use Extract and List, which wrap the bytes in a new
// stream each time; those about the index or repeated calls hold a MemoryStream and free the
// buffers themselves. The damaged images rely on fixed offsets: a 7-byte marker, a 13-byte main
// header, then the first file header at byte 20.
struct RealEntry {
  const char* archive;
  const char* name;
  uint32_t size;
  uint32_t crc;
  const char* password;
  const char* content;  // a file of the expected content, or null
};

// The expected bytes behind nine rows of the table: the same 16384 bytes packed in different ways,
// so one file and one CRC serve them all.
const char* const kEtalon = "zxtune_etalon.bin";
const char* const kWav = "junrar_BoatModernEnglish.wav";

// Rows with size 0 are folders or empty files; their CRC is 0 because the CRC-32 of no bytes is 0.
// A null content leaves size and CRC as the only checks, and a null password marks an entry that
// must extract without one.
const RealEntry kRealEntries[] = {
    {"zxtune_test_v2.rar", "p0.bin", 16384, 0x10751aba, nullptr, kEtalon},
    {"zxtune_test_v2.rar", "p1.bin", 16384, 0x10751aba, nullptr, kEtalon},
    {"zxtune_test_v2.rar", "p2.bin", 16384, 0x10751aba, nullptr, kEtalon},
    {"zxtune_test_v2.rar", "p3.bin", 16384, 0x10751aba, nullptr, kEtalon},
    {"zxtune_test_v2.rar", "p4.bin", 16384, 0x10751aba, nullptr, kEtalon},
    {"zxtune_test_v2.rar", "p5.bin", 16384, 0x10751aba, nullptr, kEtalon},
    {"zxtune_test_v2.rar", "pMM.bin", 16384, 0x10751aba, nullptr, kEtalon},  // audio, 3 channels
    {"zxtune_test_v2solid5.rar", "p5.bin", 16384, 0x10751aba, nullptr, kEtalon},
    {"zxtune_test_v2solid5.rar", "p5_solid.bin", 16384, 0x10751aba, nullptr, kEtalon},
    {"rar-research_rar250_SOLID.RAR", "SOLID1.TXT", 15840, 0x97668cf2, nullptr, nullptr},
    {"rar-research_rar250_SOLID.RAR", "SOLID2.TXT", 13800, 0x28833332, nullptr, nullptr},
    {"rar-research_rar250_AUDIO.RAR", "PCM_LR.WAV", 32768, 0x713ef34b, nullptr, nullptr},  // 4 channels
    {"rar-research_rar250_AUTOREJ.RAR", "PLAIN.TXT", 2300, 0xafc0db74, nullptr, nullptr},
    {"rar-research_rar250_BIGLZ.RAR", "BIGLZ.BIN", 167936, 0x46ce9077, nullptr, nullptr},
    {"rar-research_rar250_protect_head_rr1.rar", "TEST.TXT", 51, 0xb9c3a441, nullptr, nullptr},
    {"junrar_BoatModernEnglish-audio-text-unpack20.rar", "BoatModernEnglish.wav", 56464, 0x82d2ed89, nullptr, kWav},
    {"junrar_BoatModernEnglish-audio-text-unpack20.rar", "LICENSE.txt", 107, 0x8eaf20c4, nullptr, nullptr},
    {"junrar_BoatModernEnglish-regular-unpack20.rar", "BoatModernEnglish.wav", 56464, 0x82d2ed89, nullptr, kWav},
    {"junrar_BoatModernEnglish-regular-unpack20.rar", "LICENSE.txt", 107, 0x8eaf20c4, nullptr, nullptr},
    {"junrar_rar20-password-compressed.rar", "SECRET.TXT", 87, 0x967e05a2, "password", nullptr},
    {"junrar_rar20-password-stored.rar", "SECRET.TXT", 87, 0x967e05a2, "password", nullptr},
    {"rarfile_rar202-comment-psw.rar", "FILE1.TXT", 7, 0x7a197dba, "password", nullptr},
    {"rarfile_rar202-comment-psw.rar", "FILE2.TXT", 7, 0x785fc3e3, "password", nullptr},
    {"rarfile_rar202-comment-nopsw.rar", "FILE1.TXT", 7, 0x7a197dba, nullptr, nullptr},
    {"rarfile_rar202-comment-nopsw.rar", "FILE2.TXT", 7, 0x785fc3e3, nullptr, nullptr},
    {"rarfile_rar2-unix-owner.rar", "file.txt", 4, 0x7e3265a8, nullptr, nullptr},
    {"sharpcompress_Rar2.rar", "exe", 0, 0, nullptr, nullptr},
    {"sharpcompress_Rar2.rar", "jpg", 0, 0, nullptr, nullptr},
    {"sharpcompress_Rar2.rar", "exe\\test.exe", 45056, 0xcfb109c8, nullptr, nullptr},
    {"sharpcompress_Rar2.rar", "jpg/test.jpg", 40372, 0x088814e3, nullptr, nullptr},
    {"sharpcompress_Rar.none.rar", "exe\\test.exe", 45056, 0xcfb109c8, nullptr, nullptr},
    {"sharpcompress_Rar.none.rar", "JPG\\TEST.JPG", 40372, 0x088814e3, nullptr, nullptr},
    {"sharpcompress_Rar.none.rar", "Empty", 0, 0, nullptr, nullptr},
};

// A fixture that is not there fails the test that reads it, naming the file, instead of handing
// the test empty data to index into.
TEST(RealArchives, AMissingFixtureFailsWithItsPath) {
  // The path is kept in a variable because the message of the exception is searched for exactly
  // this text below.
  const std::string path = RarPath("no-such-archive.rar");
  try {
    ReadFixture(path);
    // The only other check sits in the catch block, so without this line a ReadFixture that
    // returned normally would let the test pass.
    ADD_FAILURE() << "read a fixture that does not exist";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}

TEST(RealArchives, EveryListedEntryExtractsWithItsSizeCrcAndContent) {
  for (const RealEntry& row : kRealEntries) {
    SCOPED_TRACE(std::string(row.archive) + " " + row.name);
    // Each row gets a new stream over a newly read archive, so a later entry of a solid archive,
    // such as SOLID2.TXT, must come out right without an earlier call on the same stream.
    Extracted got = Extract(ReadFixture(RarPath(row.archive)), row.name, row.password);
    ASSERT_EQ(got.result, 1);
    ASSERT_FALSE(got.nullData);  // folders too: the caller frees a real pointer
    EXPECT_EQ(got.data.size(), row.size);
    EXPECT_EQ(Crc32(got.data), row.crc);
    // Comparing the bytes after the CRC shows where the data differs, which a wrong checksum alone
    // cannot.
    if (row.content != nullptr) {
      EXPECT_EQ(got.data, ReadFixture(RarPath(row.content)));
    }
  }
}

// The archives named in kRealEntries, each once. A row that brings in a new archive needs a line
// here too, or that archive's other entries go unchecked.
const char* const kAllArchives[] = {
    "zxtune_test_v2.rar", "zxtune_test_v2solid5.rar", "rar-research_rar250_SOLID.RAR",
    "rar-research_rar250_AUDIO.RAR", "rar-research_rar250_AUTOREJ.RAR", "rar-research_rar250_BIGLZ.RAR",
    "rar-research_rar250_protect_head_rr1.rar", "junrar_BoatModernEnglish-audio-text-unpack20.rar",
    "junrar_BoatModernEnglish-regular-unpack20.rar", "junrar_rar20-password-compressed.rar",
    "junrar_rar20-password-stored.rar", "rarfile_rar202-comment-psw.rar", "rarfile_rar202-comment-nopsw.rar",
    "rarfile_rar2-unix-owner.rar", "sharpcompress_Rar2.rar", "sharpcompress_Rar.none.rar"};

// Includes the entry whose header carries a Unicode name behind the plain one.
TEST(RealArchives, EveryEntryOfTheListExtractsToItsRecordedCrc) {
  for (const char* file : kAllArchives) {
    std::vector<uint8_t> archive = ReadFixture(RarPath(file));
    std::vector<std::string> names;
    // The names come back in a vector parallel to the entries, since List frees the list they
    // belonged to and sets the name pointers of its copies to null.
    std::vector<ArchiveFileInfo> entries = List(archive, &names);
    // An empty list would skip the loop below and pass without extracting anything.
    ASSERT_FALSE(entries.empty()) << file;
    for (size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(std::string(file) + " " + names[i]);
      // One password is handed to every entry: the encrypted archives of the list use it, and the
      // entries of the others must extract despite it.
      Extracted got = Extract(archive, names[i].c_str(), "password");
      ASSERT_EQ(got.result, 1);
      // Size and CRC are expected as the archive's own header states them, so entries without a
      // row in kRealEntries are covered as well.
      EXPECT_EQ(got.data.size(), entries[i].unpSize);
      EXPECT_EQ(Crc32(got.data), entries[i].fileCRC);
    }
  }
}

TEST(RealArchives, ListFilesGivesEntriesInArchiveOrderWithTheirHeaderFields) {
  std::vector<std::string> names;
  int count = 0;
  std::vector<ArchiveFileInfo> entries = List(ReadFixture(RarPath("zxtune_test_v2.rar")), &names, &count);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(names, (std::vector<std::string>{"p0.bin", "p1.bin", "p2.bin", "p3.bin", "p4.bin", "p5.bin", "pMM.bin"}));
  for (size_t i = 0; i < entries.size(); ++i) {
    // The first six entries use the methods 0x30 to 0x35 in order, so p4.bin (i = 4) must show
    // 0x34; the seventh, pMM.bin, goes back to 0x33.
    EXPECT_EQ(entries[i].method, i < 6 ? 0x30 + i : 0x33u) << names[i];
    EXPECT_EQ(entries[i].unpSize, 16384u);
    EXPECT_EQ(entries[i].fileCRC, 0x10751abau);
    EXPECT_EQ(entries[i].unpVer, 20);
    // The recorded length counts the characters of the name without the closing NUL.
    EXPECT_EQ(entries[i].nameSize, names[i].size());
  }
  // Method 0x30 stores the data as it is, so for p0.bin the packed size equals the unpacked one.
  EXPECT_EQ(entries[0].packSize, 16384u);

  // Walks stop at a 0x77 block: rarfile_rar2-unix-owner.rar has one behind its only file.
  names.clear();
  // List only appends to the names it is given, which is why the seven from the first archive are
  // cleared beforehand.
  List(ReadFixture(RarPath("rarfile_rar2-unix-owner.rar")), &names, &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(names, std::vector<std::string>{"file.txt"});
}

// Covers a compressed and a stored entry, with no password, an empty one, one that differs in case
// only, and the right one. Extract turns a failure that leaves a pointer or a size behind into -2,
// so each expected 0 also shows that both outputs were cleared.
TEST(RealArchives, EncryptedEntriesNeedTheRightPassword) {
  for (const char* file : {"junrar_rar20-password-compressed.rar", "junrar_rar20-password-stored.rar"}) {
    SCOPED_TRACE(file);
    std::vector<uint8_t> archive = ReadFixture(RarPath(file));
    EXPECT_EQ(Extract(archive, "SECRET.TXT").result, 0);
    EXPECT_EQ(Extract(archive, "SECRET.TXT", "").result, 0);
    EXPECT_EQ(Extract(archive, "SECRET.TXT", "Password").result, 0);
    EXPECT_EQ(Extract(archive, "SECRET.TXT", "password").result, 1);
    // The password is wiped after each call: it does not carry over to the next one.
    EXPECT_EQ(Extract(archive, "SECRET.TXT").result, 0);
  }
}

// Extraction after extraction through one stream: the stream's index serves them all, an
// entry of a solid archive asked for after the one before it goes on from that one's state,
// and any other order starts from the first entry again.
TEST(RealArchives, OneStreamServesManyExtractionsInAnyOrder) {
  struct Wanted {
    const char* name;
    uint32_t crc;
  };
  const std::vector<uint8_t> solid = ReadFixture(RarPath("rar-research_rar250_SOLID.RAR"));
  const std::vector<uint8_t> other = ReadFixture(RarPath("zxtune_test_v2solid5.rar"));
  const Wanted first = {"SOLID1.TXT", 0x97668cf2}, second = {"SOLID2.TXT", 0x28833332};
  // SOLID2.TXT builds on the data of SOLID1.TXT, so asking for it first means the earlier entry
  // has to be decoded on the way. The longer orders add repeats of either entry and a step back
  // from the second to the first.
  const std::vector<std::vector<Wanted>> orders = {
      {first, second}, {second, first}, {second, second, first, second}, {first, first, second, second}};
  for (const std::vector<Wanted>& order : orders) {
    // Both streams are created once per order, outside the call loop, so that whatever they hold
    // after one call is carried into the next.
    MemoryStream stream{solid.data(), uint32_t(solid.size()), 0};
    MemoryStream elsewhere{other.data(), uint32_t(other.size()), 0};
    for (size_t i = 0; i < order.size(); ++i) {
      SCOPED_TRACE(std::string(order[i].name) + " as call " + std::to_string(i));
      uint8_t* data = nullptr;
      uint32_t size = 0;
      // Called directly and not through Extract, which would make a new stream for each call and
      // hide any state left in this one. The caller owns the returned buffer, hence the free after
      // the check.
      ASSERT_EQ(ArchiveExtractFile(&data, &size, order[i].name, &stream, nullptr), 1);
      EXPECT_EQ(Crc32(data, size), order[i].crc);
      std::free(data);
      // Another archive in between leaves the decoder in another state.
      ASSERT_EQ(ArchiveExtractFile(&data, &size, "p5.bin", &elsewhere, nullptr), 1);
      std::free(data);
    }
  }
}

// An index belongs to the bytes it was built from. The test points a stream at other data, then
// shortens it, and expects a new walk each time, while a copy that still refers to the old bytes
// keeps working.
TEST(ArchiveIndex, AStreamOverOtherBytesIsWalkedAfresh) {
  // Both images hold an entry called "one" with different content, and in the second it comes
  // after "two", so its data also lies at another offset.
  const std::vector<uint8_t> a = ArchiveBuilder().Add(StoredEntry("one", Text("first"))).Bytes();
  const std::vector<uint8_t> b = ArchiveBuilder()
                                     .Add(StoredEntry("two", Text("second")))
                                     .Add(StoredEntry("one", Text("again")))
                                     .Bytes();
  MemoryStream stream{a.data(), uint32_t(a.size()), 0};
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(ArchiveExtractFile(&data, &size, "one", &stream, nullptr), 1);
  std::free(data);
  MemoryStream copy = stream;  // shares the index
  // The copy still covers the first image, which has no entry called "two".
  EXPECT_EQ(ArchiveExtractFile(&data, &size, "two", &copy, nullptr), 0);
  // Only the data pointer and the size are replaced; the index is left as it was, so the next call
  // has to notice the change by itself.
  stream.data = b.data();
  stream.size = uint32_t(b.size());
  ASSERT_EQ(ArchiveExtractFile(&data, &size, "one", &stream, nullptr), 1);
  // The text "again" exists only in the second image, which proves that the lookup did not go by
  // the index of the first.
  EXPECT_EQ(std::vector<uint8_t>(data, data + size), Text("again"));
  std::free(data);
  ArchiveFileInfo* list = nullptr;
  // Two entries are expected, against one in the first image, so listing has to follow the new
  // bytes just as extraction does.
  EXPECT_EQ(ArchiveListFiles(&stream, &list), 2);
  ArchiveFreeFileList(list);
  // The marker takes 7 bytes and the main header 13, so 20 bytes end right where the first file
  // header would begin.
  stream.size = 20;  // the same bytes cut: the marker and the main header only
  EXPECT_EQ(ArchiveExtractFile(&data, &size, "two", &stream, nullptr), 0);
  // The copy has its own pointer and size, so it must still find "one" in the first image after
  // the original stream was changed twice.
  EXPECT_EQ(ArchiveExtractFile(&data, &size, "one", &copy, nullptr), 1);
  std::free(data);
}

// Sizes around the eight- and 64-byte steps, from every alignment, and split updates.
TEST(Crc32, MatchesTheBitwiseDefinition) {
  // The slow reference works through one bit at a time, lowest bit first, with the reversed
  // polynomial. The register starts with all bits set and is inverted at the end.
  auto bitwise = [](const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
      crc ^= p[i];
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
  };
  // This is the published check value of CRC-32, so the function is also held against something
  // other than the reference above.
  EXPECT_EQ(Crc32(Text("123456789")), 0xCBF43926u);
  // The 16 spare bytes leave room for the largest case: offset 15 plus 4096 bytes ends at 4111,
  // inside the 4112 of the buffer.
  std::vector<uint8_t> bytes(4096 + 16);
  uint32_t seed = 99;
  // The top byte of the generator's state is used because its low bits repeat after short periods.
  for (uint8_t& b : bytes) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t size : {0, 1, 7, 8, 15, 16, 63, 64, 65, 79, 80, 127, 128, 129, 200, 1000, 4096}) {
      ASSERT_EQ(Crc32(bytes.data() + offset, size), bitwise(bytes.data() + offset, size)) << offset << " " << size;
    }
  }
  // Crc32Update takes and returns the register before the final inversion. The caller therefore
  // supplies the starting value, passes the result on unchanged between pieces, and inverts once
  // after the last.
  uint32_t split = Crc32Update(0xFFFFFFFFu, bytes.data(), 100);
  split = ~Crc32Update(split, bytes.data() + 100, 3000);
  EXPECT_EQ(split, bitwise(bytes.data(), 3100));
}

// --- Hand-made archives. ---

TEST(ArchiveWalk, NamesMatchWithoutRegardToCaseOrSeparator) {
  // The entries differ in case as well as in folder, so a match has to fold both the stored name
  // and the wanted one.
  std::vector<uint8_t> archive = ArchiveBuilder()
                                     .Add(StoredEntry("Data\\Land.eld", Text("land")))
                                     .Add(StoredEntry("texture\\Grass5.tga", Text("grass")))
                                     .Bytes();
  struct Case {
    const char* wanted;
    const char* content;  // null: not found
  } cases[] = {
      {"Data\\Land.eld", "land"},       {"Data/Land.eld", "land"},           {"DATA\\LAND.ELD", "land"},
      {"data\\land.eld", "land"},       {"Data_Land.eld", "land"},           {"Texture\\grass5.tga", "grass"},
      {"TEXTURE/GRASS5.TGA", "grass"},  {"Data\\Land.el", nullptr},          {"Data\\Land.eld2", nullptr},
      {"", nullptr},                    {"Land.eld", nullptr},               {"Data\\\\Land.eld", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    // Neither entry is encrypted, so the password given here must make no difference.
    Extracted got = Extract(archive, c.wanted, "ignored");
    if (c.content == nullptr) {
      EXPECT_EQ(got.result, 0);
      EXPECT_TRUE(got.nullData);
    } else {
      ASSERT_EQ(got.result, 1);
      EXPECT_EQ(got.data, Text(c.content));
    }
  }
}

TEST(ArchiveWalk, FolderAndEmptyEntriesExtractToAnEmptyBuffer) {
  FileEntry folder = StoredEntry("Digits", {});
  // The bits 0xE0 in the flags mark a folder in the RAR header, and attribute 0x10 is the DOS
  // directory bit.
  folder.flags = 0x80E0;
  folder.attributes = 0x10;
  // Copied after flags and attributes are set, so this folder differs only in its name and in a
  // method that claims compression although there is no packed data.
  FileEntry compressedFolder = folder;
  compressedFolder.name = "Models";
  compressedFolder.method = 0x33;
  std::vector<uint8_t> archive = ArchiveBuilder().Add(folder).Add(compressedFolder).Bytes();
  for (const char* name : {"Digits", "models"}) {
    Extracted got = Extract(archive, name);
    EXPECT_EQ(got.result, 1) << name;
    // An empty entry is a success with a real pointer and size 0, which is how a caller tells it
    // from a failure.
    EXPECT_FALSE(got.nullData) << name;
    EXPECT_TRUE(got.data.empty()) << name;
  }
}

TEST(ArchiveWalk, OtherBlocksAreSkippedAndA0x77BlockEndsTheWalk) {
  // Flag 0x8000 says that a data size follows the 7 common header bytes. Here the header is 12
  // bytes long and 5 bytes of data follow, so the walk must step over 17 bytes to reach a.txt.
  std::vector<uint8_t> withData = {0, 0, 0x7A, 0x00, 0x80, 12, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5, 6};
  // Without that flag a block ends with its header, here after 7 bytes.
  std::vector<uint8_t> plain = {0, 0, 0x7B, 0x00, 0x40, 7, 0};
  std::vector<uint8_t> stop = {0, 0, 0x77, 0x00, 0x00, 7, 0};
  std::vector<uint8_t> archive = ArchiveBuilder()
                                     .Raw(withData)
                                     .Add(StoredEntry("a.txt", Text("first")))
                                     .Raw(plain)
                                     .Add(StoredEntry("b.txt", Text("second")))
                                     .Raw(stop)
                                     .Add(StoredEntry("c.txt", Text("hidden")))
                                     .Raw(std::vector<uint8_t>(40, 0))
                                     .Bytes();
  EXPECT_EQ(Extract(archive, "a.txt").data, Text("first"));
  EXPECT_EQ(Extract(archive, "b.txt").data, Text("second"));
  EXPECT_EQ(Extract(archive, "c.txt").result, 0);
  int count = 0;
  List(archive, nullptr, &count);
  // Listing stops at the same block as extraction, so c.txt is not counted.
  EXPECT_EQ(count, 2);
  // A closing 7-byte block at the very end is too short for a header image: the walk ends.
  std::vector<uint8_t> closed = ArchiveBuilder().Add(StoredEntry("a.txt", Text("x"))).Raw(plain).Bytes();
  EXPECT_EQ(Extract(closed, "a.txt").data, Text("x"));
  EXPECT_EQ(Extract(closed, "missing").result, 0);
}

TEST(ArchiveWalk, FileCommentsInsideTheHeaderAreSkipped) {
  FileEntry e = StoredEntry("note.txt", Text("body"));
  // The comment lies between the name and the packed data, so data taken from right behind the
  // name would begin with the comment.
  e.comment = Text("a file comment");
  std::vector<uint8_t> archive = ArchiveBuilder().Add(e).Add(StoredEntry("next.txt", Text("after"))).Bytes();
  EXPECT_EQ(Extract(archive, "note.txt").data, Text("body"));
  EXPECT_EQ(Extract(archive, "next.txt").data, Text("after"));
}

// Each bad entry fails by itself and leaves null data, yet its header is sound enough to be
// stepped over, so the last entry is still reached.
TEST(ArchiveWalk, BadEntriesFail) {
  FileEntry shortStored = StoredEntry("short", Text("0123456789"));
  shortStored.packed.resize(4);  // packed size below the unpacked size
  FileEntry badCrc = StoredEntry("twice", Text("one"));
  // Flipping one bit makes the CRC wrong for the right data. The later entry with the same name is
  // sound, but the first match decides the result.
  badCrc.fileCRC ^= 1;
  FileEntry tooNew = StoredEntry("new", Text("v"));
  tooNew.unpVer = 29;
  FileEntry tooOld = StoredEntry("old", Text("v"));
  tooOld.unpVer = 12;
  FileEntry huge;  // claims 4 GiB from two packed bytes
  huge.name = "huge";
  huge.method = 0x33;
  huge.packed = {0, 0};
  huge.unpSize = 0xFFFFFFFF;
  std::vector<uint8_t> archive = ArchiveBuilder()
                                     .Add(shortStored)
                                     .Add(badCrc)
                                     .Add(StoredEntry("twice", Text("two")))  // never tried
                                     .Add(tooNew)
                                     .Add(tooOld)
                                     .Add(huge)
                                     .Add(StoredEntry("good", Text("fine")))
                                     .Bytes();
  for (const char* name : {"short", "twice", "new", "old", "huge"}) {
    Extracted got = Extract(archive, name);
    EXPECT_EQ(got.result, 0) << name;
    EXPECT_TRUE(got.nullData) << name;
  }
  EXPECT_EQ(Extract(archive, "good").data, Text("fine"));
  EXPECT_EQ(Extract(archive, "good").data, Text("fine"));  // the stream serves call after call
}

TEST(ArchiveWalk, MalformedStreamsFail) {
  std::vector<uint8_t> good = ArchiveBuilder().Add(StoredEntry("a", Text("x"))).Bytes();
  EXPECT_EQ(Extract({}, "a").result, 0);
  // Six bytes are one short of the marker, and the 19 of the next line are one short of marker
  // plus main header.
  EXPECT_EQ(Extract(std::vector<uint8_t>(good.begin(), good.begin() + 6), "a").result, 0);
  EXPECT_EQ(Extract(std::vector<uint8_t>(good.begin(), good.begin() + 19), "a").result, 0);  // main header cut

  std::vector<uint8_t> shortMain = good;
  // Byte 12 is the low byte of the main header's size: 7 for the marker plus offset 5 within the
  // header.
  shortMain[12] = 12;  // main header size below 13
  EXPECT_EQ(Extract(shortMain, "a").result, 0);
  std::vector<uint8_t> tinyBlock = good;
  tinyBlock[20 + 5] = 6;  // file header size below 7
  EXPECT_EQ(Extract(tinyBlock, "a").result, 0);
  std::vector<uint8_t> nameOutside = good;
  // The fixed fields of a file header take 32 bytes and the name starts behind them, so a size of
  // 32 leaves no room for even one letter.
  nameOutside[20 + 5] = 32;  // header ends before the name
  EXPECT_EQ(Extract(nameOutside, "a").result, 0);
  std::vector<uint8_t> pair = ArchiveBuilder().Add(StoredEntry("a", Text("x"))).Add(StoredEntry("b", Text("y"))).Bytes();
  // Offset 10 is the highest byte of the packed size, which therefore grows to about 2 GB. The
  // second entry would lie behind that data and cannot be reached.
  pair[20 + 10] = 0x7F;  // the first entry's packed size reaches far beyond the stream
  EXPECT_EQ(Extract(pair, "b").result, 0);

  int count = 0;
  EXPECT_TRUE(List({}, nullptr, &count).empty());
  EXPECT_EQ(count, 0);

  std::string tooLong(300, 'a');
  std::vector<uint8_t> longName = ArchiveBuilder().Add(StoredEntry(tooLong, Text("long"))).Bytes();
  EXPECT_EQ(Extract(longName, tooLong.c_str()).result, 0);
  // The stored name keeps its first 259 characters, so the full 300 no longer match it while the
  // shortened name does.
  EXPECT_EQ(Extract(longName, tooLong.substr(0, 259).c_str()).data, Text("long"));  // names are cut at 259
}

TEST(ArchiveWalk, AMissingResourceGivesAnEmptyStreamThatExtractsNothing) {
  // The fields start with made-up values so that the checks below can tell a cleared stream from
  // an untouched one.
  MemoryStream stream{reinterpret_cast<const uint8_t*>(1), 99, 5};
  LoadMediaArchive(&stream, 452);  // this test program embeds no resources
  EXPECT_EQ(stream.data, nullptr);
  EXPECT_EQ(stream.size, 0u);
  EXPECT_EQ(stream.position, 0u);
  uint8_t* data = nullptr;
  uint32_t size = 7;
  EXPECT_EQ(ArchiveExtractFile(&data, &size, "Digits\\digit_0.JPG", &stream, "x"), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
}

TEST(ArchiveWalk, OtherMarkersAreWalkedFromTheirEighthByte) {
  std::vector<uint8_t> archive = ArchiveBuilder().Add(StoredEntry("a", Text("x"))).Bytes();
  // Dropping 13 of the 20 leading bytes leaves 7 in front of the file header. They are overwritten
  // with another marker, and the walk must then find a file header directly at byte 7.
  std::vector<uint8_t> other(archive.begin() + 13, archive.end());  // 7 marker-sized bytes, no main header
  std::memcpy(other.data(), "RE~^abc", 7);
  EXPECT_EQ(Extract(other, "a").data, Text("x"));
}

}  // namespace
}  // namespace archive_test
