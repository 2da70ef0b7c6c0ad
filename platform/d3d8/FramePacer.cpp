#include "FramePacer.h"

namespace d3d8impl {

bool PresentIsPaced(bool shown, UINT presentationInterval) {
  return shown && presentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
}

int64_t RefreshPeriodNs(int refreshHz) { return 1000000000LL / (refreshHz > 0 ? refreshHz : 60); }

void FramePacer::Configure(bool paced, int refreshHz) {
  paced_ = paced;
  period_ = RefreshPeriodNs(refreshHz);
  last_ = -1;
}

int64_t FramePacer::ResumeAt(int64_t now) {
  if (!paced_) return now;
  const int64_t due = last_ + period_;
  // A frame that arrives within an eighth of a period of its due time was held by the driver's
  // own wait for the refresh (or took that long to draw): it starts the next period itself.
  if (last_ < 0 || now >= due - period_ / 8) {
    last_ = now;
    return now;
  }
  // The next period starts at the due time, not at the wake-up, so late wake-ups do not add up.
  last_ = due;
  return due;
}

}  // namespace d3d8impl
