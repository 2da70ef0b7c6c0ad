// The configuration dialog and the About box of the saver's own application object, headless:
// each run is driven by messages (clicks, scrolls, list choices) and checked on the controls and
// on the values the registry file holds afterwards.
#include <gtest/gtest.h>
#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/win32/Headless.h"
#include "ConfigDialog.h"
#include "ConfigDriver.h"
#include "DefaultSettings.h"
#include "FakeDirect3D.h"
#include "SceneApp.h"
#include "UiStrings.h"

// The test program's one application object, as the saver's executable has its own.
SceneApp g_app;

namespace config_tests {
namespace {

using Stored = std::map<std::string, DWORD>;

// What OK stores when nothing was changed and the registry held nothing: the shipped
// default-settings text, encoded (booleans 2 and 1).
const Stored kDefaultsStored = {
    {"ShowFPS", 1},        {"DigClock_24H", 1},       {"ShowTime", 2},  {"ExitOnMouseMove", 1},
    {"SFX", 2},            {"Music", 2},              {"UseDesktopSettings", 2}, {"GmCntrl", 100},
    {"Height", 600},       {"Width", 800},            {"BitCount", 32}, {"FSAA", 0},
    {"MusicVolume", 75},   {"UseBumpWater", 2},
};

// `base` is taken by value, so the shared defaults stay as they are. A change replaces the value
// of that name or adds a new one: {{"ShowFPS", 2}} over kDefaultsStored gives the same fourteen
// names with ShowFPS at 2.
Stored With(Stored base, const Stored& changes) {
  for (const auto& [name, value] : changes) base[name] = value;
  return base;
}

// A file that is missing or cannot be opened reads as an empty string, so callers see it as a
// failed comparison or as a registry without values.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Every value of the settings key as the registry file holds it; a value that is no REG_DWORD
// shows as 0xFFFFFFFF under its name.
Stored StoredValues(const std::string& path) {
  Stored values;
  std::istringstream lines(ReadFile(path));
  std::string line;
  bool inKey = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '[') {
      // Each section header switches the filter on or off. The whole header must match, so values
      // of a subkey or of another key are left out.
      inKey = line == std::string("[") + kSettingsKey + "]";
      continue;
    }
    const size_t equals = line.find('=');
    if (!inKey || equals == std::string::npos) continue;
    const std::string data = line.substr(equals + 1);
    // The digits after "dword:" are hexadecimal: "dword:4b" gives 75. Data of another type gets
    // the marker value instead of being skipped, so a value stored with the wrong type makes the
    // map comparison fail.
    values[line.substr(0, equals)] =
        data.rfind("dword:", 0) == 0 ? static_cast<DWORD>(std::stoul(data.substr(6), nullptr, 16)) : 0xFFFFFFFFu;
  }
  return values;
}

