// The saver's sound end to end, headless: the audio library's temporary file exists while the
// saver runs and is gone after SIGTERM ends it; with no sound device the saver runs silent and
// ends normally. (Closing the window is tested in process, SceneSoundTest.)
#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Processes.h"
#include "TestApp.h"

namespace {

using fenmarrow_test::Spawn;

int LibraryFiles(const std::string& folder) {
  int count = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) count += std::string(entry->d_name).rfind("bas", 0) == 0 ? 1 : 0;
    closedir(dir);
  }
  return count;
}

class SaverSound : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  // Starts the saver in `mode` with OpenAL Soft's `drivers` and the extra variables.
  pid_t Start(const char* mode, const char* drivers, std::vector<std::string> extra = {}) {
    folder = fenmarrow_test::MakeTempFolder("saver-sound");
    std::ofstream(folder + "/alsoft.conf") << "[general]\ndrivers = " << drivers << "\n";
    std::vector<std::string> env = {"TMPDIR=" + folder, "ALSOFT_CONF=" + folder + "/alsoft.conf",
                                    "FENMARROW_REGISTRY=" + folder + "/registry", "XDG_RUNTIME_DIR=" + folder,
                                    "FENMARROW_DISPLAYS=320x240+0+0", "DISPLAY=", "WAYLAND_DISPLAY="};
    env.insert(env.end(), extra.begin(), extra.end());
    return Spawn({fenmarrow_test::SaverExecutable(), mode}, env);
  }
  // Waits up to a minute for the library's file to appear while the saver runs.
  bool LibraryAppears(pid_t pid) {
    for (int i = 0; i < 6000; ++i) {
      if (LibraryFiles(folder) > 0) return true;
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return false;
      usleep(10000);
    }
    return false;
  }
  // The exit code, or 128 + signal; -1 when it does not end within a minute.
  int Wait(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 6000; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      usleep(10000);
    }
    fenmarrow_test::Stop(pid);
    return -1;
  }
  std::string folder;
};

TEST_F(SaverSound, SigtermEndsTheSaverAndTakesTheLibraryFileAway) {
  const pid_t pid = Start("/s", "null");
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(LibraryAppears(pid));
  kill(pid, SIGTERM);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_EQ(LibraryFiles(folder), 0);
}

TEST_F(SaverSound, WithoutASoundDeviceTheSaverRunsSilentAndEnds) {
  const pid_t pid = Start("/s", "wave", {"FENMARROW_EXIT_AFTER_MS=1500"});  // a wave output without a file
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_EQ(LibraryFiles(folder), 0);
}

}  // namespace
