// A few runs of `mediatool list | extract | test` on the shared archives.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "ArchiveTestSupport.h"

namespace archive_test {
namespace {

// Runs the built mediatool through the shell and checks its exit code and standard output. Error
// output is discarded, so only the exit code reports a failed run, with -1 for a run that could
// not be started or did not exit normally.
struct ToolRun {
  int exitCode;
  std::string out;
};

// The arguments are pasted into the command unquoted, so a path containing a space would be split.
ToolRun Mediatool(const std::string& arguments) {
  std::string command = std::string(FENMARROW_BINARY_DIR) + "/bin/mediatool " + arguments + " 2>/dev/null";
  ToolRun run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
  // The output is read to its end first, since a tool still writing to a full pipe would not
  // finish.
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(Mediatool, ListsExtractsAndTests) {
  ToolRun list = Mediatool("list " + RarPath("junrar_BoatModernEnglish-regular-unpack20.rar"));
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_NE(list.out.find("BoatModernEnglish.wav\t0x35\t"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\t56464\t82d2ed89\n"), std::string::npos) << list.out;

  // The name is given in lower case although the archive holds SECRET.TXT.
  ToolRun extract = Mediatool("extract " + RarPath("junrar_rar20-password-stored.rar") + " secret.txt -p password");
  EXPECT_EQ(extract.exitCode, 0);
  EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(extract.out.data()), extract.out.size()), 0x967e05a2u);

  ToolRun test = Mediatool("test " + RarPath("zxtune_test_v2solid5.rar"));
  EXPECT_EQ(test.exitCode, 0);
  EXPECT_EQ(test.out, "ok p5.bin\nok p5_solid.bin\n");
  // Without a password the entry is reported as bad and the exit code becomes 1.
  ToolRun locked = Mediatool("test " + RarPath("junrar_rar20-password-compressed.rar"));
  EXPECT_EQ(locked.exitCode, 1);
  EXPECT_EQ(locked.out, "bad SECRET.TXT\n");
}

TEST(Mediatool, BadArgumentsAndArchivesFailCleanly) {
  const std::string archive = RarPath("zxtune_test_v2.rar");
  for (const std::string& arguments : std::vector<std::string>{"list", "list /nonexistent.rar", "extract " + archive, "extract " + archive + " missing.bin",
        "extract " + archive + " p1.bin -p", "extract " + archive + " p1.bin -x y", "test " + RarPath("README.md"), "list " + RarPath("README.md"),
        "test " + archive + " extra"}) {
    ToolRun run = Mediatool(arguments);
    // Exactly 1 is expected, so a crash, which gives -1, does not pass as a refusal.
    EXPECT_EQ(run.exitCode, 1) << arguments;
  }
}

}  // namespace
}  // namespace archive_test
