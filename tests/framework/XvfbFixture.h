// An X server of the test's own (Xvfb) and the saver's window on it, for the tests that need a
// real display. The fixture skips when Xvfb or xwininfo is missing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Processes.h"
#include "TestApp.h"

namespace fenmarrow_test {

// A display number with neither a socket nor a lock file.
inline int FreeDisplayNumber() {
  for (int n = 87; n < 200; ++n) {
    if (!Exists("/tmp/.X11-unix/X" + std::to_string(n)) && !Exists("/tmp/.X" + std::to_string(n) + "-lock")) {
      return n;
    }
  }
  return -1;
}

class XvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xwininfo")) {
      GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    }
    const int number = FreeDisplayNumber();
    ASSERT_GE(number, 0);
    display = ":" + std::to_string(number);
    server = Spawn({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    ASSERT_GT(server, 0);
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 500 && !Exists(socket); ++i) {
      usleep(10000);
    }
    ASSERT_TRUE(Exists(socket)) << "Xvfb did not come up on " << display;
    folder = MakeTempFolder("xvfb");
  }
  void TearDown() override {
    Stop(saver);
    Stop(server);
  }

  // The saver's window as xwininfo reports it, once it exists (empty after a few seconds).
  std::string WaitForSaverWindow() {
    for (int i = 0; i < 100; ++i) {
      const std::string info = Capture("xwininfo -display " + display + " -name 'Corvessa 3D SS' 2>/dev/null");
      if (info.find("Width:") != std::string::npos) {
        return info;
      }
      usleep(100000);
    }
    return {};
  }

  std::string display;
  std::string folder;
  pid_t server = -1;
  pid_t saver = -1;
};

// The number after "name:" in xwininfo's report, -1 when there is none.
inline int Field(const std::string& info, const char* name) {
  const std::string label = std::string(name) + ":";
  const size_t at = info.find(label);
  if (at == std::string::npos) {
    return -1;
  }
  return std::atoi(info.c_str() + at + label.size());
}

}  // namespace fenmarrow_test
