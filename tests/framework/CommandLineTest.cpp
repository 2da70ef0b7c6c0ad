// The command line turns into a run mode and a parent window handle.
#include <gtest/gtest.h>

#include "TestApp.h"

namespace {

using fenmarrow_test::TestApp;

struct CommandLineCase {
  const char* commandLine;
  int mode;
  uintptr_t parent;  // 0: null
};

const CommandLineCase kCases[] = {
    {"", kModeConfig, 0},
    {"fenmarrow.scr", kModeConfig, 0},
    {"fenmarrow.scr ", kModeConfig, 0},
    {"fenmarrow.scr /c", kModeConfig, 0},
    {"fenmarrow.scr /c:1234", kModeConfig, 1234},
    {"fenmarrow.scr /p 5678", kModePreview, 5678},
    {"fenmarrow.scr -P5678", kModePreview, 5678},
    {"fenmarrow.scr /p abc", kModePreview, 0},
    {"fenmarrow.scr /a", kModePassword, 0},
    {"fenmarrow.scr /A 42", kModePassword, 42},
    {"fenmarrow.scr /S", kModeSaver, 0},
    {"fenmarrow.scr -s", kModeSaver, 0},
    {"fenmarrow.scr /x", kModeSaver, 0},
    {"fenmarrow.scr /", kModeSaver, 0},
    {"fenmarrow.scr /t", kModeTest, 0},
    {"fenmarrow.scr -T", kModeTest, 0},
    // The switch may stand anywhere after the program name.
    {"fenmarrow.scr something /p 9", kModePreview, 9},
    // A quoted program name is skipped whole, dashes and blanks included.
    {"\"/opt/fen-marrow saver/fenmarrow.scr\" /p 12", kModePreview, 12},
    {"\"/opt/fen-marrow/fenmarrow.scr\"", kModeConfig, 0},
    {"\"/opt/unterminated-quote", kModeConfig, 0},
    // An unquoted name ends at its first blank: the dash of "-m" is taken for a switch.
    {"/opt/my saver/fen-m.scr /p 7", kModeSaver, 0},
    // Handles are 32-bit numbers; longer digit runs are no handle at all.
    {"fenmarrow.scr /p 4294967295", kModePreview, 0xFFFFFFFFu},
    {"fenmarrow.scr /p 4294967296", kModePreview, 0},
    {"fenmarrow.scr /p 999999999999999999999999999999", kModePreview, 0},
};

TEST(CommandLine, ModesAndParentHandles) {
  fenmarrow_test::UsePrivateEnvironment("cmdline");
  TestApp app;
  for (const CommandLineCase& c : kCases) {
    SCOPED_TRACE(c.commandLine);
    app.parentWindow = reinterpret_cast<HWND>(uintptr_t{77});  // must be reset by every parse
    EXPECT_EQ(app.ParseCommandLine(c.commandLine), c.mode);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(app.parentWindow), c.parent);
  }
}

TEST(CommandLine, NullTextIsTheConfigurationDialog) {
  fenmarrow_test::UsePrivateEnvironment("cmdline");
  TestApp app;
  EXPECT_EQ(app.ParseCommandLine(nullptr), kModeConfig);
  EXPECT_EQ(app.parentWindow, nullptr);
}

}  // namespace
