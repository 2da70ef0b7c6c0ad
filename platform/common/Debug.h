// The layer's own debug channel, to standard error, off by default.
//
// FENMARROW_DEBUG=trace,warn,fixme,err (or "all") switches levels on:
//   trace: calls into the layer
//   warn:  the caller broke a rule of the API
//   fixme: legal, but outside the subset we implement (grep for these to list the gaps)
//   err:   our own fault
// The channel never writes files; the system's own Log is a separate thing.
#pragma once

namespace platform {

enum class DebugLevel { Trace = 0, Warn = 1, Fixme = 2, Err = 3 };

bool DebugEnabled(DebugLevel level);
void DebugPrint(DebugLevel level, const char* channel, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace platform

#define PLATFORM_DEBUG_(level, channel, ...)                                          \
  do {                                                                               \
    if (::platform::DebugEnabled(level))                                             \
      ::platform::DebugPrint(level, channel, __func__, __VA_ARGS__);                 \
  } while (0)

#define TRACE(channel, ...) PLATFORM_DEBUG_(::platform::DebugLevel::Trace, channel, __VA_ARGS__)
#define WARN(channel, ...) PLATFORM_DEBUG_(::platform::DebugLevel::Warn, channel, __VA_ARGS__)
#define FIXME(channel, ...) PLATFORM_DEBUG_(::platform::DebugLevel::Fixme, channel, __VA_ARGS__)
#define ERR(channel, ...) PLATFORM_DEBUG_(::platform::DebugLevel::Err, channel, __VA_ARGS__)
