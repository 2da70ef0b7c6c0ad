// Makes a test program run headless whatever display the machine has, before the layer
// starts SDL. Include in one file of each test program that opens windows.
#pragma once

#include <cstdlib>

namespace win32_tests {

inline const bool kHeadless = [] {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  return true;
}();

}  // namespace win32_tests
