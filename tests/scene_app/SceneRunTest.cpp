// The saver end to end, headless: `fenmarrow /s` with a fixed clock (and so a fixed seed and
// shot) and a fixed frame step shows the valley. At fixed frames the sky, the water with its
// reflection, the terrain and the trees are where the first shot puts them (colour regions, not
// exact pixels); the plain water path dims the reflection as it should; after a lost device the
// same picture comes back; the saver exits 0 (under AddressSanitizer: without leaks).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "PngFiles.h"
#include "Processes.h"
#include "TestApp.h"

namespace {

using device_test::Picture;
using device_test::ReadPng;
using fenmarrow_test::Spawn;

struct Rect {
  int x0, y0, x1, y1;  // pixels of the 800 x 600 frame, x1 and y1 excluded
};

struct Colour {
  double r = 0, g = 0, b = 0;
  double Brightness() const { return (r + g + b) / 3; }
};

Colour Mean(const Picture& p, Rect a) {
  Colour sum;
  for (int y = a.y0; y < a.y1; ++y)
    for (int x = a.x0; x < a.x1; ++x) {
      const uint8_t* px = &p.rgb[static_cast<size_t>((y * p.width + x) * 3)];
      sum.r += px[0];
      sum.g += px[1];
      sum.b += px[2];
    }
  const double n = static_cast<double>((a.x1 - a.x0) * (a.y1 - a.y0));
  return {sum.r / n, sum.g / n, sum.b / n};
}

// Shares of the area that are pale and bluish (sky) and that are green (leaves, grass).
struct Mix {
  double sky = 0, green = 0;
};

Mix MixOf(const Picture& p, Rect a) {
  int sky = 0, green = 0;
  for (int y = a.y0; y < a.y1; ++y)
    for (int x = a.x0; x < a.x1; ++x) {
      const uint8_t* px = &p.rgb[static_cast<size_t>((y * p.width + x) * 3)];
      sky += px[2] > 120 && px[2] + 10 >= px[0] && px[2] >= px[1] ? 1 : 0;
      green += px[1] > px[0] && px[1] > px[2] + 10 ? 1 : 0;
    }
  const double n = static_cast<double>((a.x1 - a.x0) * (a.y1 - a.y0));
  return {sky / n, green / n};
}

// Where the first shot of this seed puts things, from 1.6 s into it (frame 40).
constexpr Rect kSky = {0, 0, 800, 60};
constexpr Rect kWater = {0, 330, 140, 460};  // the lake at the left, mirroring sky and trees
constexpr Rect kMeadow = {300, 480, 500, 560};
constexpr Rect kForest = {620, 180, 760, 350};

class SceneRun : public ::testing::Test {
 protected:
  // Runs the saver for `ms` of frames at 40 ms a frame, with the registry file's values when
  // `registryValues` names any; its exit status.
  int Run(int ms, const std::vector<std::string>& extra = {}, const std::string& registryValues = "") {
    folder = fenmarrow_test::MakeTempFolder("scene-run");
    if (!registryValues.empty())
      std::ofstream(folder + "/registry") << "FENMARROW REGISTRY 1\n"
                                          << "[Software\\KESTRAVON Studio\\Fenmarrow 3D Screensaver]\n"
                                          << registryValues;
    std::vector<std::string> env = {"FENMARROW_REGISTRY=" + folder + "/registry", "FENMARROW_CAPTURE=" + folder,
                                    "FENMARROW_CAPTURE_EVERY=10", "XDG_RUNTIME_DIR=" + folder,
                                    "FENMARROW_DISPLAYS=800x600+0+0", "FENMARROW_CLOCK=10:00:00",
                                    "FENMARROW_TIMESTEP_MS=40", "FENMARROW_EXIT_AFTER_MS=" + std::to_string(ms),
                                    "ALSOFT_DRIVERS=null", "DISPLAY=", "WAYLAND_DISPLAY="};
    env.insert(env.end(), extra.begin(), extra.end());
    const pid_t pid = Spawn({fenmarrow_test::SaverExecutable(), "/s"}, env);
    if (pid <= 0) return -1;
    int status = 0;
    for (int waited = 0; waited < 12000; ++waited) {
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      usleep(10000);
    }
    fenmarrow_test::Stop(pid);
    return -2;
  }

  Picture Frame(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame%06d.png", index);
    Picture p;
    EXPECT_TRUE(ReadPng(folder + name, &p)) << folder + name;
    EXPECT_EQ(p.width, 800);
    EXPECT_EQ(p.height, 600);
    if (p.width != 800 || p.height != 600) p.rgb.assign(800 * 600 * 3, 0), p.width = 800, p.height = 600;
    return p;
  }

  std::string folder;
};

void ExpectTheValley(const Picture& frame) {
  const Mix sky = MixOf(frame, kSky), water = MixOf(frame, kWater);
  const Mix meadow = MixOf(frame, kMeadow), forest = MixOf(frame, kForest);
  EXPECT_GT(sky.sky, 0.9) << "the sky at the top";
  EXPECT_GT(Mean(frame, kSky).Brightness(), 140);
  // The lake mirrors the sky and the trees of the far shore.
  EXPECT_GT(water.sky, 0.15) << "the sky in the water";
  EXPECT_GT(water.green, 0.15) << "the trees in the water";
  EXPECT_GT(meadow.green, 0.6) << "the meadow below the village";
  EXPECT_GT(forest.green, 0.6) << "the trees on the right";
  EXPECT_LT(Mean(frame, kForest).Brightness(), Mean(frame, kSky).Brightness());
}

TEST_F(SceneRun, ShowsTheValleyWithItsReflection) {
  ASSERT_EQ(Run(2000), 0);
  for (int index : {20, 40}) {
    SCOPED_TRACE("frame " + std::to_string(index));
    ExpectTheValley(Frame(index));
  }
  // The loading screen comes first, then the landscape: no frame is the clear colour.
  const Colour first = Mean(Frame(10), {0, 0, 800, 600});
  EXPECT_FALSE(first.b > 200 && first.r < 30 && first.g < 30);
}

TEST_F(SceneRun, PlainWaterDimsTheReflection) {
  // The scene's water setting in the registry: 2 on, 1 off.
  ASSERT_EQ(Run(1700, {}, "UseBumpWater=dword:00000002\n"), 0);
  const Colour bump = Mean(Frame(40), kWater);
  ASSERT_EQ(Run(1700, {}, "UseBumpWater=dword:00000001\n"), 0);
  const Picture plain = Frame(40);
  ExpectTheValley(plain);
  const Colour water = Mean(plain, kWater);
  // The plain path multiplies the reflection by (0.6, 0.6, 0.65); the bump path shows it whole.
  EXPECT_NEAR(water.Brightness() / bump.Brightness(), 0.61, 0.1);
  EXPECT_LT(water.r, bump.r);
}

TEST_F(SceneRun, TheValleyComesBackAfterALostDevice) {
  ASSERT_EQ(Run(2000), 0);
  const Picture steady = Frame(40);
  ASSERT_EQ(Run(2000, {"FENMARROW_LOSE_DEVICE=15"}), 0);
  const Picture recovered = Frame(40);
  ExpectTheValley(recovered);
  // The lost frames did not move the scene on: the same picture as without the loss.
  long total = 0;
  for (size_t i = 0; i < steady.rgb.size(); ++i) total += std::abs(int(steady.rgb[i]) - int(recovered.rgb[i]));
  EXPECT_LT(static_cast<double>(total) / static_cast<double>(steady.rgb.size()), 3.0);
}

}  // namespace
