// What the parts of the Win32 layer share among themselves.
#pragma once

#include <windows.h>

#include <cstdint>

namespace platform {

// Windows error codes for the layer's POSIX failures.
DWORD Win32ErrorFromErrno(int error);

// Milliseconds on the monotonic clock, never stepped (timers run on it, not on timeGetTime,
// which may follow the presented frames).
uint64_t MonotonicMs();

}  // namespace platform
