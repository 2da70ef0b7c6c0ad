// RegCreateKeyExA and friends over the registry file. Every call reads the file under its
// lock, and every change writes it back before the call returns, so RegFlushKey has nothing
// left to do and two processes never lose each other's changes.
#include <windows.h>

#include <cstring>
#include <mutex>
#include <unordered_set>

#include "Debug.h"
#include "RegistryFile.h"

namespace {

using platform::registry::Key;
using platform::registry::LockedFile;
using platform::registry::Lower;
using platform::registry::Store;
using platform::registry::Value;

constexpr DWORD kMaxValueBytes = 1u << 20;

// An open key is a layer object; its address is the HKEY.
struct OpenKey {
  std::string path;  // lower case is not kept: the path as opened, for new keys
};

std::mutex g_keysMutex;
std::unordered_set<OpenKey*> g_keys;

// The path of a key handle: "" for HKEY_CURRENT_USER, false for anything else.
bool PathOf(HKEY key, std::string* path) {
  if (key == HKEY_CURRENT_USER) {
    path->clear();
    return true;
  }
  std::lock_guard<std::mutex> lock(g_keysMutex);
  auto* open = reinterpret_cast<OpenKey*>(key);
  if (g_keys.count(open) == 0) return false;
  *path = open->path;
  return true;
}

// base + "\" + sub, without empty parts; false for a name Windows would refuse.
bool Join(const std::string& base, LPCSTR subKey, std::string* path) {
  *path = base;
  if (subKey == nullptr) return true;
  std::string part;
  for (const char* p = subKey;; ++p) {
    if (*p == '\\' || *p == '\0') {
      if (!part.empty()) {
        if (part.size() > 255) return false;
        if (!path->empty()) *path += '\\';
        *path += part;
        part.clear();
      }
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  return path->size() < 32768;
}

HKEY NewHandle(const std::string& path) {
  auto* open = new OpenKey{path};
  std::lock_guard<std::mutex> lock(g_keysMutex);
  g_keys.insert(open);
  return reinterpret_cast<HKEY>(open);
}

void AddKey(Store& store, const std::string& path) {
  for (size_t cut = path.find('\\');; cut = path.find('\\', cut + 1)) {
    std::string part = cut == std::string::npos ? path : path.substr(0, cut);
    Key& k = store[Lower(part)];
    if (k.path.empty()) k.path = part;
    if (cut == std::string::npos) break;
  }
}

// The key's values in a loaded store, or null when the key was deleted meanwhile.
Key* KeyIn(Store& store, const std::string& path) {
  if (path.empty()) {
    Key& root = store[""];
    return &root;
  }
  auto found = store.find(Lower(path));
  return found == store.end() ? nullptr : &found->second;
}

}  // namespace

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string base, path;
  if (!PathOf(key, &base)) {
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT || key == HKEY_USERS) {
      FIXME("win32", "only HKEY_CURRENT_USER is kept");
      return ERROR_ACCESS_DENIED;
    }
    return ERROR_INVALID_HANDLE;
  }
  if (!Join(base, subKey, &path)) return ERROR_INVALID_PARAMETER;
  LockedFile file;
  Store store = file.Load();
  bool exists = path.empty() || store.count(Lower(path)) != 0;
  if (!exists) {
    if (!file.locked()) return ERROR_ACCESS_DENIED;
    AddKey(store, path);
    if (!file.Save(store)) return ERROR_ACCESS_DENIED;
  }
  if (disposition != nullptr) *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = NewHandle(path);
  return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string base, path;
  if (!PathOf(key, &base)) return key == HKEY_LOCAL_MACHINE ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
  if (!Join(base, subKey, &path)) return ERROR_INVALID_PARAMETER;
  if (!path.empty()) {
    LockedFile file;  // reading works without the lock too (a read-only settings folder)
    Store store = file.Load();
    if (store.count(Lower(path)) == 0) return ERROR_FILE_NOT_FOUND;
  }
  *result = NewHandle(path);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  std::string path;
  if (!PathOf(key, &path)) return ERROR_INVALID_HANDLE;
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  LockedFile file;
  Store store = file.Load();
  Key* k = KeyIn(store, path);
  if (k == nullptr) return ERROR_FILE_NOT_FOUND;
  auto found = k->values.find(Lower(valueName != nullptr ? valueName : ""));
  if (found == k->values.end()) return ERROR_FILE_NOT_FOUND;
  const Value& value = found->second;
  if (type != nullptr) *type = value.type;
  DWORD size = static_cast<DWORD>(value.data.size());
  if (dataSize == nullptr) return ERROR_SUCCESS;
  DWORD capacity = *dataSize;
  *dataSize = size;
  if (data == nullptr) return ERROR_SUCCESS;
  if (capacity < size) return ERROR_MORE_DATA;
  if (size != 0) std::memcpy(data, value.data.data(), size);
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  std::string path;
  if (!PathOf(key, &path)) return ERROR_INVALID_HANDLE;
  if ((data == nullptr && dataSize != 0) || dataSize > kMaxValueBytes) return ERROR_INVALID_PARAMETER;
  if (path.empty()) {
    FIXME("win32", "values right under HKEY_CURRENT_USER are not kept");
    return ERROR_ACCESS_DENIED;
  }
  LockedFile file;
  if (!file.locked()) return ERROR_ACCESS_DENIED;
  Store store = file.Load();
  if (!path.empty() && store.count(Lower(path)) == 0) return ERROR_FILE_NOT_FOUND;  // deleted meanwhile
  Key* k = KeyIn(store, path);
  std::string name = valueName != nullptr ? valueName : "";
  Value& value = k->values[Lower(name)];
  if (value.name.empty()) value.name = name;
  value.type = type;
  value.data.assign(data, data + dataSize);
  // A string written without its terminating zero gets one, as Windows reads it back.
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && (value.data.empty() || value.data.back() != 0)) value.data.push_back(0);
  return file.Save(store) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
  std::string path;
  if (!PathOf(key, &path)) return ERROR_INVALID_HANDLE;
  LockedFile file;
  if (!file.locked()) return ERROR_ACCESS_DENIED;
  Store store = file.Load();
  Key* k = KeyIn(store, path);
  if (k == nullptr || k->values.erase(Lower(valueName != nullptr ? valueName : "")) == 0) return ERROR_FILE_NOT_FOUND;
  return file.Save(store) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegFlushKey(HKEY key) {
  std::string path;
  return PathOf(key, &path) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT || key == HKEY_USERS)
    return ERROR_SUCCESS;
  std::lock_guard<std::mutex> lock(g_keysMutex);
  auto* open = reinterpret_cast<OpenKey*>(key);
  if (g_keys.erase(open) == 0) return ERROR_INVALID_HANDLE;
  delete open;
  return ERROR_SUCCESS;
}
