// Settings: built-in defaults, the default-settings text and the registry, in layers; the
// registry's encoding of each field.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "TestApp.h"

namespace {

using fenmarrow_test::TestApp;

const char* const kValueNames[] = {"ShowFPS", "ExitOnMouseMove", "ShowTime", "Music", "SFX",
                                   "MusicVolume", "Width", "Height", "BitCount", "FSAA",
                                   "UseDesktopSettings", "DigClock_24H", "GmCntrl"};

// Every field as an int, for comparing records field by field.
std::vector<int> Fields(const SaverSettings& s) {
  return {s.ShowFPS, s.ExitOnMouseMove, s.ShowTime, s.Music, s.SFX, s.MusicVolume, s.Width, s.Height,
          s.BitCount, s.FSAA, s.UseDesktopSettings, s.DigClock_24H, s.GmCntrl};
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fenmarrow_test::UsePrivateEnvironment("settings");
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const char* name : kValueNames) {
      RegDeleteValueA(key, name);
    }
  }
  void TearDown() override {
    RegCloseKey(key);
    g_defaultSettingsCount = 0;
    g_defaultSettings = kBuiltInSaverSettings;
  }

  void Store(const char* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  }
  void StoreNumber(const char* name, DWORD value) { Store(name, REG_DWORD, &value, sizeof(value)); }

  // The stored value as a number, or -1 when it is missing or not a 4-byte REG_DWORD.
  long long Stored(const char* name) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    DWORD type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != 4) {
      return -1;
    }
    return value;
  }

  HKEY key = nullptr;
};

// Fields the registry must not touch are set to values no test stores.
SaverSettings Sentinel() {
  SaverSettings s{};
  s.ShowFPS = 1;
  s.ExitOnMouseMove = 0;
  s.ShowTime = 1;
  s.Music = 0;
  s.SFX = 1;
  s.MusicVolume = 33;
  s.Width = 1111;
  s.Height = 777;
  s.BitCount = 16;
  s.FSAA = 4;
  s.UseDesktopSettings = 0;
  s.DigClock_24H = 1;
  s.GmCntrl = 150;
  return s;
}

TEST_F(SettingsTest, DefaultsTextThenRegistryInLayers) {
  const char text[] =
      "; defaults\r\n"
      "ExitOnMouseMove = false ;\r\n"
      "MusicVolume = 75 ; percent\r\n"
      "GammControl=120;\r\n"
      "MW=1024;\r\n"
      "DigClock_24H = true;\r\n";
  g_defaultSettingsCount = 0;
  g_defaultSettings = kBuiltInSaverSettings;
  ParseDefaultSettings(text, sizeof(text) - 1);

  TestApp app;  // applies the text over the built-in values and copies the result
  EXPECT_EQ(app.settings.ExitOnMouseMove, 0);   // text
  EXPECT_EQ(app.settings.MusicVolume, 75);      // text
  EXPECT_EQ(app.settings.GmCntrl, 120);         // text
  EXPECT_EQ(app.settings.Width, 1024);          // text
  EXPECT_EQ(app.settings.DigClock_24H, 1);      // text
  EXPECT_EQ(app.settings.ShowTime, 1);          // built-in, the text lacks the key
  EXPECT_EQ(app.settings.Height, 600);          // built-in
  EXPECT_EQ(Fields(app.settings), Fields(g_defaultSettings));

  StoreNumber("MusicVolume", 40);
  StoreNumber("ShowTime", 1);  // false
  StoreNumber("Width", 0);     // not usable: the text's value stays
  app.ReadSettings(&app.settings);
  EXPECT_EQ(app.settings.MusicVolume, 40);
  EXPECT_EQ(app.settings.ShowTime, 0);
  EXPECT_EQ(app.settings.Width, 1024);
  EXPECT_EQ(app.settings.GmCntrl, 120);
  EXPECT_EQ(g_defaultSettings.MusicVolume, 75);  // the defaults stay for "Restore Defaults"
}

struct StoredCase {
  const char* name;
  DWORD stored;
  int expected;
};

int FieldByName(const SaverSettings& s, const char* name) {
  for (size_t i = 0; i < std::size(kValueNames); ++i) {
    if (std::strcmp(kValueNames[i], name) == 0) {
      return Fields(s)[i];
    }
  }
  ADD_FAILURE() << "no field " << name;
  return -1;
}

