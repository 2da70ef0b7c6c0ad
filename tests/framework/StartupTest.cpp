// Start-up in process: the preview wait and timer 1, the windows of each mode, the log, the
// single-instance test against a second process, the password paths.
#include <gtest/gtest.h>

#include <string.h>

#include "LayerTesting.h"
#include "Processes.h"
#include "TestApp.h"
#include "UiStrings.h"

namespace {

using fenmarrow_test::Exists;
using fenmarrow_test::ReadAll;
using fenmarrow_test::TestApp;

// Takes the arguments by value so that data() gives writable char pointers for an argv array. The
// closing null entry follows the C convention for argv and is left out of the count: three
// arguments make a four-entry array and a count of 3.
void SetArguments(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  platform::SetCommandLine(static_cast<int>(args.size()), argv.data());
}

// Holds one application at a time. A test that needs several starts calls TearDown itself between
// them, and the framework calls it once more at the end, so TearDown has to cope with an
// application that is already gone.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two headless displays, so the full-screen saver makes a window on each.
    setenv("FENMARROW_DISPLAYS", "800x600+0+0,640x480+800+0", 0);
    // The setenv above does not overwrite, so a display list already in the environment stays in
    // force.
    fenmarrow_test::UsePrivateEnvironment("startup");
  }
  // The window is destroyed while the application object still exists, because destroying it makes
  // the application free its preview picture. The IsWindow test covers runs that have already
  // closed their window.
  void TearDown() override {
    if (app != nullptr && app->mainWindow != nullptr && IsWindow(app->mainWindow)) {
      DestroyWindow(app->mainWindow);
    }
    app.reset();
  }

  // A fresh application started with `args` after the program name.
  TestApp& Start(std::vector<std::string> args, bool logging = false) {
    // The command line parser skips the program name, so one has to stand in front: {"/p", "4321"}
    // is passed as fenmarrow, /p, 4321.
    args.insert(args.begin(), "fenmarrow");
    SetArguments(args);
    app = std::make_unique<TestApp>();
    // Both switches must be set before Startup, which already opens the log, creates the windows
    // and sits through the preview wait.
    app->passToSystem = true;
    app->loggingEnabled = logging ? 1 : 0;
    app->Startup(GetModuleHandleA(nullptr));
    return *app;
  }

  std::unique_ptr<TestApp> app;
};

// Looks for one timer by its id, since several timers arrive as the same WM_TIMER message and the
// message number alone would not tell them apart.
bool ForwardedTimer(const TestApp& a, UINT_PTR id) {
  for (const auto& f : a.forwarded) {
    if (f.message == WM_TIMER && f.wParam == id) {
      return true;
    }
  }
  return false;
}

TEST_F(StartupTest, PreviewWaitsForTimerOneThenRunsUntilClosed) {
  const DWORD started = timeGetTime();
  TestApp& a = Start({"/p", "4321"});
  const DWORD waited = timeGetTime() - started;

  EXPECT_EQ(a.mode, kModePreview);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a.parentWindow), 4321u);
  ASSERT_NE(a.mainWindow, nullptr);
  EXPECT_EQ(GetParent(a.mainWindow), a.parentWindow);
  EXPECT_EQ(a.previewWaiting, 0);
  EXPECT_TRUE(a.Forwarded(WM_USER));
  EXPECT_TRUE(ForwardedTimer(a, kPreviewStartTimer));
  // The bound is 50 ms below the timer's period, so coarse clock steps do not fail the test.
  EXPECT_GE(waited, 450u) << "the wait ends with timer 1, 500 ms after start-up";

  // Timer 1 killed itself: it never fires again, while the FPS timer of the loop does.
  a.forwarded.clear();
  // The record was cleared just above, or the timer message from the start-up wait would still be
  // found below. The 1300 ms leave room for two more periods of timer 1, had it not been killed.
  a.closeOnTimer = 98;  // ends the loop below after more than a second
  SetTimer(a.mainWindow, 98, 1300, nullptr);
  EXPECT_EQ(a.Run(), 0);
  EXPECT_FALSE(ForwardedTimer(a, kPreviewStartTimer));
  EXPECT_TRUE(ForwardedTimer(a, kFpsTimer));
  EXPECT_EQ(a.soundShutdowns, 1);
  EXPECT_FALSE(IsWindow(a.mainWindow));
}

