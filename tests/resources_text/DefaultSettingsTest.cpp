// The default-settings text: line reading, stripping, pairs, lookups, messages and the defaults.
#include "DefaultSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "LayerTesting.h"

namespace {

// The two messages as the program stores them, in code page 1251.
const std::string kBadFormat =
    "\xed\xe5\xef\xf0\xe0\xe2\xe8\xeb\xfc\xed\xfb\xe9 \xf4\xee\xf0\xec\xe0\xf2 \xf4\xe0\xe9\xeb\xe0 def_settings.txt";
const std::string kMissingKey =
    "\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed \xef\xe0\xf0\xe0\xec\xe5\xf2\xf0 \xe2 \xf4\xe0\xe9\xeb\xe5 def_settings.txt";

// One captured message box call, with its strings copied so that they can be compared after the
// call has returned.
struct Message {
  std::string text;
  std::string caption;
  UINT type;
};
// Filled by RecordMessage in call order and emptied by Reset, so each test of the fixture starts
// with none.
std::vector<Message> g_messages;

// Stands in for the message box and returns IDOK at once, so no test waits for a click. Every call
// is also checked to have no owner window.
int RecordMessage(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  EXPECT_EQ(owner, nullptr);
  g_messages.push_back({text, caption, type});
  return IDOK;
}

// A missing-key message carries the lower-cased key as its caption, so this list shows which
// lookups failed and in what order.
std::vector<std::string> Captions() {
  std::vector<std::string> captions;
  for (const Message& m : g_messages) captions.push_back(m.caption);
  return captions;
}

// The settings live in globals, so the fixture puts them back before and after each test. The web
// address is handled apart from Reset: the constructor saves it before SetUp runs, and TearDown
// copies it back.
class DefaultSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultSettingsMessageBoxForTesting(RecordMessage);
    Reset();
  }
  void TearDown() override {
    Reset();
    SetDefaultSettingsMessageBoxForTesting(nullptr);
    std::strcpy(g_webSiteUrl, savedUrl);
  }
  static void Reset() {
    // Only the count goes back to 0; the texts in the pair array are left as they are.
    g_defaultSettingsCount = 0;
    g_defaultSettings = kBuiltInSaverSettings;
    g_defaultUseBumpWater = 1;
    g_messages.clear();
  }
  // The length is passed without the terminating zero, so the parser has to stop by size.
  static void Parse(const std::string& text) {
    ParseDefaultSettings(text.data(), static_cast<uint32_t>(text.size()));
  }
  char savedUrl[kDefaultSettingTextCapacity] = {};
  void SaveUrl() { std::strcpy(savedUrl, g_webSiteUrl); }
  DefaultSettingsTest() { SaveUrl(); }
};

// A carriage return ends a line with or without a line feed after it, while a line feed on its own
// stays in the text, as in "c=3\nd". Two line ends in a row give an empty line. After the final
// "e\r" the cursor stands exactly at the end.
TEST(ReadTextLineTest, SplitsAtCarriageReturnsAndStopsAtTheEnd) {
  const std::string text = "a=1\r\nb=2\rc=3\nd\r\n\r\ne\r";
  const char* cursor = text.data();
  const char* end = text.data() + text.size();
  const std::string expected[] = {"a=1", "b=2", "c=3\nd", "", "e"};
  for (const std::string& line : expected) EXPECT_EQ(ReadTextLine(&cursor, end), line);
  EXPECT_EQ(cursor, end);
}

