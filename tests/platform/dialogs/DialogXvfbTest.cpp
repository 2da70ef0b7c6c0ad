// The GTK presenter on a real X server started here: the configuration dialog appears as a
// mapped window with its caption. Skipped when Xvfb is missing.
#include <gtest/gtest.h>
#include <windows.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DialogTestSupport.h"

// Last: X11's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace dialog_tests {
namespace {

pid_t g_server = -1;
std::string g_display;
std::string g_runtime;

// Starts Xvfb, which chooses a free display and reports its number on a pipe when it is
// ready (so servers started by tests running side by side never collide).
bool StartServer() {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return false;
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    return false;
  }
  FILE* report = fdopen(fds[0], "r");
  int number = -1;
  if (report == nullptr || std::fscanf(report, "%d", &number) != 1) number = -1;
  if (report != nullptr) std::fclose(report);
  else close(fds[0]);
  if (number < 0) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return false;
  }
  g_server = child;
  g_display = ":" + std::to_string(number);
  return true;
}

// A mapped top-level window whose name is `title`, searched through the whole tree.
bool FindMappedWindow(Display* display, Window window, const std::string& title) {
  char* name = nullptr;
  bool match = XFetchName(display, window, &name) && name != nullptr && title == name;
  if (name != nullptr) XFree(name);
  if (match) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) return true;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  bool found = false;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = FindMappedWindow(display, children[i], title);
    if (children != nullptr) XFree(children);
  }
  return found;
}

class DialogXvfbTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!StartServer()) return;
    setenv("DISPLAY", g_display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    char runtime[] = "/tmp/dialogs_xvfb_XXXXXX";
    if (mkdtemp(runtime) != nullptr) {
      g_runtime = runtime;
      setenv("XDG_RUNTIME_DIR", runtime, 1);
    }
  }
  static void TearDownTestSuite() {
    if (g_server > 0) {
      kill(g_server, SIGTERM);
      waitpid(g_server, nullptr, 0);
    }
    if (!g_runtime.empty()) std::filesystem::remove_all(g_runtime);
  }
  void SetUp() override {
    if (g_display.empty()) GTEST_SKIP() << "Xvfb is not available";
  }
};

TEST_F(DialogXvfbTest, ConfigurationDialogShowsAsAWindowWithItsCaption) {
  Display* display = XOpenDisplay(g_display.c_str());
  ASSERT_NE(display, nullptr);
  Script script;
  bool presented = false, found = false;
  int ticks = 0;
  script.onInit = [&](HWND dialog) {
    SetWindowTextA(dialog, "Fenmarrow Settings");
    SetTimer(dialog, 1, 100, nullptr);
  };
  script.onMessage = [&](HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_TIMER) return false;
    presented = platform::dialogs::IsDialogPresented(dialog);
    found = FindMappedWindow(display, DefaultRootWindow(display), "Fenmarrow Settings");
    // Up to 10 s for the window manager-less server to map it.
    if (found || ++ticks >= 100) {
      KillTimer(dialog, 1);
      PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
    }
    return true;
  };
  EXPECT_EQ(RunResource(2003, script), IDCANCEL);
  EXPECT_TRUE(presented);
  EXPECT_TRUE(found) << "no mapped window named after the caption";
  XCloseDisplay(display);
}

}  // namespace
}  // namespace dialog_tests
