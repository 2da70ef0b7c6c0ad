/*
 * Prints leveled diagnostics to standard error. The header's macros ask DebugEnabled first, so a
 * message whose level is off is neither formatted nor has its arguments evaluated.
 */
#include "Debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

const char* const kLevelNames[] = {"trace", "warn", "fixme", "err"};

// Parsed once: a bit per level from FENMARROW_DEBUG.
unsigned EnabledLevels() {
  static const unsigned levels = [] {
    const char* setting = std::getenv("FENMARROW_DEBUG");
    if (setting == nullptr) return 0u;
    if (std::strstr(setting, "all") != nullptr) return 0xFu;
    unsigned bits = 0;
    // A level's number is both its index in kLevelNames and its bit, so "warn,err" gives 0b1010.
    // This is a substring search: separators and order don't matter.
    for (unsigned i = 0; i < 4; ++i)
      if (std::strstr(setting, kLevelNames[i]) != nullptr) bits |= 1u << i;
    return bits;
  }();
  return levels;
}

}  // namespace

bool DebugEnabled(DebugLevel level) { return (EnabledLevels() >> static_cast<unsigned>(level)) & 1u; }

void DebugPrint(DebugLevel level, const char* channel, const char* function, const char* format, ...) {
  std::fprintf(stderr, "%s:%s:%s ", kLevelNames[static_cast<unsigned>(level)], channel, function);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

}  // namespace platform
