// The test window on a real X server: Xvfb started by the test, the saver as its own process.
#include <gtest/gtest.h>


#include <cstdlib>

#include "XvfbFixture.h"

namespace {

using namespace fenmarrow_test;

TEST_F(XvfbTest, TestWindowOpensWithCaptionAndClientArea) {
  saver = Spawn({SaverExecutable(), "/t"},
                {"DISPLAY=" + display, "FENMARROW_REGISTRY=" + folder + "/registry", "XDG_RUNTIME_DIR=" + folder,
                 "SDL_AUDIODRIVER=dummy"});
  ASSERT_GT(saver, 0);
  const std::string info = WaitForSaverWindow();
  ASSERT_FALSE(info.empty()) << "no window titled \"Corvessa 3D SS\" appeared";
  EXPECT_NE(info.find("\"Corvessa 3D SS\""), std::string::npos) << info;
  EXPECT_EQ(Field(info, "Width"), 600) << info;
  EXPECT_EQ(Field(info, "Height"), 400) << info;
  EXPECT_NE(info.find("IsViewable"), std::string::npos) << info;
}

// A preview handle that names no window on the display ends the saver, as a host that has
// gone would, instead of a preview that runs unseen for ever.
TEST_F(XvfbTest, PreviewOfAHandleThatNamesNoWindowEnds) {
  saver = Spawn({SaverExecutable(), "/p", "536870896"},  // 0x1ffffff0: no client of a new server has it
                {"DISPLAY=" + display, "FENMARROW_REGISTRY=" + folder + "/registry", "XDG_RUNTIME_DIR=" + folder,
                 "SDL_AUDIODRIVER=dummy"});
  ASSERT_GT(saver, 0);
  EXPECT_EQ(WaitForExit(saver, 30), 0);
  saver = -1;
}

}  // namespace
