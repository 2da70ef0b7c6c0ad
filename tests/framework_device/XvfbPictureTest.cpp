// The framework's saver picture (the base application's plain frame) on a real X server (Xvfb,
// started here; skipped without it): the test window shows it inside its own client area, the
// full-screen saver covers the whole screen.
#include <gtest/gtest.h>

#include "PngFiles.h"
#include "XvfbFixture.h"

namespace {

using namespace fenmarrow_test;
using device_test::Picture;
using device_test::PixelAt;

// The base scene's clear colour, 0x0000FF, within what the X server's depth keeps of it.
bool IsClearBlue(uint32_t rgb) {
  return (rgb >> 16) < 16 && ((rgb >> 8) & 0xFF) < 16 && (rgb & 0xFF) > 230;
}

class XvfbPicture : public XvfbTest {
 protected:
  void StartSaver(const char* mode) {
    if (!OnPath("import")) GTEST_SKIP() << "import (ImageMagick) is not installed";
    saver = Spawn({FrameworkSaverExecutable(), mode},
                  {"DISPLAY=" + display, "FENMARROW_REGISTRY=" + folder + "/registry", "XDG_RUNTIME_DIR=" + folder,
                   "SDL_AUDIODRIVER=dummy", "FENMARROW_CLOCK=10:20:30"});
    ASSERT_GT(saver, 0);
    info = WaitForSaverWindow();
    ASSERT_FALSE(info.empty()) << "no saver window appeared";
  }

  // The screen once the saver has drawn a few frames (the loading screen comes first).
  Picture Screenshot() {
    Picture screen;
    const std::string path = folder + "/screen.png";
    for (int attempt = 0; attempt < 50; ++attempt) {
      usleep(200000);
      Capture("import -display " + display + " -window root " + path + " 2>/dev/null");
      if (device_test::ReadPng(path, &screen) && PixelAt(screen, Field(info, "Absolute upper-left X") + 20,
                                                          Field(info, "Absolute upper-left Y") + 20) != 0 &&
          IsClearBlue(PixelAt(screen, Field(info, "Absolute upper-left X") + 20, Field(info, "Absolute upper-left Y") + 20))) {
        break;
      }
    }
    return screen;
  }

  std::string info;
};

TEST_F(XvfbPicture, TestWindowShowsThePictureInItsClientArea) {
  StartSaver("/t");
  const int x = Field(info, "Absolute upper-left X"), y = Field(info, "Absolute upper-left Y");
  const int width = Field(info, "Width"), height = Field(info, "Height");
  ASSERT_EQ(width, 600);
  ASSERT_EQ(height, 400);
  const Picture screen = Screenshot();
  ASSERT_EQ(screen.width, 1024);
  // Inside the window: the scene's blue, corner to corner ...
  for (const auto& [px, py] : {std::pair{x + 2, y + 2}, {x + width - 3, y + 2}, {x + width / 2, y + height / 2}})
    EXPECT_TRUE(IsClearBlue(PixelAt(screen, px, py))) << std::hex << PixelAt(screen, px, py) << " at " << std::dec << px << "," << py;
  // ... with the clock in its bottom-right corner, and outside it the desktop.
  int bright = 0;
  for (int py = y + height - 40; py < y + height; ++py)
    for (int px = x + width - 200; px < x + width; ++px) bright += (PixelAt(screen, px, py) & 0xFF0000) > 0x800000;
  EXPECT_GT(bright, 50) << "no clock glyphs in the window's corner";
  EXPECT_FALSE(IsClearBlue(PixelAt(screen, x + width + 20, y + height + 20)));
}

TEST_F(XvfbPicture, FullScreenSaverCoversTheScreen) {
  StartSaver("/s");
  const Picture screen = Screenshot();
  ASSERT_EQ(screen.width, 1024);
  ASSERT_EQ(screen.height, 768);
  for (const auto& [px, py] : {std::pair{1, 1}, {1022, 1}, {1, 766}, {512, 384}})
    EXPECT_TRUE(IsClearBlue(PixelAt(screen, px, py))) << std::hex << PixelAt(screen, px, py) << " at " << std::dec << px << "," << py;
}

}  // namespace
