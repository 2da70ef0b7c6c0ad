// The count of presented frames, which the device advances and the clock of the window layer
// reads: with FENMARROW_TIMESTEP_MS=N, timeGetTime moves by exactly N ms per presented frame.
#pragma once

#include <cstdint>

namespace platform {

void NotePresentedFrame();           // called by the device after each Present
uint32_t PresentedFrameCount();      // frames presented since the process started

}  // namespace platform
