/*
 * Launches Xvfb as a child process and learns its display number through a pipe. The child writes
 * the number to descriptor 3, and Start reads it up to the newline before changing the
 * environment. Stop undoes the process and the folder but leaves the environment variables as
 * Start set them.
 */
#include "XvfbServer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace testsupport {

bool OnPath(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

bool XvfbServer::Start() {
  if (!OnPath("Xvfb")) return false;
  int ready[2];
  if (pipe(ready) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, ready[0]);  // first: it may be descriptor 3
  posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
  char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                  const_cast<char*>("-screen"), const_cast<char*>("0"), const_cast<char*>("1024x768x24"),
                  const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), nullptr};
  const bool started = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, a server that exits early gives end-of-file on the read
  // instead of a full timeout.
  close(ready[1]);
  if (!started) pid_ = -1;
  std::string number;
  pollfd wait{ready[0], POLLIN, 0};
  // The ten seconds apply to each byte, not to the whole number.
  while (started && poll(&wait, 1, 10000) == 1) {
    char c = 0;
    if (read(ready[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(ready[0]);
  // No digits means a failed spawn, an early exit or a timeout; Stop handles all three, since it
  // skips the kill when pid_ is -1.
  if (number.empty()) {
    Stop();
    return false;
  }
  display_ = ":" + number;
  setenv("DISPLAY", display_.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  char runtime[] = "/tmp/xvfb_tests_XXXXXX";
  if (mkdtemp(runtime) != nullptr) {
    runtime_ = runtime;
    setenv("XDG_RUNTIME_DIR", runtime, 1);
  }
  return true;
}

void XvfbServer::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Reaps the child, and makes sure it has exited before its folder is removed.
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
  display_.clear();
  if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
  runtime_.clear();
}

}  // namespace testsupport
