// LoadLibraryA, GetProcAddress and FreeLibrary over dlopen, with "USER32" as the layer's own
// table and stand-ins that tests register.
#include <windows.h>

#include <dlfcn.h>
#include <strings.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "Debug.h"

namespace {

// A loaded module is a layer object; its address is the HMODULE.
struct Module {
  std::string name;                          // as registered or as loaded
  const platform::ModuleExport* exports;     // table of a built-in or stand-in module
  // Stays 0 for a dlopen module, whose symbols come from dlsym.
  size_t exportCount;
  void* library;                             // dlopen handle, or null for a table
  // Starts at 1; LoadLibraryA raises it for a table module that is already loaded, and FreeLibrary
  // deletes the module when it reaches 0.
  int references;
};

// Brings functions of any signature to one pointer type for the table. A caller must cast the
// result back to the real signature before calling it.
template <typename F>
FARPROC AsFarProc(F* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

// user32's multi-monitor functions, which the system looks up by name.
const platform::ModuleExport kUser32Exports[] = {
    {"EnumDisplayDevicesA", AsFarProc(&EnumDisplayDevicesA)},
    {"EnumDisplaySettingsA", AsFarProc(&EnumDisplaySettingsA)},
    {"MonitorFromRect", AsFarProc(&MonitorFromRect)},
    {"MonitorFromPoint", AsFarProc(&MonitorFromPoint)},
    {"MonitorFromWindow", AsFarProc(&MonitorFromWindow)},
    {"EnumDisplayMonitors", AsFarProc(&EnumDisplayMonitors)},
    {"GetMonitorInfoA", AsFarProc(&GetMonitorInfoA)},
    {"GetSystemMetrics", AsFarProc(&GetSystemMetrics)},
};

struct StandIn {
  std::string name;
  // Not owned: the table must outlive both the registration and every module loaded from it, since
  // NewModule copies only the pointer.
  const platform::ModuleExport* exports;
  size_t count;
};

// Guards both containers below. FindLoaded and NewModule do not lock, so their caller must already
// hold it.
std::mutex g_modulesMutex;
std::vector<StandIn> g_standIns;
// Holds every live module. A handle is looked up here by its pointer value before it is
// dereferenced, so a freed or foreign handle gives an error.
std::unordered_set<Module*> g_modules;

// "NAME", "NAME.DLL" and "name.dll" are one library, as on Windows.
bool SameLibraryName(const std::string& wanted, const std::string& known) {
  auto base = [](const std::string& n) {
    // Cuts the last four characters when they are the extension: "user32.dll" has 10 and leaves
    // "user32". A name that is just ".DLL" stays whole.
    if (n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ".DLL") == 0) return n.substr(0, n.size() - 4);
    return n;
  };
  return strcasecmp(base(wanted).c_str(), base(known).c_str()) == 0;
}

// Finds table modules only. A library loaded twice by path gets two Module objects, each matched
// by its own dlopen and dlclose.
Module* FindLoaded(const std::string& name) {
  for (Module* module : g_modules)
    if (module->library == nullptr && SameLibraryName(name, module->name)) return module;
  return nullptr;
}

Module* NewModule(std::string name, const platform::ModuleExport* exports, size_t count, void* library) {
  auto* module = new Module{std::move(name), exports, count, library, 1};
  g_modules.insert(module);
  return module;
}

}  // namespace

void platform::RegisterModuleForTesting(const char* name, const ModuleExport* exports, size_t count) {
  std::lock_guard<std::mutex> lock(g_modulesMutex);
  for (auto it = g_standIns.begin(); it != g_standIns.end(); ++it) {
    if (SameLibraryName(name, it->name)) {
      g_standIns.erase(it);
      // The erase invalidates the iterator; one match is enough because a name is registered at
      // most once.
      break;
    }
  }
  if (exports != nullptr) g_standIns.push_back({name, exports, count});
}

HMODULE LoadLibraryA(LPCSTR fileName) {
  if (fileName == nullptr || *fileName == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  TRACE("win32", "%s", fileName);
  std::string name = fileName;
  std::lock_guard<std::mutex> lock(g_modulesMutex);
  if (Module* loaded = FindLoaded(name)) {
    // The same handle is returned again, so each successful load needs its own FreeLibrary.
    ++loaded->references;
    return reinterpret_cast<HMODULE>(loaded);
  }
  if (SameLibraryName(name, "USER32"))
    return reinterpret_cast<HMODULE>(NewModule("USER32", kUser32Exports, std::size(kUser32Exports), nullptr));
  for (const StandIn& standIn : g_standIns)
    if (SameLibraryName(name, standIn.name))
      return reinterpret_cast<HMODULE>(NewModule(standIn.name, standIn.exports, standIn.count, nullptr));

  // A bare name is a Windows library (PASSWORD.CPL, MPR.DLL, ...) that Linux does not have.
  if (name.find('/') == std::string::npos) {
    TRACE("win32", "%s: no such library here", fileName);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
  // the library's symbols out of the lookups of libraries loaded later.
  void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    WARN("win32", "%s", dlerror());
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(NewModule(name, nullptr, 0, library));
}

FARPROC GetProcAddress(HMODULE handle, LPCSTR procName) {
  auto* module = reinterpret_cast<Module*>(handle);
  std::lock_guard<std::mutex> lock(g_modulesMutex);
  if (procName == nullptr || g_modules.count(module) == 0) {
    SetLastError(procName == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // An ordinal is a small number stored in the pointer, not an address, so this test must come
  // before the name is read as a string.
  if (IS_INTRESOURCE(procName)) {
    FIXME("win32", "lookup by ordinal %u", LOWORD(procName));
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if (module->library != nullptr) {
    if (void* symbol = dlsym(module->library, procName)) return reinterpret_cast<FARPROC>(symbol);
  } else {
    // Export names are compared with case, unlike module names.
    for (size_t i = 0; i < module->exportCount; ++i)
      if (std::strcmp(module->exports[i].name, procName) == 0) return module->exports[i].proc;
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE handle) {
  auto* module = reinterpret_cast<Module*>(handle);
  std::lock_guard<std::mutex> lock(g_modulesMutex);
  if (g_modules.count(module) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Earlier references keep the module and the function pointers taken from it valid; the last one
  // closes the library and makes the handle invalid.
  if (--module->references > 0) return TRUE;
  if (module->library != nullptr) dlclose(module->library);
  g_modules.erase(module);
  delete module;
  return TRUE;
}