// Bytes up to the space and bytes from 0x80 up are dropped wherever they stand, even inside a
// value, so "a b" becomes "ab". 0x7F is kept. The first ';' cuts off the rest of the line.
TEST(StripSpacesAndCommentTest, DropsBlanksControlsHighBytesAndComments) {
  const struct {
    const char* line;
    const char* stripped;
  } cases[] = {
      {" MusicVolume = 75 ; comment", "MusicVolume=75"},
      {"name = a b", "name=ab"},
      {"x=a;b;c", "x=a"},
      {"\tkey\x01=\x7F" "v\n", "key=\x7Fv"},
      {"key=\xcf\xf0\xe8 1", "key=1"},
      {"; \xea\xee\xec\xec\xe5\xed\xf2\xe0\xf0\xe8\xe9", ""},
      {"   \t ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Stripping changes the string in place, so each case works on its own copy.
    std::string line = c.line;
    StripSpacesAndComment(line);
    EXPECT_EQ(line, c.stripped);
  }
}

// The stored spelling and the asked spelling of a key may differ in case. Values are lowered on
// the way out, which is why FALSE reads as "false" and then as the number 0.
TEST_F(DefaultSettingsTest, KeysMatchInAnyCaseAndValuesComeOutLowered) {
  Parse("showfps=FALSE\r\nMusicVolume = 75 ; comment\r\nMain_Web_Site_URL = HTTP://Example.COM/Page\r\n");
  EXPECT_EQ(GetDefaultSetting("ShowFPS"), "false");
  EXPECT_EQ(GetDefaultSettingValue("SHOWFPS"), 0);
  EXPECT_EQ(GetDefaultSettingValue("musicvolume"), 75);
  EXPECT_EQ(GetDefaultSetting("main_web_site_url"), "http://example.com/page");
  EXPECT_TRUE(g_messages.empty());
}

// The whole word "true" in any case gives 1, but "true1" gives 0. Otherwise leading digits with an
// optional sign count, so "12abc" gives 12 and "abc" gives 0. Values beyond the int range stop at
// its limits: 99999999999 becomes INT_MAX.
TEST_F(DefaultSettingsTest, NumbersReadLikeAtoiWithoutOverflow) {
  Parse("t=TRUE\r\nf=false\r\nn=12abc\r\nw=abc\r\nneg=-7\r\npos=+8\r\nbig=99999999999\r\nsmall=-99999999999\r\n"
        "empty=\r\nhalf=true1\r\n");
  const struct {
    const char* key;
    int value;
  } cases[] = {{"t", 1},         {"f", 0},  {"n", 12},       {"w", 0},         {"neg", -7},
               {"pos", 8},       {"big", INT_MAX}, {"small", INT_MIN}, {"empty", 0}, {"half", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(GetDefaultSettingValue(c.key), c.value);
  }
  // An empty or non-numeric value still belongs to a key that was found, so its 0 comes without a
  // message.
  EXPECT_TRUE(g_messages.empty());
}

// Comment-only and blank lines add no pair, which leaves three. A repeated key is stored as well,
// but a lookup returns the first match. The split is at the first '=', so "q=a=b" has the value
// "a=b".
TEST_F(DefaultSettingsTest, PairsKeepOrderFirstKeyWinsAndExtraEqualsBelongToTheValue) {
  Parse("; comment only\r\n\r\n   \r\nk=first\r\nK=second\r\nq=a=b\r\n");
  ASSERT_EQ(g_defaultSettingsCount, 3);
  EXPECT_STREQ(g_defaultSettingsPairs[1].key, "K");
  EXPECT_EQ(GetDefaultSetting("k"), "first");
  EXPECT_EQ(GetDefaultSetting("q"), "a=b");
  EXPECT_TRUE(g_messages.empty());
}

// After stripping, "abc" is left. It is reported, then stored as both key and value, and parsing
// goes on to the next line.
TEST_F(DefaultSettingsTest, LineWithoutEqualsShowsTheFormatMessageAndIsKept) {
  Parse("abc ; no equals\r\nx=1\r\n");
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0].text, kBadFormat);
  EXPECT_EQ(g_messages[0].caption, "");
  EXPECT_EQ(g_messages[0].type, MB_OK);
  ASSERT_EQ(g_defaultSettingsCount, 2);
  EXPECT_STREQ(g_defaultSettingsPairs[0].key, "abc");
  EXPECT_STREQ(g_defaultSettingsPairs[0].value, "abc");
  EXPECT_EQ(GetDefaultSetting("x"), "1");
}