// The picture is freed with the window that shows it, however the preview ends.
TEST_F(StartupTest, PreviewPictureGoesWithItsWindow) {
  TestApp& a = Start({"/p", "4321"});
  ASSERT_NE(a.mainWindow, nullptr);
  // The handle is copied because the application's own member is null after the window goes; only
  // the copy can still show that the bitmap itself was deleted.
  const HBITMAP picture = a.previewBitmap;
  ASSERT_NE(picture, nullptr);
  BITMAP info{};
  EXPECT_EQ(GetObjectA(picture, sizeof info, &info), static_cast<int>(sizeof info));
  // Destroys the window directly, without Run, so the picture has to be freed by the window's
  // destruction and not by the end of the message loop.
  DestroyWindow(a.mainWindow);
  EXPECT_EQ(a.previewBitmap, nullptr);
  EXPECT_EQ(GetObjectA(picture, sizeof info, &info), 0) << "the bitmap was deleted";
}

TEST_F(StartupTest, PreviewWithoutAWindowEndsAtOnce) {
  TestApp& a = Start({"/p"});  // no parent handle: the child window cannot be created
  EXPECT_EQ(a.mode, kModePreview);
  EXPECT_EQ(a.mainWindow, nullptr);
  EXPECT_EQ(a.previewWaiting, 0);  // nothing would ever have ended the wait
  EXPECT_EQ(a.canRun, 0);
  EXPECT_EQ(a.Run(), 0);
}

TEST_F(StartupTest, TestWindowHasItsCaptionAndClientArea) {
  TestApp& a = Start({"/t"});
  EXPECT_EQ(a.mode, kModeTest);
  EXPECT_EQ(a.capsChecks, 1);
  ASSERT_NE(a.mainWindow, nullptr);
  RECT client{};
  GetClientRect(a.mainWindow, &client);
  EXPECT_EQ(client.right - client.left, 600);
  EXPECT_EQ(client.bottom - client.top, 400);
  char title[64] = {};
  GetWindowTextA(a.mainWindow, title, sizeof(title));
  EXPECT_STREQ(title, "Corvessa 3D SS");
}

TEST_F(StartupTest, FullScreenWindowOnEveryMonitor) {
  TestApp& a = Start({"/s"});
  ASSERT_EQ(a.monitorCount, 2);
  // Left, top, right, bottom in desktop coordinates: the second display, 640x480+800+0, runs from
  // 800 to 800 + 640 = 1440.
  const RECT expected[] = {{0, 0, 800, 600}, {800, 0, 1440, 480}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const MonitorRecord& m = a.monitors[i];
    EXPECT_NE(m.monitor, nullptr);
    EXPECT_EQ(m.adapterIndex, -1);
    EXPECT_EQ(m.rect.left, expected[i].left);
    EXPECT_EQ(m.rect.top, expected[i].top);
    EXPECT_EQ(m.rect.right, expected[i].right);
    EXPECT_EQ(m.rect.bottom, expected[i].bottom);
    ASSERT_NE(m.window, nullptr);
    RECT window{};
    GetWindowRect(m.window, &window);
    EXPECT_EQ(window.right - window.left, expected[i].right - expected[i].left);
    EXPECT_EQ(window.bottom - window.top, expected[i].bottom - expected[i].top);
  }
  EXPECT_EQ(a.mainWindow, a.monitors[0].window);
  EXPECT_NE(a.monitors[1].window, a.mainWindow);
}


// Lays eleven displays of 640 pixels side by side, at x = 0, 640 and so on up to 6400. The last
// one recorded is the ninth, at 640 * 8 = 5120.
TEST_F(StartupTest, DevicesBeyondTheNinthAreNotRecorded) {
  std::string eleven;
  for (int i = 0; i < 11; ++i) {
    eleven += (i ? "," : "") + std::string("640x480+") + std::to_string(640 * i) + "+0";
  }
  setenv("FENMARROW_DISPLAYS", eleven.c_str(), 1);
  platform::ResetDisplaysForTesting();
  TestApp a;
  // A leftover value in the last record, to show that enumeration resets the index there too.
  a.monitors[kMaxMonitors - 1].adapterIndex = 5;
  a.EnumerateMonitors();
  // The usual displays come back before the first ASSERT, which would leave the test on failure.
  // SetUp does not overwrite the variable, so the eleven displays would otherwise remain for later
  // tests in this process.
  setenv("FENMARROW_DISPLAYS", "800x600+0+0,640x480+800+0", 1);
  platform::ResetDisplaysForTesting();

  ASSERT_EQ(a.monitorCount, kMaxMonitors);
  const MonitorRecord& last = a.monitors[kMaxMonitors - 1];
  EXPECT_EQ(last.rect.left, 640 * (kMaxMonitors - 1));
  EXPECT_EQ(last.rect.right - last.rect.left, 640);
  EXPECT_EQ(last.adapterIndex, -1);
  EXPECT_NE(last.monitor, nullptr);
  for (const MonitorRecord& m : a.monitors) {
    // strnlen returns the full array size when it finds no terminator, so a smaller result proves
    // there is one.
    EXPECT_LT(strnlen(m.adapterName, sizeof(m.adapterName)), sizeof(m.adapterName));  // terminated
    EXPECT_LT(strnlen(m.monitorName, sizeof(m.monitorName)), sizeof(m.monitorName));
  }
}

