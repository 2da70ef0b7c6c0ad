// The test window on a real X server (Xvfb, started here; skipped without it or without
// ImageMagick's import): `fenmarrow /t` shows the valley inside its client area, sky above and
// land and trees below, under its clock.
#include <gtest/gtest.h>

#include "PngFiles.h"
#include "XvfbFixture.h"

namespace {

using namespace fenmarrow_test;
using device_test::Picture;
using device_test::PixelAt;

struct Shares {
  double sky = 0, green = 0, clearBlue = 0;
};

// What the window's area from (x0, y0) to (x1, y1) is made of.
Shares SharesOf(const Picture& screen, int x0, int y0, int x1, int y1) {
  int sky = 0, green = 0, clear = 0, n = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2, ++n) {
      const uint32_t rgb = PixelAt(screen, x, y);
      const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
      sky += b > 120 && b + 10 >= r && b >= g ? 1 : 0;
      green += g > r && g > b + 10 ? 1 : 0;
      clear += r < 16 && g < 16 && b > 230 ? 1 : 0;
    }
  return {double(sky) / n, double(green) / n, double(clear) / n};
}

TEST_F(XvfbTest, TestWindowShowsTheValley) {
  if (!OnPath("import")) GTEST_SKIP() << "import (ImageMagick) is not installed";
  saver = Spawn({SaverExecutable(), "/t"}, {"DISPLAY=" + display, "FENMARROW_REGISTRY=" + folder + "/registry",
                                            "XDG_RUNTIME_DIR=" + folder, "ALSOFT_DRIVERS=null",
                                            "FENMARROW_CLOCK=10:00:00"});
  ASSERT_GT(saver, 0);
  const std::string info = WaitForSaverWindow();
  ASSERT_FALSE(info.empty()) << "no saver window appeared";
  const int x = Field(info, "Absolute upper-left X"), y = Field(info, "Absolute upper-left Y");
  const int width = Field(info, "Width"), height = Field(info, "Height");
  ASSERT_EQ(width, 600);
  ASSERT_EQ(height, 400);

  // The loading screen comes first; wait for the landscape.
  Picture screen;
  Shares top, bottom;
  const std::string path = folder + "/screen.png";
  for (int attempt = 0; attempt < 60; ++attempt) {
    usleep(250000);
    Capture("import -display " + display + " -window root " + path + " 2>/dev/null");
    if (!device_test::ReadPng(path, &screen)) continue;
    top = SharesOf(screen, x, y, x + width, y + height / 8);
    bottom = SharesOf(screen, x, y + height / 2, x + width, y + height);
    if (top.sky > 0.8 && bottom.green > 0.3) break;
  }
  EXPECT_GT(top.sky, 0.8) << "the sky at the top of the window";
  EXPECT_GT(bottom.green, 0.3) << "land and trees in its lower half";
  EXPECT_LT(SharesOf(screen, x, y, x + width, y + height).clearBlue, 0.01) << "no bare clear colour";
  // The clock in its bottom-right corner.
  int bright = 0;
  for (int py = y + height - 40; py < y + height; ++py)
    for (int px = x + width - 200; px < x + width; ++px) bright += (PixelAt(screen, px, py) & 0xFFFFFF) > 0xF0F0F0;
  EXPECT_GT(bright, 50) << "no clock glyphs in the window's corner";
}

}  // namespace
