// The Microsoft C runtime's generator and _strtime, replacing the C library's for the system.
#include <windows.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Debug.h"

namespace {

uint32_t g_randState = 1;

// FENMARROW_CLOCK=HH:MM:SS as seconds of the day, or -1 when unset or malformed.
int FixedClockSeconds() {
  static const int seconds = [] {
    const char* text = std::getenv("FENMARROW_CLOCK");
    if (text == nullptr) return -1;
    unsigned h = 0, m = 0, s = 0;
    char tail = 0;
    if (std::sscanf(text, "%2u:%2u:%2u%c", &h, &m, &s, &tail) != 3 || h > 23 || m > 59 || s > 59) {
      std::fprintf(stderr, "fenmarrow: FENMARROW_CLOCK=%s is not HH:MM:SS; showing the real time\n", text);
      return -1;
    }
    return static_cast<int>(h * 3600 + m * 60 + s);
  }();
  return seconds;
}

}  // namespace

extern "C" {

int rand(void) {
  g_randState = g_randState * 214013u + 2531011u;
  return static_cast<int>((g_randState >> 16) & 0x7FFFu);
}

void srand(unsigned seed) { g_randState = seed; }

// The system seeds its generator with time(NULL): with a fixed clock the seconds are those of the
// clock's time of day, so a headless run repeats its random choices too.
time_t time(time_t* out) noexcept {
  time_t now = 0;
  if (int fixed = FixedClockSeconds(); fixed >= 0) {
    now = fixed;
  } else {
    timespec real{};
    clock_gettime(CLOCK_REALTIME, &real);
    now = real.tv_sec;
  }
  if (out != nullptr) *out = now;
  return now;
}

char* _strtime(char* buffer) {
  if (buffer == nullptr) return nullptr;
  int h = 0, m = 0, s = 0;
  if (int fixed = FixedClockSeconds(); fixed >= 0) {
    h = fixed / 3600;
    m = fixed / 60 % 60;
    s = fixed % 60;
  } else {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    h = local.tm_hour;
    m = local.tm_min;
    s = local.tm_sec;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
  std::memcpy(buffer, text, 9);
  return buffer;
}

}  // extern "C"
