// `mediatool test` finds what the saver's reader does not look for: header CRCs that do not
// match and archives that end inside a block. The read commands map the archive, so a large
// file that is no archive is turned away without being read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include "LittleEndian.h"
#include "TestSupport.h"

namespace packtest {
namespace {

struct Block {
  uint32_t offset, headSize, dataSize;
};

// The blocks after the marker and the main header of an archive we packed.
std::vector<Block> BlocksOf(const std::vector<uint8_t>& rar) {
  std::vector<Block> blocks;
  for (size_t pos = 20; pos + 7 <= rar.size();) {
    const uint8_t* h = rar.data() + pos;
    Block b{uint32_t(pos), tools::Get16(h + 5), (tools::Get16(h + 3) & 0x8000) ? tools::Get32(h + 7) : 0};
    blocks.push_back(b);
    pos += b.headSize + b.dataSize;
  }
  return blocks;
}

TEST(MediatoolTestCommand, ReportsDamagedHeadersAndWhereAnArchiveEndsEarly) {
  TempDir dir;
  MakeDirs(dir / "in");
  WriteText(dir / "in/a.txt", "first\n");
  WriteFile(dir / "in/b.txt", TextLike(9000, 3));
  WriteText(dir / "in/c.txt", "third\n");
  ASSERT_EQ(RunProgram({Mediatool(), "pack", dir / "x.rar", "-C", dir / "in", "a.txt", "b.txt", "c.txt"}).exitCode, 0);
  const std::vector<uint8_t> intact = ReadFile(dir / "x.rar");
  const std::vector<Block> blocks = BlocksOf(intact);
  ASSERT_EQ(blocks.size(), 4u);  // three files and the end of the archive
  const Block b = blocks[1], c = blocks[2];
  auto cut = [&](size_t size) { return std::vector<uint8_t>(intact.begin(), intact.begin() + long(size)); };
  auto changed = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = intact;
    bytes[at] = value;
    return bytes;
  };
  const std::string at = " at byte ";
  struct Case {
    const char* what;
    std::vector<uint8_t> archive;
    int exitCode;
    std::string out;
    std::string err;  // a part of the error, or empty for none
  } cases[] = {
      {"intact", intact, 0, "ok a.txt\nok b.txt\nok c.txt\n", ""},
      {"a name changed, its header CRC not", changed(b.offset + 32, 'B'), 1,
       "ok a.txt\nbad B.txt (damaged header" + at + std::to_string(b.offset) + ")\nok c.txt\n", ""},
      {"an entry's data size changed", changed(b.offset + 7, uint8_t(intact[b.offset + 7] + 1)), 1,
       "ok a.txt\nbad b.txt (damaged header" + at + std::to_string(b.offset) + ")\n", "ends early"},
      {"the main header damaged", changed(10, intact[10] ^ 1), 1, "ok a.txt\nok b.txt\nok c.txt\n",
       "main header is damaged"},
      {"a header shorter than its name", changed(b.offset + 5, 33), 1, "ok a.txt\n",
       "header" + at + std::to_string(b.offset) + " is damaged"},
      {"cut inside a later header", cut(c.offset + 20), 1, "ok a.txt\nok b.txt\n",
       "cut" + at + std::to_string(c.offset + 20) + ", inside the header" + at + std::to_string(c.offset)},
      {"cut inside a later entry's data", cut(c.offset + c.headSize + 2), 1, "ok a.txt\nok b.txt\nbad c.txt\n",
       "inside the data of 'c.txt' (header" + at + std::to_string(c.offset) + ")"},
      {"cut between two blocks: an archive need not close", cut(c.offset), 0, "ok a.txt\nok b.txt\n", ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    WriteFile(dir / "t.rar", row.archive);
    RunResult run = RunProgram({Mediatool(), "test", dir / "t.rar"});
    EXPECT_EQ(run.exitCode, row.exitCode);
    EXPECT_EQ(run.out, row.out);
    if (row.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
    }
  }
}

// 2 GB of which only the first bytes are written (a sparse file): every read command says it
// is no archive, and none holds the file in memory.
TEST(MediatoolReadCommands, ALargeFileThatIsNoArchiveIsNotReadWhole) {
  TempDir dir;
  const std::string path = dir / "big.bin";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::vector<uint8_t> start = RandomBytes(4096, 5);
  ASSERT_EQ(write(fd, start.data(), start.size()), ssize_t(start.size()));
  ASSERT_EQ(ftruncate(fd, off_t(2) << 30), 0);
  close(fd);
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
           {Mediatool(), "list", path}, {Mediatool(), "test", path}, {Mediatool(), "extract", path, "a"}}) {
    SCOPED_TRACE(command[1]);
    RunResult run = RunProgram(command);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err, "");
    EXPECT_LT(run.maxResidentKb, 64 * 1024);
  }
}

}  // namespace
}  // namespace packtest