TEST_F(SettingsTest, RegistryEncodingOfEachKind) {
  const SaverSettings start = Sentinel();
  const StoredCase cases[] = {
      // Booleans: 2 is true, 1 is false, anything else leaves the field alone.
      {"ShowFPS", 1, 0},           {"ShowFPS", 2, 1},          {"ShowFPS", 0, 1},
      {"ShowFPS", 5, 1},           {"ExitOnMouseMove", 2, 1},  {"ExitOnMouseMove", 1, 0},
      {"ShowTime", 1, 0},          {"Music", 2, 1},            {"SFX", 1, 0},
      {"UseDesktopSettings", 2, 1}, {"DigClock_24H", 1, 0},    {"DigClock_24H", 2, 1},
      {"DigClock_24H", 3, 1},
      // Numbers are taken unchanged unless 0, without a range check.
      {"MusicVolume", 500, 500},   {"MusicVolume", 0, 33},     {"Width", 1920, 1920},
      {"Width", 0, 1111},          {"Height", 0, 777},         {"BitCount", 32, 32},
      {"BitCount", 0, 16},         {"FSAA", 0, 4},             {"FSAA", 8, 8},
      // Gamma keeps the low byte of a value that is not 0.
      {"GmCntrl", 300, 44},        {"GmCntrl", 256, 0},        {"GmCntrl", 0, 150},
      {"GmCntrl", 10, 10},
  };
  TestApp app;
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << " stored as " << c.stored);
    for (const char* name : kValueNames) {
      RegDeleteValueA(key, name);
    }
    StoreNumber(c.name, c.stored);
    SaverSettings read = start;
    app.ReadSettings(&read);
    EXPECT_EQ(FieldByName(read, c.name), c.expected);
    // No other field moves.
    for (const char* other : kValueNames) {
      if (std::strcmp(other, c.name) != 0) {
        EXPECT_EQ(FieldByName(read, other), FieldByName(start, other)) << other;
      }
    }
  }
}

TEST_F(SettingsTest, EmptyKeyAndOddValueTypes) {
  TestApp app;
  SaverSettings read = Sentinel();
  app.ReadSettings(&read);
  EXPECT_EQ(Fields(read), Fields(Sentinel()));

  // The type plays no part: up to 4 bytes are a little-endian number, longer data is unusable.
  const BYTE twoBytes[] = {0x2C, 0x01};
  Store("MusicVolume", REG_BINARY, twoBytes, sizeof(twoBytes));
  const BYTE eightBytes[] = {2, 0, 0, 0, 0, 0, 0, 0};
  Store("ShowFPS", REG_BINARY, eightBytes, sizeof(eightBytes));
  Store("Width", REG_SZ, "12", 3);
  read = Sentinel();
  read.ShowFPS = 0;
  app.ReadSettings(&read);
  EXPECT_EQ(read.MusicVolume, 300);
  EXPECT_EQ(read.ShowFPS, 0);
  EXPECT_EQ(read.Width, '1' | '2' << 8);  // the text's bytes read as a number, as the system did
}

TEST_F(SettingsTest, WriteStoresEveryFieldEncoded) {
  TestApp app;
  SaverSettings written = Sentinel();
  app.WriteSettings(&written);

  EXPECT_EQ(Stored("ShowFPS"), 2);
  EXPECT_EQ(Stored("ExitOnMouseMove"), 1);
  EXPECT_EQ(Stored("ShowTime"), 2);
  EXPECT_EQ(Stored("Music"), 1);
  EXPECT_EQ(Stored("SFX"), 2);
  EXPECT_EQ(Stored("UseDesktopSettings"), 1);
  EXPECT_EQ(Stored("DigClock_24H"), 2);
  EXPECT_EQ(Stored("GmCntrl"), 150);
  EXPECT_EQ(Stored("MusicVolume"), 33);
  EXPECT_EQ(Stored("Width"), 1111);
  EXPECT_EQ(Stored("Height"), 777);
  EXPECT_EQ(Stored("BitCount"), 16);
  EXPECT_EQ(Stored("FSAA"), 4);

  SaverSettings read = kBuiltInSaverSettings;
  app.ReadSettings(&read);
  EXPECT_EQ(Fields(read), Fields(written));
}

}  // namespace