// Gives each test an empty registry file, a fake graphics adapter and the shipped default
// settings. The application object is global and outlives the tests, so whatever a test may change
// in it has to be put back here. Tests that loop over cases call SetUp again themselves to get the
// same fresh start for each case.
class ConfigDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counts calls of SetUp, not tests, so a repeated call inside one test also gets a new
    // registry path and sees nothing an earlier case stored.
    static int run = 0;
    // Made once per process and shared by all runs. mkdtemp fills in the X characters of `pattern`
    // in place; if it fails, the files go straight into /tmp.
    static const std::string folder = [] {
      char pattern[] = "/tmp/fenmarrow-config-XXXXXX";
      return std::string(mkdtemp(pattern) != nullptr ? pattern : "/tmp");
    }();
    registry = folder + "/registry-" + std::to_string(++run);
    setenv("FENMARROW_REGISTRY", registry.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    LoadUiStrings();

    device_test::FakeAdapter adapter;
    // The tests choose modes by list index and rely on the order that results from these sizes:
    // index 0 is 800 x 600 x 32 and index 3 is 1024 x 768 x 16.
    adapter.modes = device_test::ModesOf({{800, 600}, {1024, 768}});
    // The antialiasing list is addressed by index too, while the registry holds the sample count:
    // index 1 stores FSAA 2 and index 2 stores FSAA 4.
    adapter.multiSamples = {0, 2, 4};
    fake.adapters = {adapter};
    // The fake has to be in place, with its adapter filled in, before BuildDeviceList asks it for
    // the devices.
    g_app.videoSettings.direct3D = &fake;
    ASSERT_EQ(g_app.videoSettings.BuildDeviceList(), 0);
    g_app.settings = g_defaultSettings;
    g_app.mainWindow = nullptr;
    g_app.sfxOptionShown = 1;
    g_bumpCapable = 1;
  }
  void TearDown() override {
    // `fake` dies with the fixture while g_app lives on, so the pointer must not stay behind.
    g_app.videoSettings.direct3D = nullptr;
    g_bumpCapable = 0;
  }

  void StoreNumber(const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(OpenSettingsKey(KEY_WRITE, &key), ERROR_SUCCESS);
    // The four bytes go in little-endian order, as REG_DWORD data is laid out: 500 is written as
    // F4 01 00 00.
    const BYTE data[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                          static_cast<BYTE>(value >> 24)};
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, data, sizeof data), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // Opens the dialog and runs `steps` on it once it is up; returns once it has ended. A run
  // whose steps leave the dialog open is cancelled after 20 s and fails.
  void RunDialog(const std::function<void(HWND dialog)>& steps) {
    // Both queued steps capture these locals by reference, so neither step may run after this
    // method has returned.
    HWND shown = nullptr;
    After(10, [&] {
      // While the configuration dialog is up, the application's mainWindow is the dialog itself.
      // SetUp cleared it, so a null here means that no dialog was opened.
      shown = g_app.mainWindow;
      steps(shown);
    });
    bool timedOut = false;
    After(20000, [&] {
      timedOut = true;
      // `shown` is still null if the first step did not run, and the window may already be gone,
      // hence the check before the click.
      if (IsWindow(shown)) Click(shown, IDCANCEL);
    });
    // Blocks until the dialog ends, which is why the steps are queued before it and run from the
    // dialog's own message loop.
    g_app.ShowConfigDialog();
    EXPECT_FALSE(timedOut) << "the dialog did not end";
    EXPECT_NE(shown, nullptr);
    EXPECT_FALSE(IsWindow(shown)) << "the dialog is gone once it has ended";
    // A run normally ends long before the 20 s step is due. Left in the queue, that step would
    // fire during a later dialog and write to locals that no longer exist.
    CancelPendingSteps();
  }

  device_test::FakeDirect3D fake;
  std::string registry;
};

// One row of the table below. `changed` lists only what differs from kDefaultsStored after OK, so
// an empty map means the defaults are expected.
struct DialogCase {
  const char* what;
  std::function<void(HWND)> change;
  Stored changed;
};

