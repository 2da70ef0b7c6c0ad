// An application class for the framework's tests: it records what the framework asks of the
// derived class, and a registry file of its own in a temporary folder.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DefaultSettings.h"
#include "SaverApp.h"

namespace fenmarrow_test {

// Messages of the default-settings parser are not what these tests look at.
inline int QuietMessageBox(HWND, LPCSTR, LPCSTR, UINT) {
  return IDOK;
}

class TestApp final : public SaverApp {
 public:
  struct Forwarded {
    UINT message;
    WPARAM wParam;
  };

  TestApp() = default;
  ~TestApp() {
    if (g_saverApp == this) {
      g_saverApp = nullptr;
    }
  }

  LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    forwarded.push_back({message, wParam});
    if (message == WM_TIMER && closeOnTimer != 0 && wParam == closeOnTimer) {
      PostMessageA(window, WM_CLOSE, 0, 0);
    }
    return passToSystem ? SaverApp::DefaultWindowProc(window, message, wParam, lParam) : 0;
  }
  void ShutdownSound() override { ++soundShutdowns; }
  void CheckDeviceCaps() override { ++capsChecks; }

  bool Forwarded(UINT message) const {
    for (const auto& f : forwarded) {
      if (f.message == message) {
        return true;
      }
    }
    return false;
  }

  std::vector<struct Forwarded> forwarded;
  bool passToSystem = false;  // true: forwarded messages reach DefWindowProcA
  UINT_PTR closeOnTimer = 0;  // a timer id whose message closes the window
  int soundShutdowns = 0;
  int capsChecks = 0;
};

// A fresh folder under the system's temporary folder, named after `tag`.
inline std::string MakeTempFolder(const char* tag) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/fenmarrow-" + tag + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const char* made = mkdtemp(buffer.data());
  return made != nullptr ? std::string(made) : std::string();
}

// The whole content of a file; empty when it cannot be read.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

inline bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// Points the registry at a file of this test process, gives its windows (and those of the
// saver processes it starts) a namespace of their own, so that tests running side by side do
// not see each other as a second instance, and runs the saver headless.
inline void UsePrivateEnvironment(const char* tag) {
  static std::string folder;
  if (folder.empty()) {
    folder = MakeTempFolder(tag);
    setenv("FENMARROW_REGISTRY", (folder + "/registry").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    SetDefaultSettingsMessageBoxForTesting(QuietMessageBox);
  }
}

}  // namespace fenmarrow_test
