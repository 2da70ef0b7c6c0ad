// An Xvfb server for the tests of one program: it picks a free display itself (-displayfd) and
// reports it once it is ready, so suites that start servers at the same time never meet.
// Start sets DISPLAY to it, unsets WAYLAND_DISPLAY and points XDG_RUNTIME_DIR at a private
// folder, so the test windows stay out of the sight of anything running on the machine's own
// desktop. Start before the layer starts SDL.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class XvfbServer {
 public:
  // False (and nothing started) when Xvfb is missing or does not come up within 10 s.
  bool Start();
  // Ends the server and removes the runtime folder; also when Start failed.
  void Stop();
  // ":N", or empty when not running.
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string runtime_;
};

// Whether a program is on PATH.
bool OnPath(const char* program);
// What a shell command writes to standard output.
std::string CommandOutput(const std::string& command);

}  // namespace testsupport
