// Errors, time, the version and the command line (kernel32, winmm).
#include <windows.h>

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Debug.h"
#include "FrameClock.h"
#include "LayerInternal.h"

namespace {

// Answers questions about errors, time, the Windows version and the command line from the state
// below and the system clock. With a time step set, timeGetTime and GetTickCount advance with
// presented frames, while MonotonicMs and Sleep keep to real time. The command line comes from
// SetCommandLine, or from the kernel on the first GetCommandLineA if that was never called. The
// last error is kept per thread; the rest is shared by the process.
thread_local DWORD t_lastError = 0;
bool g_win9x = false;
std::string g_commandLine;
// Kept apart from the string, since a line that was set may be empty.
bool g_commandLineSet = false;

// FENMARROW_TIMESTEP_MS=N, read once; 0 when unset or not a positive number.
DWORD TimeStepMs() {
  static const DWORD step = [] {
    const char* text = std::getenv("FENMARROW_TIMESTEP_MS");
    if (text == nullptr || *text == '\0') return DWORD{0};
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 10);
    // Trailing text such as "16ms" is refused, and "-5" wraps to a huge number that the upper
    // limit catches.
    if (*end != '\0' || value == 0 || value > 1000000ul) {
      WARN("win32", "FENMARROW_TIMESTEP_MS=%s is not a step in milliseconds; using the real clock", text);
      return DWORD{0};
    }
    return static_cast<DWORD>(value);
  }();
  return step;
}

// Windows quoting: an argument with blanks, tabs or quotes (or an empty one) is quoted; a
// quote inside is escaped with a backslash, and backslashes right before a quote are doubled.
void AppendQuoted(std::string& line, const char* argument) {
  bool needsQuotes = *argument == '\0' || std::strpbrk(argument, " \t\"") != nullptr;
  if (!needsQuotes) {
    line += argument;
    return;
  }
  line += '"';
  // Backslashes are held back until the next character shows whether they must be doubled. For
  // x\"y, one is pending at the quote, so 1 * 2 + 1 = 3 are written before it.
  size_t backslashes = 0;
  for (const char* p = argument; *p != '\0'; ++p) {
    if (*p == '\\') {
      ++backslashes;
      continue;
    }
    if (*p == '"') line.append(backslashes * 2 + 1, '\\');
    else line.append(backslashes, '\\');
    backslashes = 0;
    line += *p;
  }
  // Doubled because the closing quote follows; a single one would escape it.
  line.append(backslashes * 2, '\\');
  line += '"';
}

}  // namespace

uint64_t platform::MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

DWORD timeGetTime() {
  // Fixed at the first call as the base for stepped time: with a step of 40, 25 presented frames
  // read as start + 1000.
  static const uint64_t start = platform::MonotonicMs();
  if (DWORD step = TimeStepMs(); step != 0)
    return static_cast<DWORD>(start + static_cast<uint64_t>(step) * platform::PresentedFrameCount());
  return static_cast<DWORD>(platform::MonotonicMs());
}

DWORD GetTickCount() { return timeGetTime(); }

void Sleep(DWORD milliseconds) {
  // Split because nanosleep takes less than a second of nanoseconds: 1500 gives 1 s and 500000000
  // ns.
  timespec wait{static_cast<time_t>(milliseconds / 1000u), static_cast<long>(milliseconds % 1000u) * 1000000L};
  // A signal ends the wait early and leaves the remainder in wait, so the loop sleeps only what is
  // left.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (info == nullptr || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Reports Windows 98 (4.10.1998) or Windows XP (5.1.2600).
  info->dwMajorVersion = g_win9x ? 4 : 5;
  info->dwMinorVersion = g_win9x ? 10 : 1;
  info->dwBuildNumber = g_win9x ? 1998 : 2600;
  info->dwPlatformId = g_win9x ? VER_PLATFORM_WIN32_WINDOWS : VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}

void platform::SetWindows9xForTesting(bool win9x) { g_win9x = win9x; }

void platform::SetCommandLine(int argc, char** argv) {
  // Rebuilding may move the buffer, so pointers from an earlier GetCommandLineA do not survive
  // this call.
  g_commandLine.clear();
  for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    if (i != 0) g_commandLine += ' ';
    AppendQuoted(g_commandLine, argv[i]);
  }
  g_commandLineSet = true;
}

LPSTR GetCommandLineA() {
  if (!g_commandLineSet) {
    // main did not hand its arguments over: the kernel knows them too.
    WARN("win32", "no command line was handed to the layer; reading the process's own");
    std::vector<std::string> args;
    if (FILE* file = std::fopen("/proc/self/cmdline", "rb")) {
      std::string current;
      for (int c; (c = std::fgetc(file)) != EOF;) {
        // The kernel ends each argument with a zero byte, so empty arguments are kept too.
        if (c == '\0') {
          args.push_back(current);
          current.clear();
        } else {
          current += static_cast<char>(c);
        }
      }
      std::fclose(file);
    }
    std::vector<char*> argv;
    // These pointers reach into args, which must stay unchanged until SetCommandLine has copied
    // the text.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Also marks the line as set, so this happens once even if the file could not be opened.
    platform::SetCommandLine(static_cast<int>(args.size()), argv.data());
  }
  return g_commandLine.data();
}
