// The UI string table: loading, key lookup and the two texts cached at start-up.
#include "UiStrings.h"

#include "TextHelpers.h"

std::u16string g_uiStringLines[kUiStringLineCapacity];
int g_uiStringLineCount = 0;
std::string g_configDialogTitle;
std::string g_aboutLines[kAboutLineCount];

namespace {

constexpr int kUiStringsResourceId = 487;

// Key lines keep their first and last character ('#') and lower-case what lies between.
void LowerKeyLine(std::u16string& line) {
  if (line.empty() || line[0] != u'#' || line.size() < 3) return;
  for (size_t i = 1; i + 1 < line.size(); ++i)
    if (line[i] >= u'A' && line[i] <= u'Z') line[i] = static_cast<char16_t>(line[i] - u'A' + u'a');
}

// The line "#key#" matches, and so do "#key" and "#key" with one more character; a longer key
// that only begins with `key` does not.
bool IsKeyLineFor(const std::u16string& line, std::u16string_view key) {
  if (line.empty() || line[0] != u'#') return false;
  if (line.size() < key.size() + 1) return false;
  if (line.size() > key.size() + 2) return false;
  return std::u16string_view(line).substr(1, key.size()) == key;
}

void SplitAboutText(const std::string& text) {
  for (std::string& line : g_aboutLines) line.clear();
  int index = 0;
  for (char c : text) {
    if (c == '%') {
      if (++index == kAboutLineCount) break;
      continue;
    }
    g_aboutLines[index].push_back(c);
  }
}

}  // namespace

void LoadUiStringsFrom(const uint8_t* data, uint32_t size) {
  for (std::u16string& line : g_uiStringLines) line.clear();
  g_uiStringLineCount = 0;
  if (data != nullptr) {
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    while (cursor < end && g_uiStringLineCount < kUiStringLineCapacity) {
      std::u16string line = ReadUtf8Line(&cursor, end);
      LowerKeyLine(line);
      g_uiStringLines[g_uiStringLineCount++] = std::move(line);
    }
  }
  g_configDialogTitle = GetUiString(u"screensaver_configuration");
  SplitAboutText(GetUiString(u"about_window_text"));
}

void LoadUiStrings() {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  FindCustomData(kUiStringsResourceId, &data, &size);
  LoadUiStringsFrom(data, size);
}

std::string GetUiString(std::u16string_view key) {
  const std::u16string lowerKey = ToLowerAsciiWide(key);
  for (int i = 0; i + 1 < g_uiStringLineCount; ++i)
    if (IsKeyLineFor(g_uiStringLines[i], lowerKey)) return NarrowString(g_uiStringLines[i + 1]);
  return std::string();
}
