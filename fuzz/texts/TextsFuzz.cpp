// Feeds one input to both text parsers and looks a few keys up in each.
#include <cstddef>
#include <cstdint>

#include "DefaultSettings.h"
#include "UiStrings.h"

namespace {

int IgnoreMessage(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t length = static_cast<uint32_t>(size > 1u << 20 ? 1u << 20 : size);

  LoadUiStringsFrom(data, length);
  GetUiString(u"about");
  GetUiString(u"");

  SetDefaultSettingsMessageBoxForTesting(IgnoreMessage);
  g_defaultSettingsCount = 0;
  g_defaultSettings = kBuiltInSaverSettings;
  ParseDefaultSettings(reinterpret_cast<const char*>(data), length);
  ApplyDefaultSettings();
  GetDefaultSetting("main_web_site_url");
  return 0;
}