// Both lookups report the key, so a repeated miss shows its message again; nothing remembers that
// it was already reported.
TEST_F(DefaultSettingsTest, MissingKeyShowsItsMessageAndGivesEmpty) {
  Parse("x=1\r\n");
  EXPECT_EQ(GetDefaultSetting("NoSuchKey"), "");
  EXPECT_EQ(GetDefaultSettingValue("NoSuchKey"), 0);
  ASSERT_EQ(g_messages.size(), 2u);
  EXPECT_EQ(g_messages[0].text, kMissingKey);
  EXPECT_EQ(g_messages[0].caption, "nosuchkey");
  EXPECT_EQ(g_messages[0].type, MB_OK);
}

TEST_F(DefaultSettingsTest, OverlongAndSurplusLinesNeverPassTheTable) {
  // Exactly the capacity in length, so one character too long once the terminating zero is
  // counted. The text below tries it as a value, as a key and as a line without '='.
  const std::string longText(kDefaultSettingTextCapacity, 'v');
  std::string text = "longvalue=" + longText + "\r\n" + longText + "=1\r\n" + longText + "\r\n";
  text += "fits=" + std::string(kDefaultSettingTextCapacity - 1, 'w') + "\r\n";
  // Twenty more pairs than the table holds. The surplus is dropped silently, since the message
  // count below stays at three.
  for (int i = 0; i < kDefaultSettingsPairCapacity + 20; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  Parse(text);
  // Each of the three over-long lines is reported once and dropped.
  EXPECT_EQ(g_messages.size(), 3u);
  for (const Message& m : g_messages) EXPECT_EQ(m.text, kBadFormat);
  EXPECT_EQ(g_defaultSettingsCount, kDefaultSettingsPairCapacity);
  EXPECT_EQ(GetDefaultSetting("fits").size(), static_cast<size_t>(kDefaultSettingTextCapacity - 1));
  // "fits" takes the first of the 100 places, so k0 to k98 fill the other 99 and k99 is the first
  // pair left out.
  EXPECT_EQ(GetDefaultSettingValue("k98"), 98);
  // Cleared so that the count at the end covers just the two failed lookups.
  g_messages.clear();
  EXPECT_EQ(GetDefaultSetting("k99"), "");
  EXPECT_EQ(GetDefaultSetting("longvalue"), "");
  EXPECT_EQ(g_messages.size(), 2u);
}

// Five of the fourteen keys that ApplyDefaultSettings looks up are given, so nine are reported.
// The web address is not among them, because LoadDefaultSettings reads it.
TEST_F(DefaultSettingsTest, ApplyStoresByKindAndKeepsBuiltInsOfMissingKeys) {
  Parse("GammControl = 300\r\nDigClock_24H = 2\r\nMusicVolume = 75\r\nUseBumpWater = false\r\nMW = 1024\r\n");
  ApplyDefaultSettings();
  // The gamma value is kept in one byte: 300 - 256 = 44.
  EXPECT_EQ(g_defaultSettings.GmCntrl, 44);
  // A switch is stored as 0 or 1, so the 2 in the text becomes 1.
  EXPECT_EQ(g_defaultSettings.DigClock_24H, 1);
  EXPECT_EQ(g_defaultSettings.MusicVolume, 75);
  EXPECT_EQ(g_defaultSettings.Width, 1024);
  EXPECT_EQ(g_defaultUseBumpWater, 0);
  // Everything else keeps its built-in value, and each missing key is reported in lookup order.
  SaverSettings expected = kBuiltInSaverSettings;
  expected.GmCntrl = 44;
  expected.DigClock_24H = 1;
  expected.MusicVolume = 75;
  expected.Width = 1024;
  EXPECT_EQ(g_defaultSettings, expected);
  const std::vector<std::string> missing = {"exitonmousemove", "fsaa", "mbitcount", "mh", "music",
                                            "sfx", "showfps", "showtime", "usedktpset"};
  EXPECT_EQ(Captions(), missing);
}

// With no resource there are no pairs, so every lookup fails. The address comes first in the
// captions because LoadDefaultSettings asks for it, and the fourteen keys of ApplyDefaultSettings
// follow.
TEST_F(DefaultSettingsTest, MissingResourceReportsEveryKeyAndKeepsEveryBuiltIn) {
  const platform::EmbeddedResourceTable empty = {nullptr, 0};
  platform::SetEmbeddedResourceTableForTesting(&empty);
  LoadDefaultSettings();
  platform::SetEmbeddedResourceTableForTesting(nullptr);
  // A failed lookup gives an empty string, which must not overwrite the address already there.
  EXPECT_STREQ(g_webSiteUrl, savedUrl);
  ApplyDefaultSettings();
  const std::vector<std::string> missing = {"main_web_site_url", "usebumpwater", "digclock_24h",
                                            "exitonmousemove", "fsaa", "gammcontrol", "mbitcount",
                                            "mh", "mw", "music", "sfx", "musicvolume", "showfps",
                                            "showtime", "usedktpset"};
  EXPECT_EQ(Captions(), missing);
  EXPECT_EQ(g_defaultSettings, kBuiltInSaverSettings);
  EXPECT_EQ(g_defaultUseBumpWater, 1);
}

// Only the web address keeps the case it is written in: the part after the host name may be
// case-sensitive. A plain lookup of the same key still gives it lower-cased.
TEST_F(DefaultSettingsTest, WebAddressKeepsItsCase) {
  // The resource entry below ends one byte before the array does, which leaves out the terminating
  // zero.
  static const unsigned char kText[] = "main_web_site_url = https://Kestravon.example/Saver?Name=Fenmarrow\r\n";
  const platform::EmbeddedResource entries[] = {
      {"CUSTOMDATA", 0, nullptr, 499, kText, kText + sizeof(kText) - 1}};
  const platform::EmbeddedResourceTable table = {entries, 1};
  platform::SetEmbeddedResourceTableForTesting(&table);
  LoadDefaultSettings();
  platform::SetEmbeddedResourceTableForTesting(nullptr);
  EXPECT_STREQ(g_webSiteUrl, "https://Kestravon.example/Saver?Name=Fenmarrow");
  // The parsed pairs outlive the swap of the resource table, so the lookup still works here.
  EXPECT_EQ(GetDefaultSetting("main_web_site_url"), "https://kestravon.example/saver?name=fenmarrow");
}

TEST_F(DefaultSettingsTest, BuiltInTextGivesTheShippedDefaults) {
  LoadDefaultSettings();
  ApplyDefaultSettings();
  // No message means that the built-in text holds every key the two calls ask for. On a failure
  // the first caption names the missing one.
  EXPECT_TRUE(g_messages.empty()) << g_messages.size() << " messages, first caption "
                                  << (g_messages.empty() ? "" : g_messages[0].caption);
  const SaverSettings shipped = {/*ShowFPS*/ 0, /*ExitOnMouseMove*/ 0, /*ShowTime*/ 1, /*Music*/ 1, /*SFX*/ 1,
                                 /*MusicVolume*/ 75, /*Width*/ 800, /*Height*/ 600, /*BitCount*/ 32,
                                 /*FSAA*/ 0, /*UseDesktopSettings*/ 1, /*DigClock_24H*/ 0, /*GmCntrl*/ 100};
  EXPECT_EQ(g_defaultSettings, shipped);
  EXPECT_EQ(g_defaultUseBumpWater, 1);
  EXPECT_STREQ(g_webSiteUrl, "http://www.kestravon-studio.example/");
}

}  // namespace
