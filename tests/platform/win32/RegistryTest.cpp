// The registry over its file: round trip, Windows' results, atomic replacement, damage.
#include <windows.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the registry calls against an ordinary text file and checks both what the calls return and
// what ends up on disk. The fixture gives each test a folder of its own and names the registry
// file in FENMARROW_REGISTRY before the test body makes its first call. A test then either writes
// through the calls and looks at the raw text, or plants a file and sees what the calls make of
// it. Some tests fork; the child inherits the variable, so parent and child work on the same file.
const char kKey[] = "Software\\KESTRAVON Studio\\Fenmarrow 3D Screensaver";

class RegistryTest : public ::testing::Test {
 protected:
  // The process id and the test's name together name the folder, which keeps apart programs
  // running at the same time and tests within one program. The registry file is not created here:
  // a test starts with no registry at all.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("win32_registry_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run that had the same process id may have left its folder behind.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    file_ = folder_ / "registry";
    setenv("FENMARROW_REGISTRY", file_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("FENMARROW_REGISTRY");
    fs::remove_all(folder_);
  }
  // Gives an empty string when the file cannot be opened, so a missing file does not throw.
  std::string FileText() const {
    std::ifstream in(file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Returns null if the call fails. The check is an EXPECT because gtest's ASSERT macros return
  // without a value, which does not compile in a function that must return a key.
  static HKEY Create(const char* path = kKey, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
  }
  static void SetDword(HKEY key, const char* name, DWORD value) {
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
  }
  // The stored type is fetched but not passed on. A caller can preset *value to see whether a
  // failed query left it alone, as ResultsAsOnWindows does with 7.
  static LONG GetDword(HKEY key, const char* name, DWORD* value) {
    DWORD size = 4, type = 0;
    return RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  }
  fs::path folder_, file_;
};

TEST_F(RegistryTest, ValuesSurviveReopeningInAnyCase) {
  DWORD disposition = 0;
  HKEY key = Create(kKey, &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  SetDword(key, "ShowFPS", 2);
  SetDword(key, "GmCntrl", 300);
  // The file's own lines are built from newlines, equals signs and brackets, and a percent sign
  // starts an escape, so this text comes back whole only if such characters are escaped. With its
  // terminating zero it is 26 + 1 = 27 bytes.
  const char text[] = "line one\nsays \"100%\" = [x]";
  EXPECT_EQ(RegSetValueExA(key, "Odd=Name[1]", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_SUCCESS);
  // The zero byte would cut short anything handled as a C string, and 0x25 is the percent sign,
  // here as binary data.
  const BYTE blob[] = {0, 1, 0xFF, 0x25};
  EXPECT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  HKEY again = nullptr;
  // The path differs from kKey only in case, and the value name "showfps" below does too: both
  // must be matched without regard to case.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\kestravon studio\\FENMARROW 3D SCREENSAVER", 0, KEY_READ,
                          &again),
            ERROR_SUCCESS);
  DWORD value = 0;
  EXPECT_EQ(GetDword(again, "showfps", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(GetDword(again, "GmCntrl", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 300u);
  char read[64] = {};
  DWORD size = sizeof read, type = 0;
  ASSERT_EQ(RegQueryValueExA(again, "Odd=Name[1]", nullptr, &type, reinterpret_cast<BYTE*>(read), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, sizeof text);
  EXPECT_STREQ(read, text);
  BYTE readBlob[8];
  size = sizeof readBlob;
  ASSERT_EQ(RegQueryValueExA(again, "Blob", nullptr, &type, readBlob, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  // Stops the test on a wrong size: readBlob starts uninitialised, so comparing bytes the query
  // never wrote would mean nothing.
  ASSERT_EQ(size, sizeof blob);
  EXPECT_EQ(std::memcmp(readBlob, blob, sizeof blob), 0);
  RegCloseKey(again);

  DWORD second = 0;
  RegCloseKey(Create(kKey, &second));
  EXPECT_EQ(second, REG_OPENED_EXISTING_KEY);
}

TEST_F(RegistryTest, ResultsAsOnWindows) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  key = Create();
  DWORD value = 7;
  EXPECT_EQ(GetDword(key, "Missing", &value), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(value, 7u);

  // Longer data than the buffer: the query fails and tells the size needed.
  const char text[] = "longer than four";
  // The text has 16 characters and its zero, so 17 bytes are stored; both queries below must
  // report 17, the first although only 4 bytes fit.
  RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
  DWORD size = 4, type = 0;
  BYTE small[4] = {9, 9, 9, 9};
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof text);
  // No buffer: only type and size.
  size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(type, REG_SZ);
  // A string stored without its zero reads back with one.
  RegSetValueExA(key, "Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>("ab"), 2);
  size = 0;
  RegQueryValueExA(key, "Bare", nullptr, nullptr, nullptr, &size);
  // Two bytes were stored, and the size already counts the zero that will be added on reading.
  EXPECT_EQ(size, 3u);

  EXPECT_EQ(RegDeleteValueA(key, "Text"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "Text"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The closed handle is used again on purpose: a second close and a query must both recognise it
  // and return an error.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetDword(key, "Bare", &value), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, WritesReplaceTheFileAndLeaveNoTemporaries) {
  HKEY key = Create();
  SetDword(key, "Width", 800);
  // Despite its name this holds the number of hard links, or 0 if the path is not a regular file.
  // One link means that no other name shares the contents yet.
  auto inode = fs::status(file_).type() == fs::file_type::regular ? fs::hard_link_count(file_) : 0;
  EXPECT_EQ(inode, 1u);
  std::string before = FileText();
  // Another name for the old file keeps the old contents: the write made a new file.
  fs::create_hard_link(file_, folder_ / "old");
  // Writing in place would change what "old" shows as well, since both names lead to one file.
  // Renaming a new file over "registry" leaves "old" with 800, while the registry now holds 1024,
  // which is 0x400.
  SetDword(key, "Width", 1024);
  std::ifstream old(folder_ / "old");
  std::stringstream oldText;
  oldText << old.rdbuf();
  EXPECT_EQ(oldText.str(), before);
  EXPECT_NE(FileText(), before);
  EXPECT_NE(FileText().find("Width=dword:00000400"), std::string::npos);
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  RegCloseKey(key);
}

TEST_F(RegistryTest, TwoProcessesWritingKeepEachOthersValues) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child makes the calls directly, without the helpers' checks, because a gtest failure
  // recorded in a forked process never reaches the parent's result. A failed write shows up later
  // as a missing Child value.
  if (child == 0) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    for (DWORD i = 0; i < 20; ++i) {
      std::string name = "Child" + std::to_string(i);
      RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4);
    }
    // Leaves at once, so that the child does not go on into the rest of the test and then remove
    // the shared folder in TearDown.
    _exit(0);
  }
  HKEY key = Create();
  // Runs while the child is writing. As each write replaces the whole file, a writer that started
  // from stale contents would drop the other's values.
  for (DWORD i = 0; i < 20; ++i) SetDword(key, ("Parent" + std::to_string(i)).c_str(), i);
  int status = 0;
  // The child must have finished before its values are looked for.
  waitpid(child, &status, 0);
  DWORD value = 0;
  for (DWORD i = 0; i < 20; ++i) {
    // The key was opened while the child may still have been writing, so an open key has to show
    // what another process stored later.
    EXPECT_EQ(GetDword(key, ("Child" + std::to_string(i)).c_str(), &value), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(key, ("Parent" + std::to_string(i)).c_str(), &value), ERROR_SUCCESS);
  }
  RegCloseKey(key);
}

TEST_F(RegistryTest, WithoutTheLockTheFileIsStillRead) {
  HKEY key = Create();
  SetDword(key, "Width", 640);
  RegCloseKey(key);
  // A lock that cannot be taken, whoever runs the test (a read-only folder does not bind root).
  fs::remove(folder_ / "registry.lock");
  fs::create_directory(folder_ / "registry.lock");
  HKEY reading = nullptr;
  // Opening a key that exists changes nothing in the file, so it must succeed without the lock,
  // even through the create call.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ, nullptr, &reading, nullptr),
            ERROR_SUCCESS);
  DWORD value = 0;
  EXPECT_EQ(GetDword(reading, "Width", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 640u);
  value = 1;
  EXPECT_EQ(RegSetValueExA(reading, "Width", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
            ERROR_ACCESS_DENIED);
  HKEY created = nullptr;
  // Here the key would have to be added to the file, so the call is refused.
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr),
            ERROR_ACCESS_DENIED);
  RegCloseKey(reading);
}

TEST_F(RegistryTest, DamagedFileIsKeptAsideAndReported) {
  {
    // The inner block closes the stream, which puts the text on disk before the registry reads it.
    // Header and key line are well formed; only the value is bad, as "zz" is not a hexadecimal
    // number.
    std::ofstream out(file_);
    out << "FENMARROW REGISTRY 1\n[Software\\X]\nShowFPS=dword:zz\n";
  }
  std::string damaged = FileText();
  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  // The key stands in the file, yet it is not found: one bad value discards the whole contents.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\X", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("damaged"), std::string::npos) << report;
  EXPECT_NE(report.find(file_.string()), std::string::npos) << report;

  int asideCount = 0;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    std::string name = entry.path().filename().string();
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix.
    if (name.rfind("registry.damaged-", 0) != 0) continue;
    ++asideCount;
    std::ifstream in(entry.path());
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), damaged);
  }
  EXPECT_EQ(asideCount, 1);

  // The registry goes on from empty, and a later damage is not reported a second time.
  key = Create();
  SetDword(key, "ShowFPS", 1);
  RegCloseKey(key);
  EXPECT_NE(FileText().find("ShowFPS=dword:00000001"), std::string::npos);
}

TEST_F(RegistryTest, DamagedFilesSetAsideInOneSecondKeepEveryCopy) {
  // The texts differ so that three copies make three set members. A copy overwritten by the next
  // would leave the set short.
  const std::set<std::string> damaged = {"not a registry 1\n", "not a registry 2\n", "not a registry 3\n"};
  for (const std::string& text : damaged) {
    {
      std::ofstream out(file_);
      out << text;
    }
    // The report is captured only to keep it out of the test's output. Each capture must be ended
    // before the next begins, as gtest allows one at a time.
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\X", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    testing::internal::GetCapturedStderr();
  }
  std::set<std::string> kept;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    if (entry.path().filename().string().rfind("registry.damaged-", 0) != 0) continue;
    std::ifstream in(entry.path());
    std::stringstream s;
    s << in.rdbuf();
    kept.insert(s.str());
  }
  EXPECT_EQ(kept, damaged);
}

// Writers killed between writing their temporary and renaming it leave it behind; the next
// writer clears what writers that are gone left, and keeps what is not a temporary of theirs.
TEST_F(RegistryTest, WritersRemoveTheTemporariesOfWritersThatAreGone) {
  // The delay grows from 500 to 500 + 29 * 150 = 4850 microseconds, so the kills fall at different
  // moments of a write.
  for (int round = 0; round < 30; ++round) {
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      HKEY key = nullptr;
      RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
      // Has no end: the child leaves this loop only by being killed.
      for (DWORD i = 0;; ++i) RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4);
    }
    usleep(static_cast<useconds_t>(500 + round * 150));
    kill(writer, SIGKILL);
    // Until it is reaped, a killed process keeps its id, and a check by id would still find it.
    waitpid(writer, nullptr, 0);
  }
  const std::string alive = "registry.tmp-" + std::to_string(getppid());  // a writer that still runs
  // Three names that must stay: the temporary of a live process, one whose ending is not a plain
  // number, and one belonging to another file.
  for (const std::string& name : {alive, std::string("registry.tmp-12ab"), std::string("other.tmp-1")})
    std::ofstream(folder_ / name) << "x";