TEST_F(ConfigDialogTest, EachControlChangedThenOkStoresExactlyItsValue) {
  const DialogCase cases[] = {
      {"nothing changed", [](HWND) {}, {}},
      {"Show FPS", [](HWND d) { Click(d, 1044); }, {{"ShowFPS", 2}}},
      {"Show Time", [](HWND d) { Click(d, 1043); }, {{"ShowTime", 1}}},
      {"24h format", [](HWND d) { Click(d, 1110); }, {{"DigClock_24H", 2}}},
      {"24h then 12h", [](HWND d) { Click(d, 1110);
         // The second radio button takes the choice back, so the stored value is the default 1
         // again.
         Click(d, 1111); }, {}},
      {"Exit on mouse move", [](HWND d) { Click(d, 1045); }, {{"ExitOnMouseMove", 2}}},
      {"Music", [](HWND d) { Click(d, 1021); }, {{"Music", 1}}},
      {"SFX", [](HWND d) { Click(d, 1022); }, {{"SFX", 1}}},
      {"Desktop settings", [](HWND d) { Click(d, 1012); }, {{"UseDesktopSettings", 1}}},
      {"Water", [](HWND d) { Click(d, 1112); }, {{"UseBumpWater", 1}}},
      {"Volume dragged", [](HWND d) { Scroll(d, 1020, TB_THUMBTRACK, 40); }, {{"MusicVolume", 40}}},
      {"Gamma dragged", [](HWND d) { Scroll(d, 1046, TB_THUMBTRACK, 150); }, {{"GmCntrl", 150}}},
      {"Antialiasing 4 samples", [](HWND d) { Select(d, 1047, 2); }, {{"FSAA", 4}}},
      {"Antialiasing back to none", [](HWND d) { Select(d, 1047, 2);
         Select(d, 1047, 0); }, {}},
      // A mode takes Width, Height and BitCount, and leaves FSAA as it was.
      {"Mode 1024 x 768 x 16",
       [](HWND d) { Select(d, 1047, 1);
         // The mode list is disabled while the desktop's settings are used, so that box is cleared
         // before a mode is selected. Antialiasing was set first, to show that choosing a mode
         // does not reset it.
         Click(d, 1012);
         Select(d, 1011, 3); },
       {{"FSAA", 2}, {"UseDesktopSettings", 1}, {"Width", 1024}, {"Height", 768}, {"BitCount", 16}}},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts the case over with a new registry file and default settings; otherwise the values
    // saved by the previous case would show up in this one.
    SetUp();
    RunDialog([&](HWND dialog) {
      c.change(dialog);
      EXPECT_TRUE(Click(dialog, IDOK));
    });
    // Compares the complete map, so a control that also alters a second value, or an OK that
    // leaves one out, fails as well.
    EXPECT_EQ(StoredValues(registry), With(kDefaultsStored, c.changed));
  }
}

