// Child processes for the tests: the saver itself, Xvfb, xwininfo.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace fenmarrow_test {

// Starts `args` (args[0] a path, or a name looked up on PATH) with the test's environment plus
// `extraEnvironment` ("NAME=value"). Returns the child's id, or -1.
inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment = {}) {
  std::vector<char*> argv;
  for (const std::string& a : args) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  // The extra entries replace inherited ones of the same name.
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env = extraEnvironment;
  for (char** e = environ; *e != nullptr; ++e) {
    bool replaced = false;
    for (const std::string& extra : extraEnvironment) {
      replaced = replaced || nameOf(extra) == nameOf(*e);
    }
    if (!replaced) {
      env.emplace_back(*e);
    }
  }
  std::vector<char*> envp;
  for (std::string& e : env) {
    envp.push_back(e.data());
  }
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
    return -1;
  }
  return pid;
}

// Ends a child this test started and reaps it.
inline void Stop(pid_t pid) {
  if (pid <= 0) {
    return;
  }
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return;
    }
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

// How a child this test started ended: its exit status, 128 + the signal that ended it, or -1
// when it still ran after `seconds` (it is then stopped).
inline int WaitForExit(pid_t pid, int seconds) {
  int status = 0;
  for (int waited = 0; waited < seconds * 100; ++waited) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    usleep(10000);
  }
  Stop(pid);
  return -1;
}

// The standard output of a command line run through popen (fixed arguments only).
inline std::string Capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return out;
  }
  char buffer[512];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
    out.append(buffer, n);
  }
  pclose(pipe);
  return out;
}

inline bool OnPath(const char* program) {
  return !Capture(std::string("command -v ") + program + " 2>/dev/null").empty();
}

// The saver executable of this build.
inline std::string SaverExecutable() {
  return std::string(FENMARROW_BINARY_DIR) + "/bin/fenmarrow";
}

// The framework's own saver: the base application without the scene (FrameworkSaver.cpp).
inline std::string FrameworkSaverExecutable() {
  return std::string(FENMARROW_BINARY_DIR) + "/tests/framework_saver";
}

}  // namespace fenmarrow_test
