// Frame timing: the elapsed time comes from the difference of the 32-bit millisecond counter.
#include <gtest/gtest.h>

#include "TestApp.h"

namespace {

using fenmarrow_test::TestApp;

TEST(FrameTiming, ElapsedIsTheCounterDifferenceEvenAcrossAWrap) {
  fenmarrow_test::UsePrivateEnvironment("timing");
  TestApp app;
  // 16 ms ago, modulo 2^32: across the wrap when the counter itself is below 16.
  for (DWORD back : {16u, 1u, 0x7FFFu}) {
    SCOPED_TRACE(back);
    app.lastFrameTime = timeGetTime() - back;
    const float elapsed = app.TakeElapsedMilliseconds();
    EXPECT_GE(elapsed, static_cast<float>(back));
    EXPECT_LT(elapsed, static_cast<float>(back) + 1000.0f);
    // The next step starts where this one ended, so no time is counted twice or lost.
    const DWORD taken = app.lastFrameTime;
    EXPECT_LE(timeGetTime() - taken, 1000u);
  }
}

TEST(FrameTiming, NoFrameWithoutADevice) {
  fenmarrow_test::UsePrivateEnvironment("timing");
  TestApp app;
  app.lastFrameTime = 1234;
  EXPECT_EQ(app.FrameStep(), E_FAIL);
  EXPECT_EQ(app.lastFrameTime, 1234u);
  EXPECT_EQ(app.frameCount, 0);
}

}  // namespace