TEST_F(StartupTest, LogFilesByModeOnlyWithLoggingOn) {
  const std::string folder = fenmarrow_test::MakeTempFolder("startlog");
  // The log names are relative, so the files land in the current folder; a new one starts without
  // logs from earlier runs.
  ASSERT_EQ(chdir(folder.c_str()), 0);

  Start({"/t"});  // the shipped configuration: logging off
  EXPECT_FALSE(Exists("Saver_Log.txt"));
  TearDown();

  Start({"/a"}, true);  // the password change never logs
  EXPECT_FALSE(Exists("Saver_Log.txt"));
  EXPECT_FALSE(Exists("Config_Log.txt"));
  TearDown();

  // The enumeration logs its two lines (the first begins with a Cyrillic Es, byte 0xD1).
  const std::string enumerated = "\xD1reate D3D complete\r\nEnumerate Device List complete\r\n";
  TestApp& a = Start({"/t"}, true);
  EXPECT_EQ(ReadAll("Saver_Log.txt"), "Log started\r\n\r\n" + enumerated + "Create Saver Window complete\r\n");
  a.ShutdownSaver();
  EXPECT_EQ(ReadAll("Saver_Log.txt"),
            "Log started\r\n\r\n" + enumerated + "Create Saver Window complete\r\n\r\nLog finished\r\n");
  TearDown();

  Start({"/c"}, true);
  // The log is still open here, so it has no closing lines yet, and configuration mode adds no
  // line about a saver window.
  EXPECT_EQ(ReadAll("Config_Log.txt"), "Log started\r\n\r\n" + enumerated);
}

TEST_F(StartupTest, SecondInstanceStartsNothing) {
  const pid_t first = fenmarrow_test::Spawn({fenmarrow_test::SaverExecutable(), "/t"});
  ASSERT_GT(first, 0);
  bool seen = false;
  // Polls for at most 500 * 20 ms, about ten seconds, for the other process to show its window.
  for (int i = 0; i < 500 && !seen; ++i) {
    seen = FindWindowA(kSaverWindowClass, nullptr) != nullptr;
    if (!seen) {
      Sleep(20);
    }
  }
  // Does not abort on failure: leaving here would skip Stop and keep the child process running.
  EXPECT_TRUE(seen) << "the first instance did not open its window";

  for (const char* mode : {"/s", "/c", "/p 77"}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> args = {mode};
    if (std::string(mode) == "/p 77") {
      args = {"/p", "77"};
    }
    TestApp& a = Start(args);
    // The refused start stops before the capability check, the monitor enumeration and any window,
    // and Run then returns 0 at once.
    EXPECT_EQ(a.canRun, 0);
    EXPECT_EQ(a.capsChecks, 0);
    EXPECT_EQ(a.monitorCount, 0);
    EXPECT_EQ(a.mainWindow, nullptr);
    EXPECT_EQ(a.Run(), 0);
    TearDown();
  }
  fenmarrow_test::Stop(first);
}

