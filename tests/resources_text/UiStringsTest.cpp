// The UI string table: loading, key matching, the cached texts and the built-in table.
#include "UiStrings.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "LayerTesting.h"

namespace {

// A small table as the shipped one is written: byte-order mark, CR LF, a heading in Russian,
// keys in mixed case, a key that begins like another and a key line as the very last line.
const char kTable[] =
    "\xEF\xBB\xBF-------- \xD0\x97\xD0\xB0\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE\xD0\xBA --------\r\n"
    "#Show_FPS#\r\n"
    "Show FPS\r\n"
    "#about_window_text#\r\n"
    "Title%Line 2%Line 3\r\n"
    "#About#\r\n"
    "About\r\n"
    "#OK#\r\n"
    "OK\r\n"
    "#screensaver_configuration#\r\n"
    "The Title\r\n"
    "#wide#\r\n"
    "A\xC3\xA9\xD0\x96\r\n"
    "#Keys In Text Stay#\r\n"
    "Mixed CASE text\r\n"
    "#open_key\r\n"
    "Open\r\n"
    "#dangling#";

void LoadTable(const std::string& text) {
  LoadUiStringsFrom(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

class UiStringsTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadTable(kTable); }
  void TearDown() override { LoadUiStringsFrom(nullptr, 0); }
};

TEST_F(UiStringsTest, StoresEveryLineWithKeysLowerCased) {
  ASSERT_EQ(g_uiStringLineCount, 18);
  EXPECT_EQ(g_uiStringLines[0].substr(0, 9), u"-------- ");
  EXPECT_EQ(g_uiStringLines[0].size(), 27u);  // no mark, no CR
  EXPECT_EQ(g_uiStringLines[1], u"#show_fps#");
  EXPECT_EQ(g_uiStringLines[13], u"#keys in text stay#");
  EXPECT_EQ(g_uiStringLines[14], u"Mixed CASE text");
  EXPECT_EQ(g_uiStringLines[17], u"#dangling#");
}

TEST_F(UiStringsTest, LooksKeysUpInAnyCaseByTheLengthRule) {
  const struct {
    const char16_t* key;
    const char* text;
  } cases[] = {
      {u"show_fps", "Show FPS"},
      {u"SHOW_FPS", "Show FPS"},
      {u"about", "About"},          // not "#about_window_text#"
      {u"ok", "OK"},
      {u"about_window_text", "Title%Line 2%Line 3"},
      {u"about_window", ""},        // a key line that only begins with the key
      {u"open_key", "Open"},        // '#' and the key without the closing '#'
      {u"open_ke", "Open"},         // one character more on the line still matches
      {u"dangling", ""},            // the last line is never a key line
      {u"Show FPS", ""},            // a text line is not a key
      {u"missing", ""},
      {u"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(GetUiString(c.key), c.text);
  }
}

TEST_F(UiStringsTest, NarrowsTextsToTheLowByte) { EXPECT_EQ(GetUiString(u"wide"), std::string("A\xE9\x16")); }

TEST_F(UiStringsTest, CachesTitleAndAboutLines) {
  EXPECT_EQ(g_configDialogTitle, "The Title");
  const std::string expected[kAboutLineCount] = {"Title", "Line 2", "Line 3", "", "", "", ""};
  for (int i = 0; i < kAboutLineCount; ++i) EXPECT_EQ(g_aboutLines[i], expected[i]) << "line " << i;
}

TEST(UiStringsLimitsTest, AboutTextBeyondSevenLinesIsDropped) {
  LoadTable("#about_window_text#\r\n1%2%3%4%5%6%7%8%9\r\n");
  EXPECT_EQ(g_aboutLines[5], "6");
  EXPECT_EQ(g_aboutLines[6], "7");
  LoadTable("#about_window_text#\r\n%%\r\n");
  for (int i = 0; i < kAboutLineCount; ++i) EXPECT_EQ(g_aboutLines[i], "") << "line " << i;
  LoadUiStringsFrom(nullptr, 0);
}

TEST(UiStringsLimitsTest, LinesBeyondTheTableAreIgnored) {
  std::string text;
  for (int i = 0; i < kUiStringLineCapacity - 3; ++i) text += "filler\r\n";
  // The 200th line is a key line whose text would be the first line beyond the table.
  text += "#kept#\r\nKept\r\n#edge#\r\nEdge\r\n#late#\r\nLate\r\n";
  LoadTable(text);
  EXPECT_EQ(g_uiStringLineCount, kUiStringLineCapacity);
  EXPECT_EQ(GetUiString(u"kept"), "Kept");
  EXPECT_EQ(GetUiString(u"edge"), "");
  EXPECT_EQ(GetUiString(u"late"), "");
  LoadUiStringsFrom(nullptr, 0);
}

TEST(UiStringsResourceTest, MissingResourceLeavesTheTableEmpty) {
  const platform::EmbeddedResourceTable empty = {nullptr, 0};
  platform::SetEmbeddedResourceTableForTesting(&empty);
  LoadUiStrings();
  platform::SetEmbeddedResourceTableForTesting(nullptr);
  EXPECT_EQ(g_uiStringLineCount, 0);
  EXPECT_EQ(g_configDialogTitle, "");
  EXPECT_EQ(GetUiString(u"ok"), "");
}

TEST(UiStringsResourceTest, BuiltInTableHasEveryKeyTheProgramUses) {
  LoadUiStrings();
  const struct {
    const char16_t* key;
    const char* text;
  } cases[] = {
      {u"screensaver_configuration", "Fenmarrow 3D Screensaver Configuration"},
      {u"about", "About"},
      {u"ok", "OK"},
      {u"cancel", "Cancel"},
      {u"none", "None"},
      {u"samples", "samples"},
      {u"video_mode_selection", "Video Mode"},
      {u"use_desktop_settings", "Use Desktop Settings"},
      {u"sound_control", "Sound Control"},
      {u"master_volume:", "Master Volume"},
      {u"enable_music", "Enable Music"},
      {u"enable_sfx", "Enable SFX"},
      {u"graphics", "Graphics"},
      {u"gamma_control:", "Gamma Control:"},
      {u"fullscreen_antialiasing", "Fullscreen Antialiasing"},
      {u"use_advanced_rendering_of_water", "Use Advanced Rendering of Water"},
      {u"products", "Products"},
      {u"visit_our_official_web-site_for_more_great_3d_screensavers",
       "Visit our official web-site for more great 3D screensavers"},
      {u"visit...", "Visit..."},
      {u"misc_options", "Misc Options"},
      {u"show_fps", "Show FPS"},
      {u"show_time", "Show Time"},
      {u"24h_style", "24h format"},
      {u"12h_style", "12h format"},
      {u"exit_on_mouse_move", "Exit on Mouse Move"},
      {u"restore_defaults", "Restore Defaults"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GetUiString(c.key), c.text);
  }
  EXPECT_EQ(g_configDialogTitle, "Fenmarrow 3D Screensaver Configuration");
  EXPECT_EQ(g_aboutLines[0], "Fenmarrow 3D Screensaver");
  EXPECT_EQ(g_aboutLines[1], "Programming and 3D Models:");
  EXPECT_EQ(g_aboutLines[3].rfind("Additional programming: ", 0), 0u);
  EXPECT_EQ(g_aboutLines[4].rfind("Music: ", 0), 0u);
  EXPECT_EQ(g_aboutLines[6], "All Rights Reserved");
  for (int i = 0; i < kAboutLineCount; ++i) EXPECT_FALSE(g_aboutLines[i].empty()) << "line " << i;
  LoadUiStringsFrom(nullptr, 0);
}

}  // namespace
