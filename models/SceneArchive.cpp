#include "SceneArchive.h"

#include <cstdio>
#include <cstring>

#include <windows.h>

#include "MediaArchive.h"
#include "SaverApp.h"

namespace {

constexpr char kDefaultPassword[] = "ZJ";
constexpr DWORD kPasswordSize = 256;

// The password, from the registry on first use.
const char* ScenePassword() {
  static char password[kPasswordSize] = {};
  static bool read = false;
  if (read) return password;
  read = true;
  std::snprintf(password, sizeof password, "%s", kDefaultPassword);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return password;
  char value[kPasswordSize] = {};
  DWORD bytes = sizeof value - 1;  // room for the terminator whatever the stored value holds
  DWORD type = 0;
  if (RegQueryValueExA(key, "SceneArchivePassword", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) ==
          ERROR_SUCCESS &&
      type == REG_SZ) {
    value[bytes < sizeof value ? bytes : sizeof value - 1] = '\0';
    std::snprintf(password, sizeof password, "%s", value);
  }
  RegCloseKey(key);
  return password;
}

}  // namespace

int ExtractSceneFile(const char* entryPath, uint8_t** data, uint32_t* size) {
  MemoryStream stream{};
  LoadMediaArchive(&stream, kSceneArchive);
  return ArchiveExtractFile(data, size, entryPath, &stream, ScenePassword());
}
