// Real archives cut short and with flipped bytes: every extraction gives 0 or an entry whose
// CRC matches, and never reads out of bounds (the sanitizer build checks that).
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"

namespace archive_test {
namespace {

const char* const kDamaged[] = {"zxtune_test_v2.rar",          "zxtune_test_v2solid5.rar",
                                "rar-research_rar250_SOLID.RAR", "rar-research_rar250_AUDIO.RAR",
                                "junrar_rar20-password-compressed.rar", "junrar_rar20-password-stored.rar",
                                "rarfile_rar202-comment-psw.rar", "sharpcompress_Rar2.rar"};

// Each entry of the undamaged archive, by name, with its CRC.
struct Expected {
  std::string name;
  uint32_t crc;
};

std::vector<Expected> EntriesOf(const std::vector<uint8_t>& archive) {
  std::vector<std::string> names;
  std::vector<ArchiveFileInfo> entries = List(archive, &names);
  std::vector<Expected> out;
  for (size_t i = 0; i < entries.size(); ++i) out.push_back({names[i], entries[i].fileCRC});
  return out;
}

void ExpectZeroOrCorrect(const std::vector<uint8_t>& damaged, const std::vector<Expected>& entries,
                         const std::string& what) {
  for (const Expected& e : entries) {
    Extracted got = Extract(damaged, e.name.c_str(), "password");
    ASSERT_TRUE(got.result == 0 || got.result == 1) << what << " " << e.name;  // -2: a failure left data
    if (got.result == 1) {
      ASSERT_EQ(Crc32(got.data), e.crc) << what << " " << e.name;
    }
  }
  int count = 0;
  List(damaged, nullptr, &count);
  ASSERT_LE(size_t(count), damaged.size() / 7) << what;
}

TEST(DamagedArchives, CutArchivesGiveZeroOrACorrectEntry) {
  for (const char* file : kDamaged) {
    std::vector<uint8_t> archive = ReadFixture(RarPath(file));
    std::vector<Expected> entries = EntriesOf(archive);
    size_t step = archive.size() / 48 + 1;
    for (size_t cut = 0; cut < archive.size(); cut += step) {
      std::vector<uint8_t> shortened(archive.begin(), archive.begin() + cut);
      ExpectZeroOrCorrect(shortened, entries, std::string(file) + " cut at " + std::to_string(cut));
    }
  }
}

TEST(DamagedArchives, FlippedBytesGiveZeroOrACorrectEntry) {
  uint32_t seed = 7;
  for (const char* file : kDamaged) {
    std::vector<uint8_t> archive = ReadFixture(RarPath(file));
    std::vector<Expected> entries = EntriesOf(archive);
    for (int round = 0; round < 48; ++round) {
      std::vector<uint8_t> damaged = archive;
      // Header bytes in half the rounds, anywhere in the others.
      for (int flips = 0; flips < 1 + round % 3; ++flips) {
        seed = seed * 1103515245u + 12345u;
        size_t span = round % 2 == 0 && damaged.size() > 96 ? 96 : damaged.size();
        size_t at = (seed >> 8) % span;
        damaged[at] ^= uint8_t(1 + (seed >> 24) % 255);
      }
      ExpectZeroOrCorrect(damaged, entries, std::string(file) + " round " + std::to_string(round));
    }
  }
}

}  // namespace
}  // namespace archive_test