TEST_F(ConfigDialogTest, OpensWithTheDefaultsTheTableTextsAndTheFocus) {
  RunDialog([&](HWND d) {
    char caption[128] = {};
    GetWindowTextA(d, caption, sizeof caption);
    EXPECT_STREQ(caption, "Fenmarrow 3D Screensaver Configuration");
    EXPECT_EQ(TextOf(d, kGammaLabel), "Gamma Control: 100%");
    EXPECT_EQ(TextOf(d, kAboutButton), "About...");
    EXPECT_EQ(TextOf(d, kVisitButton), "Visit...");
    EXPECT_EQ(TextOf(d, 1135), "Fullscreen Antialiasing");
    EXPECT_EQ(TextOf(d, 1112), "Use Advanced Rendering of Water");
    EXPECT_EQ(TextOf(d, IDCANCEL), "Cancel");
    // Music and effects on at 75, 800 x 600 x 32 with the desktop's settings (so the list is
    // off), gamma 100, the clock on in 12-hour style, FPS and exit on mouse move off.
    EXPECT_EQ(Checked(d, 1021), BST_CHECKED);
    EXPECT_EQ(Checked(d, 1022), BST_CHECKED);
    EXPECT_EQ(Position(d, 1020), 75);
    // The volume bar starts at 1, so silence is reached through the Music and SFX boxes and not by
    // dragging to 0.
    EXPECT_EQ(SendDlgItemMessageA(d, 1020, TBM_GETRANGEMIN, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessageA(d, 1020, TBM_GETPAGESIZE, 0, 0), 10);
    EXPECT_EQ(Position(d, 1046), 100);
    EXPECT_EQ(SendDlgItemMessageA(d, 1046, TBM_GETRANGEMAX, 0, 0), 200);
    EXPECT_EQ(SendDlgItemMessageA(d, 1011, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageA(d, 1047, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Checked(d, 1012), BST_CHECKED);
    EXPECT_FALSE(Enabled(d, 1011));
    EXPECT_EQ(Checked(d, 1043), BST_CHECKED);
    EXPECT_EQ(Checked(d, 1111), BST_CHECKED);
    EXPECT_EQ(Checked(d, 1110), BST_UNCHECKED);
    EXPECT_EQ(Checked(d, 1044), BST_UNCHECKED);
    EXPECT_EQ(Checked(d, 1045), BST_UNCHECKED);
    EXPECT_EQ(Checked(d, 1112), BST_CHECKED);
    // The first control that can take the focus has it: the list is off, so its check box.
    EXPECT_EQ(platform::dialogs::DialogFocus(d), Item(d, 1012));
    Click(d, IDCANCEL);
  });
  // The first read made the key; Cancel wrote nothing into it.
  EXPECT_EQ(StoredValues(registry), Stored{});
  // StoredValues returns an empty map for a missing file too, so the key's name is looked for in
  // the file to show that the key was really made.
  EXPECT_NE(ReadFile(registry).find(kSettingsKey), std::string::npos);
}

TEST_F(ConfigDialogTest, EnableRulesWorkBothWays) {
  RunDialog([&](HWND d) {
    Click(d, 1012);
    EXPECT_TRUE(Enabled(d, 1011));
    Click(d, 1012);
    EXPECT_FALSE(Enabled(d, 1011));

    // Hiding the clock makes its 12/24-hour choice pointless, so both radio buttons follow the
    // Show Time box.
    Click(d, 1043);
    EXPECT_FALSE(Enabled(d, 1110));
    EXPECT_FALSE(Enabled(d, 1111));
    EXPECT_FALSE(Click(d, 1110)) << "a disabled radio button takes no click";
    Click(d, 1043);
    EXPECT_TRUE(Enabled(d, 1110));
    EXPECT_TRUE(Enabled(d, 1111));

    // The volume serves music and effects together: its bar and label go off only when both boxes
    // are cleared, and either one brings them back.
    Click(d, 1021);  // music off, effects still on
    EXPECT_TRUE(Enabled(d, 1020));
    Click(d, 1022);  // both off
    EXPECT_FALSE(Enabled(d, 1020));
    EXPECT_FALSE(Enabled(d, kVolumeLabel));
    Click(d, 1022);  // effects on again
    EXPECT_TRUE(Enabled(d, 1020));
    EXPECT_TRUE(Enabled(d, kVolumeLabel));
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(StoredValues(registry), Stored{}) << "Cancel writes nothing";
}

TEST_F(ConfigDialogTest, EveryTrackbarNotificationUpdatesTheSettingOkSaves) {
  // One step in a running sequence: `expected` is the setting after this move, starting from where
  // the previous move on the same bar left it. Reordering or removing rows therefore changes the
  // numbers that follow.
  struct Move {
    int trackbar;
    std::function<void(HWND trackbar)> act;
    int expected;
  };
  // The returned closure copies its arguments, as it is called long after this lambda has
  // returned.
  auto code = [](int scrollCode, int position = 0) {
    return [=](HWND t) { platform::dialogs::ScrollTrackbar(t, scrollCode, position); };
  };
  // Sends the key to the trackbar itself, so the bar has to turn it into a move and notify the
  // dialog on its own.
  auto key = [](WPARAM virtualKey) { return [=](HWND t) { SendMessageA(t, WM_KEYDOWN, virtualKey, 0); }; };
  // The volume starts at 75 with a page of 10 and a range of 1 to 100: page down gives 85, End
  // 100, then page up 90. Gamma starts at 100 with a range of 10 to 200, and its page moves by 1,
  // so line down and page down give 101 and 102.
  const Move moves[] = {
      {1020, code(TB_LINEDOWN), 76},     {1020, code(TB_LINEUP), 75},     {1020, code(TB_PAGEDOWN), 85},
      {1020, code(TB_PAGEUP), 75},       {1020, code(TB_TOP), 1},         {1020, code(TB_BOTTOM), 100},
      {1020, code(TB_THUMBPOSITION, 30), 30}, {1020, code(TB_THUMBTRACK, 50), 50}, {1020, code(TB_ENDTRACK), 50},
      {1020, key(VK_LEFT), 49},          {1020, key(VK_HOME), 1},         {1020, key(VK_END), 100},
      {1020, key(VK_PRIOR), 90},
      {1046, code(TB_LINEDOWN), 101},    {1046, code(TB_PAGEDOWN), 102},  {1046, code(TB_TOP), 10},
      {1046, key(VK_END), 200},          {1046, key(VK_LEFT), 199},       {1046, code(TB_THUMBTRACK, 120), 120},
  };
  RunDialog([&](HWND d) {
    for (const Move& m : moves) {
      m.act(Item(d, m.trackbar));
      // Reads the live setting before OK is clicked, which shows that each notification updates it
      // at once and not only when the dialog is saved.
      const int setting = m.trackbar == 1020 ? g_app.settings.MusicVolume : g_app.settings.GmCntrl;
      EXPECT_EQ(setting, m.expected) << "trackbar " << m.trackbar << " at move " << (&m - moves);
    }
    EXPECT_EQ(TextOf(d, kGammaLabel), "Gamma Control: 120%");
    Click(d, IDOK);
  });
  // The last move on each bar decides what is stored: 90 for the volume and 120 for gamma.
  EXPECT_EQ(StoredValues(registry), With(kDefaultsStored, {{"MusicVolume", 90}, {"GmCntrl", 120}}));
}

TEST_F(ConfigDialogTest, RegistryValuesShowAndRestoreDefaultsTouchesNoRegistry) {
  const Stored stored = {{"ShowFPS", 2},   {"ShowTime", 1},      {"DigClock_24H", 2}, {"MusicVolume", 30},
                         {"GmCntrl", 150}, {"UseDesktopSettings", 1}, {"Width", 1024}, {"Height", 768},
                         {"BitCount", 16}, {"FSAA", 2},          {"UseBumpWater", 1}};
  for (const auto& [name, value] : stored) StoreNumber(name.c_str(), value);
  // The raw text is kept, not the parsed values, so a change anywhere in the file would be
  // noticed.
  const std::string before = ReadFile(registry);
  RunDialog([&](HWND d) {
    EXPECT_EQ(Checked(d, 1044), BST_CHECKED);
    EXPECT_EQ(Checked(d, 1043), BST_UNCHECKED);
    // ShowTime is stored as off and the 24-hour style as on: the radio button is disabled but
    // still shows the stored choice.
    EXPECT_FALSE(Enabled(d, 1110));
    EXPECT_EQ(Checked(d, 1110), BST_CHECKED);
    EXPECT_EQ(Position(d, 1020), 30);
    EXPECT_EQ(Position(d, 1046), 150);
    EXPECT_EQ(TextOf(d, kGammaLabel), "Gamma Control: 150%");
    EXPECT_TRUE(Enabled(d, 1011));
    EXPECT_EQ(SendDlgItemMessageA(d, 1011, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(SendDlgItemMessageA(d, 1047, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Checked(d, 1112), BST_UNCHECKED);
    EXPECT_EQ(platform::dialogs::DialogFocus(d), Item(d, 1011)) << "the mode list is on: it has the focus";

    // Restoring acts on the controls and their enable rules at once: the clock's radio buttons
    // come on again and the mode list goes off.
    Click(d, kRestoreButton);
    EXPECT_EQ(Checked(d, 1044), BST_UNCHECKED);
    EXPECT_EQ(Checked(d, 1043), BST_CHECKED);
    EXPECT_TRUE(Enabled(d, 1110));
    EXPECT_EQ(Checked(d, 1111), BST_CHECKED);
    EXPECT_EQ(Position(d, 1020), 75);
    EXPECT_EQ(Position(d, 1046), 100);
    EXPECT_EQ(TextOf(d, kGammaLabel), "Gamma Control: 100%");
    EXPECT_FALSE(Enabled(d, 1011));
    EXPECT_EQ(SendDlgItemMessageA(d, 1011, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageA(d, 1047, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Checked(d, 1112), BST_CHECKED);
    EXPECT_EQ(ReadFile(registry), before) << "Restore Defaults touches no registry value";
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(ReadFile(registry), before);

  // The file still holds the changed values, so this run opens with them. Only the OK after
  // Restore Defaults writes the defaults over them.
  RunDialog([&](HWND d) {
    Click(d, kRestoreButton);
    Click(d, IDOK);
  });
  EXPECT_EQ(StoredValues(registry), kDefaultsStored);
}

TEST_F(ConfigDialogTest, OutOfRangeRegistryValuesAreClampedToTheControls) {
  // One value lies above its range and one below: 500 becomes 100 and 5 becomes 10. OK then stores
  // the clamped numbers, not the ones it read.
  StoreNumber("MusicVolume", 500);
  StoreNumber("GmCntrl", 5);
  RunDialog([&](HWND d) {
    EXPECT_EQ(Position(d, 1020), 100);
    EXPECT_EQ(Position(d, 1046), 10);
    EXPECT_EQ(TextOf(d, kGammaLabel), "Gamma Control: 10%");
    Click(d, IDOK);
  });
  EXPECT_EQ(StoredValues(registry), With(kDefaultsStored, {{"MusicVolume", 100}, {"GmCntrl", 10}}));
}

TEST_F(ConfigDialogTest, HiddenEffectsOptionSavesEffectsOff) {
  // Has to come after SetUp, which turns the option on, and before the dialog opens. With the box
  // hidden, OK stores SFX as 1 although the default is 2.
  g_app.sfxOptionShown = 0;
  RunDialog([&](HWND d) {
    EXPECT_FALSE(IsWindowVisible(Item(d, 1022)));
    EXPECT_FALSE(Click(d, 1022));
    EXPECT_TRUE(Enabled(d, 1020)) << "the music is still on";
    Click(d, IDOK);
  });
  EXPECT_EQ(StoredValues(registry), With(kDefaultsStored, {{"SFX", 1}}));
}

TEST_F(ConfigDialogTest, WaterBoxIsOffWithoutBumpMappingAndKeepsTheSetting) {
  g_bumpCapable = 0;
  // The stored value differs from the default 2 on purpose. If OK took the default for a disabled
  // box, the comparison at the end would find 2 instead of 1.
  StoreNumber("UseBumpWater", 1);
  RunDialog([&](HWND d) {
    EXPECT_FALSE(Enabled(d, 1112));
    EXPECT_EQ(Checked(d, 1112), BST_UNCHECKED);
    EXPECT_FALSE(Click(d, 1112));
    Click(d, IDOK);
  });
  EXPECT_EQ(StoredValues(registry), With(kDefaultsStored, {{"UseBumpWater", 1}}));
}

TEST_F(ConfigDialogTest, FailedWriteIsReportedAndOkKeepsTheDialogOpen) {
  // A regular file used as a folder makes each path below it impossible to create, whatever rights
  // the test runs with.
  const std::string blocked = registry + "-file";
  std::ofstream(blocked) << "not a folder";
  RunDialog([&](HWND d) {
    Click(d, 1044);
    // The registry's folder is a file now: nothing can be written.
    setenv("FENMARROW_REGISTRY", (blocked + "/registry").c_str(), 1);
    // The capture covers just this click, so the message found belongs to the failed save.
    testing::internal::CaptureStderr();
    Click(d, IDOK);
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("could not be saved"), std::string::npos) << reported;
    EXPECT_TRUE(IsWindow(d)) << "OK keeps the dialog open after a failed write";
    // With the path valid again the second OK can save and end the dialog, which also shows that
    // the edit made before the failure was kept.
    setenv("FENMARROW_REGISTRY", registry.c_str(), 1);
    Click(d, IDOK);
  });
  EXPECT_EQ(StoredValues(registry), With(kDefaultsStored, {{"ShowFPS", 2}}));
}

TEST_F(ConfigDialogTest, VisitOpensTheWebAddressAsWritten) {
  // Stands in for the browser: the script records its argument count and first argument. It writes
  // to a ".part" file and renames it, so the wait below cannot see a half-written result.
  const std::string opener = registry + "-opener", opened = registry + "-opened";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << opened << ".part' && mv '" << opened
                        << ".part' '" << opened << "'\n";
  ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
  platform::SetUrlOpenerForTesting(opener.c_str());
  // The address is a global buffer that is overwritten here, so its text is kept and put back at
  // the end for the other tests.
  char saved[kDefaultSettingTextCapacity];
  std::strcpy(saved, g_webSiteUrl);
  // Capitals and a query part would reveal any change of case, escaping or splitting on the way to
  // the opener.
  std::strcpy(g_webSiteUrl, "https://Kestravon.example/Saver?Name=Fenmarrow");
  RunDialog([&](HWND d) {
    Click(d, kVisitButton);
    Click(d, IDCANCEL);
  });
  // The opener may finish after the dialog has closed, so wait up to 5 s (500 times 10 ms). If the
  // file does not appear, ReadFile returns an empty string and the comparison fails.
  for (int i = 0; i < 500 && access(opened.c_str(), F_OK) != 0; ++i) usleep(10000);
  EXPECT_EQ(ReadFile(opened), "1|https://Kestravon.example/Saver?Name=Fenmarrow");
  std::strcpy(g_webSiteUrl, saved);
  platform::SetUrlOpenerForTesting(nullptr);
}

TEST_F(ConfigDialogTest, AboutBoxShowsItsLinesOverTheDialogAndEndsWithOkOrEscape) {
  // Runs while the box is open, checks it and then ends it with `key`. The box is found by its
  // title, as the code that opens it does not hand out its window.
  auto checkAbout = [](WPARAM key) {
    HWND about = FindWindowA(nullptr, "About");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(TextOf(about, IDOK), "OK");
    for (int line = 0; line < kAboutLineCount; ++line)
      EXPECT_EQ(TextOf(about, kFirstAboutLine + line), g_aboutLines[line]) << "line " << line;
    EXPECT_EQ(g_aboutLines[0], "Fenmarrow 3D Screensaver");
    EXPECT_EQ(g_aboutLines[6], "All Rights Reserved");
    EXPECT_EQ(platform::dialogs::DialogFocus(about), GetDlgItem(about, IDOK));
    // Posted, not sent, so the key goes through the box's own message loop, which turns Enter into
    // OK and Escape into Cancel.
    PostMessageA(about, WM_KEYDOWN, key, 0);
  };
  RunDialog([&](HWND d) {
    // Queued before the click on About, because that click returns only after the box has ended.
    After(10, [&] {
      EXPECT_FALSE(IsWindowEnabled(d)) << "the configuration dialog waits under the box";
      checkAbout(VK_RETURN);
    });
    Click(d, kAboutButton);
    EXPECT_TRUE(IsWindowEnabled(d));
    Click(d, IDCANCEL);
  });
  // Here the box runs without a parent, so its result can be read directly: Enter must return
  // IDOK, and Escape, in the second run, IDCANCEL.
  After(10, [&] { checkAbout(VK_RETURN); });
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kAboutDialogId), nullptr, &SaverApp::StaticAboutDialogProc, 0),
            IDOK);
  After(10, [&] { checkAbout(VK_ESCAPE); });
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kAboutDialogId), nullptr, &SaverApp::StaticAboutDialogProc, 0),
            IDCANCEL);
}

// The scene's own setting in the registry: 2 on, 1 off, anything else keeps the default.
TEST_F(ConfigDialogTest, SceneReadsAndWritesUseBumpWater) {
  // `stored` counts only when `present` is set. The last row leaves the value out of the registry
  // altogether, and the default 1 must remain.
  const struct {
    DWORD stored;
    bool present;
    BYTE expected;
  } cases[] = {{2, true, 1}, {1, true, 0}, {0, true, 1}, {3, true, 1}, {0, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    SetUp();
    if (c.present) StoreNumber("UseBumpWater", c.stored);
    // Reading leaves the field alone when the value is neither 1 nor 2, so it must be reset first;
    // otherwise the row with 0 would still see the 0 set by the row before it.
    g_app.ResetExtraSettings();
    EXPECT_EQ(g_app.ReadExtraSettings(), ERROR_SUCCESS);
    EXPECT_EQ(g_app.useBumpWater, c.expected);
  }
  // The last case left the registry without a value, so the single entry expected below can only
  // come from this write: off is stored as 1, not 0.
  g_app.useBumpWater = 0;
  EXPECT_EQ(g_app.WriteExtraSettings(), ERROR_SUCCESS);
  EXPECT_EQ(StoredValues(registry), Stored({{"UseBumpWater", 1}}));
}

}  // namespace
}  // namespace config_tests
