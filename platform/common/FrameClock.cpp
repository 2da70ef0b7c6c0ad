#include "FrameClock.h"

namespace platform {
namespace {
uint32_t g_presentedFrames = 0;  // one thread: the saver's
}

void NotePresentedFrame() { ++g_presentedFrames; }
uint32_t PresentedFrameCount() { return g_presentedFrames; }

}  // namespace platform
