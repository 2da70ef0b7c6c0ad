// ShellExecuteA: only "open" of an http or https address, through xdg-open with an argument
// vector (never a shell), so an address can never become a command.
#include <windows.h>

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <string>
#include <thread>

#include "Debug.h"

extern char** environ;

namespace {

std::string g_opener = "xdg-open";

bool IsWebAddress(const char* text) {
  if (strncasecmp(text, "http://", 7) != 0 && strncasecmp(text, "https://", 8) != 0) return false;
  size_t prefix = strncasecmp(text, "http://", 7) == 0 ? 7 : 8;
  if (text[prefix] == '\0') return false;
  for (const char* p = text; *p != '\0'; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c <= 0x20 || c == 0x7F) return false;  // no blanks or control characters
  }
  return true;
}

HINSTANCE Result(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

}  // namespace

void platform::SetUrlOpenerForTesting(const char* program) { g_opener = program != nullptr ? program : "xdg-open"; }

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
  if (operation != nullptr && strcasecmp(operation, "open") != 0) {
    WARN("win32", "verb %s refused", operation);
    return Result(SE_ERR_NOASSOC);
  }
  if (file == nullptr || !IsWebAddress(file)) {
    WARN("win32", "only http and https addresses are opened");
    return Result(SE_ERR_NOASSOC);
  }
  if ((parameters != nullptr && *parameters != '\0') || (directory != nullptr && *directory != '\0'))
    FIXME("win32", "parameters and folder are not used for an address");
  std::string program = g_opener, address = file;
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    WARN("win32", "cannot start %s", program.c_str());
    return Result(SE_ERR_FNF);
  }
  // The opener hands the address to the browser and ends; reap it without waiting here.
  std::thread([child] {
    int status = 0;
    waitpid(child, &status, 0);
  }).detach();
  return Result(42);
}
