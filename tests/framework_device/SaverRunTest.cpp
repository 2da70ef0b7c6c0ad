// The framework's saver end to end, headless: its own saver (the base application, no scene) run
// as `/s` with a fixed clock and frame step captures the loading screen and frames with the
// clock, which must match the reference pictures; it exits 0 (under AddressSanitizer: without
// leaks), and frames resume after a lost device. The scene's run is tests/scene_app's.
//
// FENMARROW_UPDATE_REFERENCES=1 writes the references from this run instead of comparing.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "PngFiles.h"
#include "Processes.h"
#include "TestApp.h"

namespace {

using device_test::Picture;
using device_test::ReadPng;
using device_test::WritePng;
using fenmarrow_test::Spawn;

constexpr int kReferenceWidth = 160;  // captured frames are compared at this size
constexpr int kReferenceHeight = 120;

// Box-filtered down to the reference size (the frame's size a multiple of it or not).
Picture Shrink(const Picture& in) {
  Picture out;
  out.width = kReferenceWidth;
  out.height = kReferenceHeight;
  out.rgb.assign(static_cast<size_t>(out.width * out.height * 3), 0);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const int x0 = x * in.width / out.width, x1 = (x + 1) * in.width / out.width;
      const int y0 = y * in.height / out.height, y1 = (y + 1) * in.height / out.height;
      for (int c = 0; c < 3; ++c) {
        long sum = 0;
        for (int sy = y0; sy < y1; ++sy)
          for (int sx = x0; sx < x1; ++sx) sum += in.rgb[static_cast<size_t>((sy * in.width + sx) * 3 + c)];
        const long n = static_cast<long>(x1 - x0) * (y1 - y0);
        out.rgb[static_cast<size_t>((y * out.width + x) * 3 + c)] = static_cast<uint8_t>(n > 0 ? sum / n : 0);
      }
    }
  }
  return out;
}

// The clock's corner of an 800 x 600 frame at full resolution.
Picture ClockCorner(const Picture& in) {
  Picture out;
  out.width = 280;
  out.height = 64;
  const int left = in.width - out.width, top = in.height - out.height;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width * 3; ++x) out.rgb.push_back(in.rgb[static_cast<size_t>(((top + y) * in.width + left) * 3 + x)]);
  return out;
}

int CountFrames(const std::string& folder) {
  int count = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) count += std::string(entry->d_name).rfind("frame", 0) == 0 ? 1 : 0;
    closedir(dir);
  }
  return count;
}

std::string FramePath(const std::string& folder, int index) {
  char name[32];
  std::snprintf(name, sizeof(name), "/frame%06d.png", index);
  return folder + name;
}

class SaverRun : public ::testing::Test {
 protected:
  // Runs the saver until its synthetic key press; returns its exit status.
  int RunSaver(const std::vector<std::string>& extra) {
    folder = fenmarrow_test::MakeTempFolder("saver-run");
    std::vector<std::string> env = {"FENMARROW_REGISTRY=" + folder + "/registry",
                                    "FENMARROW_CAPTURE=" + folder,
                                    // Saver windows of other tests' processes are not an instance of this one.
                                    "XDG_RUNTIME_DIR=" + folder,
                                    "FENMARROW_DISPLAYS=800x600+0+0",
                                    "FENMARROW_CLOCK=13:05:09",
                                    "FENMARROW_TIMESTEP_MS=40",
                                    "FENMARROW_EXIT_AFTER_MS=400",
                                    "DISPLAY=",
                                    "WAYLAND_DISPLAY="};
    env.insert(env.end(), extra.begin(), extra.end());
    const pid_t pid = Spawn({fenmarrow_test::FrameworkSaverExecutable(), "/s"}, env);
    if (pid <= 0) return -1;
    // A saver that never sees its key press (no frames) is ended after a minute.
    int status = 0;
    for (int waited = 0; waited < 6000; ++waited) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    fenmarrow_test::Stop(pid);
    return -2;
  }

  // Compares frame `index` with reference `name` within a small tolerance.
  void ExpectMatches(int index, const std::string& name, bool clockCorner = false) {
    Picture frame;
    ASSERT_TRUE(ReadPng(FramePath(folder, index), &frame)) << FramePath(folder, index);
    EXPECT_EQ(frame.width, 800);
    EXPECT_EQ(frame.height, 600);
    const Picture small = clockCorner ? ClockCorner(frame) : Shrink(frame);
    const std::string reference = std::string(FENMARROW_SOURCE_DIR) + "/tests/framework_device/reference/" + name;
    const char* update = std::getenv("FENMARROW_UPDATE_REFERENCES");
    if (update != nullptr && *update == '1') {
      ASSERT_TRUE(WritePng(reference, small));
      return;
    }
    Picture expected;
    ASSERT_TRUE(ReadPng(reference, &expected)) << reference;
    ASSERT_EQ(expected.rgb.size(), small.rgb.size());
    long total = 0;
    int worst = 0;
    for (size_t i = 0; i < small.rgb.size(); ++i) {
      const int d = std::abs(static_cast<int>(small.rgb[i]) - static_cast<int>(expected.rgb[i]));
      total += d;
      worst = std::max(worst, d);
    }
    const double mean = static_cast<double>(total) / static_cast<double>(small.rgb.size());
    EXPECT_LT(mean, 1.5) << name;
    EXPECT_LT(worst, 48) << name;
  }

  std::string folder;
};

TEST_F(SaverRun, CapturesTheLoadingScreenAndTheClockThenExitsCleanly) {
  ASSERT_EQ(RunSaver({}), 0);
  ASSERT_GE(CountFrames(folder), 6);
  ExpectMatches(0, "loading.png");
  ExpectMatches(4, "clock.png");
  ExpectMatches(4, "clock_corner.png", true);
}

TEST_F(SaverRun, FramesResumeAfterALostDevice) {
  ASSERT_EQ(RunSaver({"FENMARROW_LOSE_DEVICE=4"}), 0);
  // The timer moves only with presented frames, so the key press comes only if frames resumed.
  const int frames = CountFrames(folder);
  ASSERT_GE(frames, 8);
  ExpectMatches(frames - 1, "clock_corner.png", true);
}

}  // namespace
