// Kernel services: the command line, the C runtime's generator and clock, the version,
// modules, temporary files and ShellExecuteA.
#include <windows.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Headless.h"

namespace fs = std::filesystem;

namespace {

TEST(CommandLineTest, WithoutArgumentsFromMainTheProcessOwnAreUsed) {
  // Declared first, so it runs before any SetCommandLine of this program.
  std::string line = GetCommandLineA();
  // Ties the test to the name of its executable: renaming the program means changing this string.
  EXPECT_NE(line.find("win32_kernel_tests"), std::string::npos) << line;
}

// An argument is quoted when it is empty or holds a space or tab, and a quote inside it gets a
// backslash. Backslashes are doubled just where a quote follows: in the case with two of them, the
// one before the space stays single and the last, next to the closing quote, becomes two.
TEST(CommandLineTest, RebuiltWithWindowsQuoting) {
  const struct {
    std::vector<const char*> args;
    const char* line;
  } kCases[] = {
      {{"saver"}, "saver"},
      {{"saver", "/s"}, "saver /s"},
      {{"/opt/my saver/fenmarrow", "/p", "1234"}, "\"/opt/my saver/fenmarrow\" /p 1234"},
      {{"saver", "a b", ""}, "saver \"a b\" \"\""},
      {{"saver", "say \"hi\""}, "saver \"say \\\"hi\\\"\""},
      {{"saver", "dir with\\ slash\\"}, "saver \"dir with\\ slash\\\\\""},
      {{"saver", "tab\there"}, "saver \"tab\there\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    // As in main, a null pointer follows the last argument and is not counted.
    argv.push_back(nullptr);
    platform::SetCommandLine(static_cast<int>(c.args.size()), argv.data());
    EXPECT_STREQ(GetCommandLineA(), c.line);
  }
}

TEST(CrtTest, RandIsTheMicrosoftGenerator) {
  EXPECT_EQ(RAND_MAX, 32767);
  srand(1);
  // The sequence the Microsoft C runtime gives for seed 1. Its first value is (1 * 214013 +
  // 2531011) >> 16 = 41.
  const int kFirst[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int expected : kFirst) EXPECT_EQ(rand(), expected);
  srand(12345);
  int a = rand();
  srand(12345);
  EXPECT_EQ(rand(), a);
  for (int i = 0; i < 1000; ++i) {
    int r = rand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

TEST(CrtTest, StrtimeAndTimeFollowTheFixedClock) {
  setenv("FENMARROW_CLOCK", "07:05:09", 1);
  char buffer[9];
  // Filling the buffer first makes a missing terminator visible; eight characters and the null
  // take up all nine bytes.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(_strtime(buffer), buffer);
  EXPECT_STREQ(buffer, "07:05:09");
  // The seed the scene takes from time(NULL) is then the same on every run.
  time_t stored = 0;
  // The fixed clock counts seconds from midnight, so 07:05:09 is 25509.
  EXPECT_EQ(time(nullptr), 7 * 3600 + 5 * 60 + 9);
  EXPECT_EQ(time(&stored), 7 * 3600 + 5 * 60 + 9);
  EXPECT_EQ(stored, 7 * 3600 + 5 * 60 + 9);
  unsetenv("FENMARROW_CLOCK");
}

TEST(VersionTest, ReportsNtUnlessAskedForWindows9x) {
  OSVERSIONINFOA info{};
  // A size that matches no version structure must make the call fail, so callers have to set the
  // field first.
  info.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExA(&info));
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  platform::SetWindows9xForTesting(true);
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
  platform::SetWindows9xForTesting(false);
}

TEST(TimeTest, TimeGetTimeFollowsTheMonotonicClock) {
  DWORD before = timeGetTime();
  Sleep(30);
  // Unsigned subtraction gives the right interval even if the millisecond counter wraps between
  // the two readings.
  DWORD elapsed = timeGetTime() - before;
  EXPECT_GE(elapsed, 30u);
  EXPECT_LT(elapsed, 1000u);
}

// Registered below as a module's export; its FALSE shows that the call went through the pointer
// looked up.
BOOL WINAPI StandInVerify(HWND) { return FALSE; }

TEST(ModulesTest, User32IsTheLayersOwnTable) {
  // The name is given here without a suffix and in capitals, and further down as user32.dll; both
  // must lead to the same handle. Each load is matched by a FreeLibrary at the end.
  HMODULE user32 = LoadLibraryA("USER32");
  ASSERT_NE(user32, nullptr);
  for (const char* name : {"EnumDisplayDevicesA", "MonitorFromRect", "GetSystemMetrics", "MonitorFromWindow",
                           "MonitorFromPoint", "EnumDisplayMonitors", "GetMonitorInfoA"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(GetProcAddress(user32, name), nullptr);
  }
  // The cast goes through void (*)() because compilers warn about a direct cast between unlike
  // function types.
  auto metrics = reinterpret_cast<int (*)(int)>(reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetSystemMetrics")));
  EXPECT_EQ(metrics(SM_CMONITORS), GetSystemMetrics(SM_CMONITORS));
  EXPECT_EQ(GetProcAddress(user32, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  HMODULE again = LoadLibraryA("user32.dll");
  EXPECT_EQ(again, user32);
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_TRUE(FreeLibrary(user32));
}

TEST(ModulesTest, WindowsLibrariesAreMissingUnlessAStandInIsRegistered) {
  for (const char* name : {"PASSWORD.CPL", "MPR.DLL", "kernel32", "/nonexistent/lib.so"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadLibraryA(name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  }
  const platform::ModuleExport kExports[] = {
      {"VerifyScreenSavePwd", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&StandInVerify))}};
  platform::RegisterModuleForTesting("PASSWORD.CPL", kExports, 1);
  // Found although it was registered in capitals: the lookup ignores case.
  HMODULE module = LoadLibraryA("password.cpl");
  ASSERT_NE(module, nullptr);
  auto verify = reinterpret_cast<BOOL(WINAPI*)(HWND)>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "VerifyScreenSavePwd")));
  ASSERT_NE(verify, nullptr);
  EXPECT_FALSE(verify(nullptr));
  EXPECT_TRUE(FreeLibrary(module));
  // The one load has already been released, so a second release must fail.
  EXPECT_FALSE(FreeLibrary(module));
  // Registering the name with no exports takes the module away again, and loading it fails as at
  // the start.
  platform::RegisterModuleForTesting("PASSWORD.CPL", nullptr, 0);
  EXPECT_EQ(LoadLibraryA("PASSWORD.CPL"), nullptr);
}

TEST(FilesTest, TemporaryFileWrittenAndLoadedAsALibraryPath) {
  char folder[MAX_PATH];
  DWORD length = GetTempPathA(sizeof folder, folder);
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, sizeof folder);
  // The length leaves out the terminator, so this is the last character of the path; a file name
  // can be appended directly.
  EXPECT_EQ(folder[length - 1], '/');
  char small[2];
  EXPECT_GT(GetTempPathA(sizeof small, small), sizeof small);  // the size it needs

  char first[MAX_PATH], second[MAX_PATH];
  // With 0 as the number the call picks an unused name and creates the file, which is why a second
  // call gives another name and stat finds an empty file.
  UINT a = GetTempFileNameA(folder, "bass", 0, first);
  UINT b = GetTempFileNameA(folder, "bass", 0, second);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_STRNE(first, second);
  std::string name = fs::path(first).filename().string();
  // rfind with position 0 tests for a prefix.
  EXPECT_EQ(name.rfind("bas", 0), 0u);  // the first three characters of the prefix
  EXPECT_NE(name.rfind("bass", 0), 0u);
  struct stat info {};
  ASSERT_EQ(stat(first, &info), 0);
  EXPECT_EQ(info.st_size, 0);
  EXPECT_EQ(info.st_mode & 077, 0u);  // private to the user

  HANDLE file = CreateFileA(first, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const char data[] = "twelve bytes";
  DWORD written = 0;
  // Twelve bytes leave out the terminator of data, so the file holds the bare text.
  EXPECT_TRUE(WriteFile(file, data, 12, &written, nullptr));
  EXPECT_EQ(written, 12u);
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_FALSE(CloseHandle(file));

  file = CreateFileA(first, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char back[32] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(file, back, sizeof back, &read, nullptr));
  EXPECT_EQ(read, 12u);
  EXPECT_EQ(std::string(back, read), "twelve bytes");
  CloseHandle(file);
  // Not a shared object: loading it fails as a broken DLL would, without a crash.
  EXPECT_EQ(LoadLibraryA(first), nullptr);

  EXPECT_TRUE(DeleteFileA(first));
  EXPECT_TRUE(DeleteFileA(second));
  EXPECT_FALSE(DeleteFileA(first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(CreateFileA(first, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Puts a small script in place of the program that opens addresses. The script writes each
// argument it gets on a line of its own, which lets a test see what was passed and whether
// anything was started at all. The process id in the folder name keeps runs side by side apart.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("win32_shell_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    script_ = folder_ / "opener";
    record_ = folder_ / "args";
    std::ofstream out(script_);
    out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record_.string() << "'\n";
    // Closed before the script is used, so that its text is written out and the system does not
    // refuse to run a file still open for writing.
    out.close();
    fs::permissions(script_, fs::perms::owner_all);
    platform::SetUrlOpenerForTesting(script_.c_str());
  }
  void TearDown() override {
    platform::SetUrlOpenerForTesting(nullptr);
    fs::remove_all(folder_);
  }
  std::string Recorded() {
    // The opener runs as a separate process, so this waits up to 200 * 10 ms for its record. The
    // redirection creates the file before the loop has written to it, hence the further short
    // wait.
    for (int i = 0; i < 200 && !fs::exists(record_); ++i) Sleep(10);
    Sleep(20);
    std::ifstream in(record_);
    std::string all, line;
    while (std::getline(in, line)) all += line + "|";
    return all;
  }
  fs::path folder_, script_, record_;
};

TEST_F(ShellTest, OpensOnlyWebAddressesAsOneArgument) {
  const char* kRefused[] = {"file:///etc/passwd", "ftp://example.org/", "javascript:alert(1)", "/usr/bin/xterm",
                            "http://", "https://example.org/ a", "http://example.org/\n-x", "", "-help"};
  for (const char* address : kRefused) {
    SCOPED_TRACE(address);
    // ShellExecuteA reports success with a value above 32; anything up to 32 is an error.
    EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL)), 32);
  }
  EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "print", "http://example.org/", nullptr, nullptr, 1)), 32);
  // Checked after all the refused calls, so one that started the script in spite of its return
  // value can show up here.
  EXPECT_FALSE(fs::exists(record_));

  const char kAddress[] = "https://example.org/a?b=1&c=$(touch${IFS}x);d`id`";
  EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", kAddress, nullptr, nullptr, SW_SHOWNORMAL)), 32);
  // A single bar at the end means one argument, with the characters special to a shell unchanged;
  // an address split in two would show a second bar.
  EXPECT_EQ(Recorded(), std::string(kAddress) + "|");
  EXPECT_FALSE(fs::exists(folder_ / "x"));
}

}  // namespace
