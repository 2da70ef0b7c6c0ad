// An X server of the test's own (Xvfb) and the saver's window on it, for the tests that need a
// real display. The fixture skips when Xvfb or xwininfo is missing.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "Processes.h"
#include "XvfbServer.h"
#include "TestApp.h"

namespace fenmarrow_test {

class XvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xwininfo")) {
      GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    }
    // The server reports its display only once it takes connections.
    ASSERT_TRUE(xvfb.Start()) << "Xvfb did not come up";
    display = xvfb.Display();
    folder = MakeTempFolder("xvfb");
  }
  void TearDown() override {
    Stop(saver);
    xvfb.Stop();
  }

  // The saver's window as xwininfo reports it, once it exists (empty when the saver ends first
  // or nothing shows within 30 s, which a loaded machine may need for its first GL start).
  std::string WaitForSaverWindow() {
    for (int i = 0; i < 300; ++i) {
      const std::string info = Capture("xwininfo -display " + display + " -name 'Corvessa 3D SS' 2>/dev/null");
      if (info.find("Width:") != std::string::npos) {
        return info;
      }
      int status = 0;
      if (saver > 0 && waitpid(saver, &status, WNOHANG) == saver) {
        ADD_FAILURE() << "the saver ended before its window showed, status " << status;
        saver = -1;
        return {};
      }
      usleep(100000);
    }
    return {};
  }

  std::string display;
  std::string folder;
  testsupport::XvfbServer xvfb;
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
