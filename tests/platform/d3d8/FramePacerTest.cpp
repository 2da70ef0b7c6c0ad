// Frame pacing of Present: which devices keep to the display's refresh, and when the pacer
// makes a frame wait, with the driver waiting for the refresh itself and without.
#include <gtest/gtest.h>

#include <vector>

#include "FramePacer.h"

namespace {

using d3d8impl::FramePacer;

TEST(FramePacing, OnlyShownFramesWithAnIntervalArePaced) {
  struct Case {
    const char* kind;
    bool shown;
    UINT interval;
    bool paced;
  };
  const Case cases[] = {
      {"window, default interval", true, D3DPRESENT_INTERVAL_DEFAULT, true},
      {"window, interval one", true, D3DPRESENT_INTERVAL_ONE, true},
      {"window, immediate", true, D3DPRESENT_INTERVAL_IMMEDIATE, false},
      {"headless, default interval", false, D3DPRESENT_INTERVAL_DEFAULT, false},
      {"headless, immediate", false, D3DPRESENT_INTERVAL_IMMEDIATE, false},
  };
  for (const Case& c : cases) EXPECT_EQ(d3d8impl::PresentIsPaced(c.shown, c.interval), c.paced) << c.kind;
}

TEST(FramePacing, DisplaysWithoutARateCountAsSixtyHertz) {
  EXPECT_EQ(d3d8impl::RefreshPeriodNs(0), 16666666);
  EXPECT_EQ(d3d8impl::RefreshPeriodNs(60), 16666666);
  EXPECT_EQ(d3d8impl::RefreshPeriodNs(75), 13333333);
}

// Frames that each take `drawNs` to draw and reach the pacer that long after the previous one
// resumed, plus `driverWaitNs` that the driver's swap spends waiting; the times they resume.
std::vector<int64_t> Resumes(FramePacer* pacer, int frames, int64_t drawNs, int64_t driverWaitNs) {
  std::vector<int64_t> resumes;
  int64_t now = 1000000000;
  for (int i = 0; i < frames; ++i) {
    now += drawNs + driverWaitNs;
    const int64_t resume = pacer->ResumeAt(now);
    EXPECT_GE(resume, now) << "frame " << i;
    resumes.push_back(resume);
    now = resume + 30000;  // waking up a little late
  }
  return resumes;
}

TEST(FramePacing, ADriverThatDoesNotWaitIsHeldToTheRefreshPeriod) {
  FramePacer pacer;
  pacer.Configure(true, 60);
  const std::vector<int64_t> resumes = Resumes(&pacer, 60, 2000000, 0);
  // One frame per period from the first on, late wake-ups not adding up.
  for (size_t i = 1; i < resumes.size(); ++i) EXPECT_EQ(resumes[i] - resumes[0], 16666666 * static_cast<int64_t>(i));
}

TEST(FramePacing, NoWaitWhereTheDriverWaitsOrTheFrameIsSlowOrPacingIsOff) {
  struct Case {
    const char* what;
    bool paced;
    int64_t drawNs, driverWaitNs;
  };
  const Case cases[] = {
      {"the driver waits for each refresh", true, 3000000, 16666666 - 3000000 - 30000},
      {"frames take longer than a period", true, 25000000, 0},
      {"frames take nearly a period", true, 15500000, 0},
      {"unpaced, fast frames", false, 1000000, 0},
  };
  for (const Case& c : cases) {
    FramePacer pacer;
    pacer.Configure(c.paced, 60);
    int64_t now = 5000000000;
    for (int i = 0; i < 30; ++i) {
      now += c.drawNs + c.driverWaitNs;
      EXPECT_EQ(pacer.ResumeAt(now), now) << c.what << ", frame " << i;
      now += 30000;
    }
  }
}

TEST(FramePacing, AStallStartsThePeriodsAfresh) {
  FramePacer pacer;
  pacer.Configure(true, 60);
  EXPECT_EQ(pacer.ResumeAt(1000000000), 1000000000);
  EXPECT_EQ(pacer.ResumeAt(1002000000), 1016666666);  // waits out its period
  EXPECT_EQ(pacer.ResumeAt(1500000000), 1500000000);  // half a second later: no catching up
  EXPECT_EQ(pacer.ResumeAt(1501000000), 1516666666);
}

}  // namespace