  HKEY key = Create();
  // This single write has to do all the clearing up. Its value, 800, is 0x320 in the file.
  SetDword(key, "Width", 800);
  RegCloseKey(key);
  std::set<std::string> temporaries;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp-") != std::string::npos) temporaries.insert(name);
  }
  EXPECT_EQ(temporaries, (std::set<std::string>{alive, "registry.tmp-12ab", "other.tmp-1"}));
  EXPECT_NE(FileText().find("Width=dword:00000320"), std::string::npos) << FileText();
}

TEST_F(RegistryTest, DamagedFormsAreAllRecognised) {
  // All but the first two start with the right header, so those must be caught in the lines that
  // follow it.
  const char* kDamaged[] = {
      "",                                                  // empty
      "not a registry\n",                                  // no header
      "FENMARROW REGISTRY 1\nLoose=dword:00000001\n",      // value outside a key
      "FENMARROW REGISTRY 1\n[Software\\X\nA=dword:1\n",   // unclosed key
      "FENMARROW REGISTRY 1\n[Software\\X]\nA=sz:%4\n",    // cut escape
      "FENMARROW REGISTRY 1\n[Software\\X]\nA=hex(3):0,\n",  // odd hex
      "FENMARROW REGISTRY 1\n[Software\\X]\nA=qword:1\n",  // unknown form
      "FENMARROW REGISTRY 1\n[\\\\]\n",                    // empty key names
  };
  for (const char* text : kDamaged) {
    SCOPED_TRACE(text);
    {
      std::ofstream out(file_);
      out << text;
    }
    testing::internal::CaptureStderr();
    // Creating a key, not just opening one, forces a fresh file to be written in place of the
    // damaged one.
    HKEY key = Create("Software\\Y");
    testing::internal::GetCapturedStderr();
    RegCloseKey(key);
    EXPECT_EQ(FileText().rfind("FENMARROW REGISTRY 1\n", 0), 0u);
    // Three of the forms have a well-formed [Software\X] line before the damage; not even that may
    // be carried over.
    EXPECT_EQ(FileText().find("[Software\\X]"), std::string::npos);
  }
}

}  // namespace
