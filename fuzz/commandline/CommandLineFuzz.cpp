// The saver's command line on arbitrary text: a mode from 0 to 4, and a handle only when the
// digits fit in 32 bits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "DefaultSettings.h"
#include "SaverApp.h"

namespace {
int Quiet(HWND, LPCSTR, LPCSTR, UINT) {
  return IDOK;
}

SaverApp& App() {
  static SaverApp* app = [] {
    SetDefaultSettingsMessageBoxForTesting(Quiet);  // this build has no resources to parse
    return new SaverApp();
  }();
  return *app;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // stops at an inner zero
  SaverApp& app = App();
  const int mode = app.ParseCommandLine(text.c_str());
  if (mode < kModeConfig || mode > kModePassword) {
    std::abort();
  }
  if (reinterpret_cast<uintptr_t>(app.parentWindow) > 0xFFFFFFFFu) {
    std::abort();
  }
  return 0;
}
