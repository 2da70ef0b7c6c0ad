// SaverApp: the settings in the registry.
//
// One REG_DWORD per field, named as the field, under HKEY_CURRENT_USER\<kSettingsKey>. Booleans
// are stored as 2 for true and 1 for false, so that 0 (a value that is missing or unreadable)
// never overrides a default; numbers are stored unchanged and a stored 0 is ignored likewise.
#include "SaverApp.h"

namespace {

constexpr DWORD kRegistryTrue = 2;
constexpr DWORD kRegistryFalse = 1;

// A value of at most 4 bytes read as a little-endian number; 0 when it is missing or longer.
DWORD QueryNumber(HKEY key, const char* name) {
  BYTE data[4] = {};
  DWORD size = sizeof(data);
  DWORD type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS) {
    return 0;
  }
  return static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 | static_cast<DWORD>(data[2]) << 16 |
         static_cast<DWORD>(data[3]) << 24;
}

template <typename Field>
void TakeBoolean(Field* field, DWORD stored) {
  if (stored == kRegistryTrue) {
    *field = 1;
  } else if (stored == kRegistryFalse) {
    *field = 0;
  }
}

void TakeNumber(int* field, DWORD stored) {
  if (stored != 0) {
    *field = static_cast<int>(stored);
  }
}

void SetNumber(HKEY key, const char* name, DWORD value) {
  const BYTE data[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                        static_cast<BYTE>(value >> 24)};
  RegSetValueExA(key, name, 0, REG_DWORD, data, sizeof(data));
}

void SetBoolean(HKEY key, const char* name, int value) {
  SetNumber(key, name, value ? kRegistryTrue : kRegistryFalse);
}

}  // namespace

void SaverApp::ReadSettings(SaverSettings* target) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  const DWORD showFps = QueryNumber(key, "ShowFPS");
  const DWORD clock24 = QueryNumber(key, "DigClock_24H");
  const DWORD gamma = QueryNumber(key, "GmCntrl");
  const DWORD showTime = QueryNumber(key, "ShowTime");
  const DWORD exitOnMouseMove = QueryNumber(key, "ExitOnMouseMove");
  const DWORD sfx = QueryNumber(key, "SFX");
  const DWORD music = QueryNumber(key, "Music");
  const DWORD musicVolume = QueryNumber(key, "MusicVolume");
  const DWORD useDesktop = QueryNumber(key, "UseDesktopSettings");
  const DWORD height = QueryNumber(key, "Height");
  const DWORD width = QueryNumber(key, "Width");
  const DWORD bitCount = QueryNumber(key, "BitCount");
  const DWORD fsaa = QueryNumber(key, "FSAA");

  TakeBoolean(&target->ShowFPS, showFps);
  TakeBoolean(&target->DigClock_24H, clock24);
  TakeBoolean(&target->ShowTime, showTime);
  TakeBoolean(&target->ExitOnMouseMove, exitOnMouseMove);
  TakeBoolean(&target->SFX, sfx);
  TakeBoolean(&target->Music, music);
  TakeBoolean(&target->UseDesktopSettings, useDesktop);
  TakeNumber(&target->MusicVolume, musicVolume);
  TakeNumber(&target->Height, height);
  TakeNumber(&target->Width, width);
  TakeNumber(&target->BitCount, bitCount);
  TakeNumber(&target->FSAA, fsaa);
  if (gamma != 0) {
    target->GmCntrl = static_cast<BYTE>(gamma & 0xFF);
  }
  RegCloseKey(key);
}

void SaverApp::WriteSettings(const SaverSettings* source) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  SetBoolean(key, "ShowFPS", source->ShowFPS);
  SetBoolean(key, "DigClock_24H", source->DigClock_24H);
  SetBoolean(key, "ShowTime", source->ShowTime);
  SetBoolean(key, "ExitOnMouseMove", source->ExitOnMouseMove);
  SetBoolean(key, "SFX", source->SFX);
  SetBoolean(key, "Music", source->Music);
  SetBoolean(key, "UseDesktopSettings", source->UseDesktopSettings);
  SetNumber(key, "GmCntrl", source->GmCntrl);
  SetNumber(key, "Height", static_cast<DWORD>(source->Height));
  SetNumber(key, "Width", static_cast<DWORD>(source->Width));
  SetNumber(key, "BitCount", static_cast<DWORD>(source->BitCount));
  SetNumber(key, "FSAA", static_cast<DWORD>(source->FSAA));
  SetNumber(key, "MusicVolume", static_cast<DWORD>(source->MusicVolume));
  RegFlushKey(key);
  RegCloseKey(key);
}
