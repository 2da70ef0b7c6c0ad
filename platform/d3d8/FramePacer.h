// Frame pacing of Present. Direct3D 8's default presentation interval shows one frame per
// display refresh. The GL context asks the driver to wait for vertical blank, but some do not
// (Xvfb, some compositors): then frames would follow each other as fast as they are drawn. The
// pacer holds them to the refresh period instead, and stays out of the way of a driver that
// does wait. Headless runs (tests, captures) and the immediate interval are never paced.
#pragma once

#include <d3d8.h>

#include <cstdint>

namespace d3d8impl {

// Whether a device's Present should keep to the display's refresh: only when its frames are
// shown in a window, and its presentation interval is not IMMEDIATE.
bool PresentIsPaced(bool shown, UINT presentationInterval);

// Nanoseconds between refreshes at `refreshHz`; displays that report no rate count as 60 Hz.
int64_t RefreshPeriodNs(int refreshHz);

class FramePacer {
 public:
  // paced: PresentIsPaced; refreshHz: the display's rate, 0 when unknown.
  void Configure(bool paced, int refreshHz);

  // Called right after a frame went to the display, with the monotonic time in nanoseconds.
  // Returns when the caller should continue: `now` when no wait is due (unpaced, the driver
  // waited for the refresh itself, or the frame took a period or more), else the end of the
  // refresh period that began with the previous frame.
  int64_t ResumeAt(int64_t now);

 private:
  bool paced_ = false;
  int64_t period_ = 0;
  int64_t last_ = -1;  // when the previous frame's period began; -1 before the first frame
};

}  // namespace d3d8impl
