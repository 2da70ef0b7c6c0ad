// The default-settings text: parsing into key and value pairs, lookups and the defaults they set.
#include "DefaultSettings.h"

#include <climits>
#include <cstring>

#include "TextHelpers.h"

constinit DefaultSettingPair g_defaultSettingsPairs[kDefaultSettingsPairCapacity] = {};
constinit int g_defaultSettingsCount = 0;
constinit SaverSettings g_defaultSettings = kBuiltInSaverSettings;
constinit BYTE g_defaultUseBumpWater = static_cast<BYTE>(kUseBumpWaterSetting.builtInDefault);
constinit char g_webSiteUrl[kDefaultSettingTextCapacity] = "http://www.kestravon-studio.example/";

namespace {

constexpr int kDefaultSettingsResourceId = 499;

// The two messages, in code page 1251 as the program's other ANSI texts:
// "wrong format of file def_settings.txt" and "parameter not found in file def_settings.txt".
constexpr const char kBadFormatMessage[] =
    "\xed\xe5\xef\xf0\xe0\xe2\xe8\xeb\xfc\xed\xfb\xe9 \xf4\xee\xf0\xec\xe0\xf2 \xf4\xe0\xe9\xeb\xe0 def_settings.txt";
constexpr const char kMissingKeyMessage[] =
    "\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed \xef\xe0\xf0\xe0\xec\xe5\xf2\xf0 \xe2 \xf4\xe0\xe9\xeb\xe5 def_settings.txt";

constinit DefaultSettingsMessageBox g_messageBox = nullptr;

void ShowMessage(const char* text, const char* caption) {
  DefaultSettingsMessageBox show = g_messageBox != nullptr ? g_messageBox : MessageBoxA;
  show(nullptr, text, caption, MB_OK);
}

// Copies `text` into a fixed buffer with its NUL; false (buffer untouched) when it does not fit.
bool CopyToBuffer(std::string_view text, char (&buffer)[kDefaultSettingTextCapacity]) {
  if (text.size() >= sizeof buffer) return false;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}

// Fills the next pair; false when the key or the value does not fit its buffer. Once the
// table is full, further pairs are ignored.
bool StorePair(std::string_view key, std::string_view value) {
  if (g_defaultSettingsCount >= kDefaultSettingsPairCapacity) return true;
  DefaultSettingPair& pair = g_defaultSettingsPairs[g_defaultSettingsCount];
  if (key.size() >= sizeof pair.key || value.size() >= sizeof pair.value) return false;
  CopyToBuffer(key, pair.key);
  CopyToBuffer(value, pair.value);
  ++g_defaultSettingsCount;
  return true;
}

// The first pair whose key equals `lowerKey` without regard to ASCII case; null when none
// does, after the missing-key message.
const DefaultSettingPair* FindPair(const std::string& lowerKey) {
  for (int i = 0; i < g_defaultSettingsCount; ++i)
    if (ToLowerAscii(g_defaultSettingsPairs[i].key) == lowerKey) return &g_defaultSettingsPairs[i];
  ShowMessage(kMissingKeyMessage, lowerKey.c_str());
  return nullptr;
}

// Reads a number the way the C runtime's atoi does (optional sign, then digits), saturating at
// the int range instead of overflowing.
int ParseLeadingInt(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > static_cast<long long>(INT_MAX) + 1) magnitude = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return static_cast<int>(-magnitude);
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

int ValueOfSetting(std::string_view value) {
  if (value == "true") return 1;
  if (value == "false") return 0;
  return ParseLeadingInt(value);
}

// Looks `key` up as ApplyDefaultSettings needs it: true and the number when the text has the
// key, false (after the message) when it does not.
bool LookUpSettingValue(std::string_view key, int* number) {
  const DefaultSettingPair* pair = FindPair(ToLowerAscii(key));
  if (pair == nullptr) return false;
  *number = ValueOfSetting(ToLowerAscii(pair->value));
  return true;
}

// The value of `row`'s key goes to its field of g_defaultSettings, or to g_defaultUseBumpWater.
void ApplyDefault(const SettingDescription& row) {
  int number = 0;
  if (!LookUpSettingValue(row.defaultsKey, &number)) return;
  const int value = SettingFromDefaults(row, number);
  if (IsSaverSetting(row)) row.set(g_defaultSettings, value);
  else g_defaultUseBumpWater = static_cast<BYTE>(value);
}

}  // namespace

std::string ReadTextLine(const char** cursor, const char* end) {
  const char* start = *cursor;
  const char* p = start;
  while (p < end && *p != '\r') ++p;
  std::string line(start, p);
  if (p < end) {
    ++p;  // the CR
    if (p < end && *p == '\n') ++p;
  }
  *cursor = p;
  return line;
}

void StripSpacesAndComment(std::string& line) {
  size_t kept = 0;
  for (char c : line)
    if (static_cast<signed char>(c) > 32) line[kept++] = c;
  line.resize(kept);
  const size_t comment = line.find(';');
  if (comment != std::string::npos) line.resize(comment);
}

void ParseDefaultSettings(const char* text, uint32_t size) {
  if (text == nullptr) return;
  const char* cursor = text;
  const char* end = text + size;
  while (cursor < end) {
    std::string line = ReadTextLine(&cursor, end);
    StripSpacesAndComment(line);
    if (line.empty()) continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      ShowMessage(kBadFormatMessage, "");
      StorePair(line, line);
      continue;
    }
    // A line too long for the pair's buffers is one the parser cannot read.
    if (!StorePair(std::string_view(line).substr(0, equals), std::string_view(line).substr(equals + 1)))
      ShowMessage(kBadFormatMessage, "");
  }
}

void LoadDefaultSettings() {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  FindCustomData(kDefaultSettingsResourceId, &data, &size);
  ParseDefaultSettings(reinterpret_cast<const char*>(data), size);
  // Without the key the built-in address stays, rather than an empty one. The address keeps its
  // case: lowering it would break a path or query that the server reads case-sensitively.
  const DefaultSettingPair* pair = FindPair("main_web_site_url");
  if (pair != nullptr) CopyToBuffer(pair->value, g_webSiteUrl);
}

std::string GetDefaultSetting(std::string_view key) {
  const DefaultSettingPair* pair = FindPair(ToLowerAscii(key));
  return pair != nullptr ? ToLowerAscii(pair->value) : std::string();
}

int GetDefaultSettingValue(std::string_view key) { return ValueOfSetting(GetDefaultSetting(key)); }

void ApplyDefaultSettings() {
  for (int order = 0; order < kSettingCount; ++order)
    for (const SettingDescription& row : kSettings)
      if (row.defaultsOrder == order) ApplyDefault(row);
}

void SetDefaultSettingsMessageBoxForTesting(DefaultSettingsMessageBox messageBox) { g_messageBox = messageBox; }