TEST_F(StartupTest, OpenConfigurationDialogCountsAsAnInstance) {
  // The title has to be loaded before the window is made with it. The window class is the test's
  // own, so the title is what identifies this window as the dialog.
  LoadUiStrings();
  ASSERT_FALSE(g_configDialogTitle.empty());
  WNDCLASSA dialogClass{};
  dialogClass.lpfnWndProc = DefWindowProcA;
  dialogClass.hInstance = GetModuleHandleA(nullptr);
  dialogClass.lpszClassName = "FenmarrowTestDialog";
  RegisterClassA(&dialogClass);
  HWND dialog = CreateWindowExA(0, "FenmarrowTestDialog", g_configDialogTitle.c_str(), WS_POPUP, 0, 0, 10, 10,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(dialog, nullptr);
  TestApp& a = Start({"/s"});
  EXPECT_EQ(a.canRun, 0);
  EXPECT_EQ(a.mainWindow, nullptr);
  DestroyWindow(dialog);
}

// --- The password paths ---------------------------------------------------------------------

int g_verifyCalls = 0;
// Refuses the first call and accepts each later one; the count must be 0 at the start of a test.
BOOL WINAPI VerifyRefusingFirst(HWND) {
  return ++g_verifyCalls > 1;
}

class PasswordTest : public StartupTest {
 protected:
  void SetUp() override {
    // Comes first so that the registry value below is written after the private environment is
    // chosen.
    StartupTest::SetUp();
    g_verifyCalls = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const DWORD usePassword = 1;
    RegSetValueExA(key, "ScreenSaveUsePassword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&usePassword), 4);
    RegCloseKey(key);
    platform::RegisterModuleForTesting("PASSWORD.CPL", exports, 1);
  }
  void TearDown() override {
    // The application goes first, while the registered module and the Windows version setting it
    // was started with are still in place.
    StartupTest::TearDown();
    platform::SetWindows9xForTesting(false);
    platform::RegisterModuleForTesting("PASSWORD.CPL", nullptr, 0);
  }

  // Runs the saver on two key presses (and a closing message should they not end it).
  void RunWithTwoKeys(TestApp& a) {
    ASSERT_NE(a.mainWindow, nullptr);
    PostMessageA(a.mainWindow, WM_KEYDOWN, 'A', 0);
    PostMessageA(a.mainWindow, WM_KEYDOWN, 'B', 0);
    PostMessageA(a.mainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(a.Run(), 0);
  }

  // A member, so the table lasts until TearDown has withdrawn the module. The cast goes through
  // void (*)(), which GCC accepts between function types without a warning.
  const platform::ModuleExport exports[1] = {
      {"VerifyScreenSavePwd", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(VerifyRefusingFirst))}};
};

TEST_F(PasswordTest, Windows9xAsksAndARefusalKeepsTheSaverRunning) {
  platform::SetWindows9xForTesting(true);
  TestApp& a = Start({"/s"});
  RunWithTwoKeys(a);
  EXPECT_EQ(a.isWin9x, 1);
  EXPECT_EQ(g_verifyCalls, 2);  // the first key was refused, the second accepted
  EXPECT_EQ(a.mouseMoveCountdown, 0);
  EXPECT_EQ(a.soundShutdowns, 1);
  EXPECT_EQ(a.passwordModule, nullptr);
  EXPECT_EQ(a.verifyPassword, nullptr);
}

TEST_F(PasswordTest, WindowsNtNeverAsks) {
  TestApp& a = Start({"/s"});
  RunWithTwoKeys(a);
  EXPECT_EQ(a.isWin9x, 0);
  EXPECT_EQ(g_verifyCalls, 0);
  EXPECT_EQ(a.soundShutdowns, 1);
  // No password was asked for, so the countdown still has its 30, where the refusal in the Windows
  // 9x test leaves 0.
  EXPECT_EQ(a.mouseMoveCountdown, 30);
}

// The service is called through a plain function pointer without a context, so the arguments are
// kept in static members. Nothing resets the call count, which relies on a single test using it.
struct PasswordChange {
  static inline std::string provider;
  static inline HWND parent = nullptr;
  static inline int calls = 0;
  static DWORD WINAPI Change(LPCSTR name, HWND window, DWORD, LPVOID) {
    provider = name != nullptr ? name : "";
    parent = window;
    ++calls;
    return 0;
  }
};

TEST_F(StartupTest, PasswordChangeGoesToTheSystemServiceWhenItExists) {
  TestApp& missing = Start({"/a", "55"});
  EXPECT_EQ(missing.mode, kModePassword);
  EXPECT_EQ(missing.Run(), 0);  // no such library here: ends without a word
  EXPECT_EQ(missing.mainWindow, nullptr);
  TearDown();

  const platform::ModuleExport change[] = {
      {"PwdChangePasswordA", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(PasswordChange::Change))}};
  platform::RegisterModuleForTesting("MPR.DLL", change, 1);
  TestApp& a = Start({"/a", "55"});
  a.Run();
  // Withdrawn right after the run, before the table leaves scope and so that later tests find no
  // such library.
  platform::RegisterModuleForTesting("MPR.DLL", nullptr, 0);
  EXPECT_EQ(PasswordChange::calls, 1);
  EXPECT_EQ(PasswordChange::provider, "SCRSAVE");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(PasswordChange::parent), 55u);
}

}  // namespace
