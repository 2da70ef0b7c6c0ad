// FindResourceA and friends over the table that the build embeds.
#include <windows.h>

#include <strings.h>

#include <cstdlib>

#include "Debug.h"
#include "EmbeddedResources.h"
#include "LayerTesting.h"

// Weak, so that programs that embed nothing link without a table.
extern const platform::EmbeddedResourceTable g_embeddedResources __attribute__((weak));

namespace {

// The program's own module handle; a real pointer that no other handle can equal.
struct ProgramModule {
  int unused;
} g_programModule;

const platform::EmbeddedResourceTable* g_tableOverride = nullptr;
const platform::EmbeddedResourceTable kNoResources = {nullptr, 0};

const platform::EmbeddedResourceTable& ActiveTable() {
  if (g_tableOverride != nullptr) return *g_tableOverride;
  // A program without a table of its own (a tool, a test) has no resources.
  return &g_embeddedResources != nullptr ? g_embeddedResources : kNoResources;
}

// An id (MAKEINTRESOURCE) or a string matched without regard to case. A string of the form
// "#123" names the id 123, as on Windows.
bool KeyMatches(LPCSTR wanted, const char* storedName, uint16_t storedId) {
  if (IS_INTRESOURCE(wanted)) return storedName == nullptr && storedId == LOWORD(wanted);
  if (wanted[0] == '#') {
    char* end = nullptr;
    unsigned long id = std::strtoul(wanted + 1, &end, 10);
    return end != wanted + 1 && *end == '\0' && storedName == nullptr && id == storedId;
  }
  return storedName != nullptr && strcasecmp(wanted, storedName) == 0;
}

}  // namespace

void platform::SetEmbeddedResourceTableForTesting(const EmbeddedResourceTable* table) {
  g_tableOverride = table;
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName == nullptr) return reinterpret_cast<HMODULE>(&g_programModule);
  FIXME("win32", "module %s: only the program's own module is known", moduleName);
  return nullptr;
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (module != nullptr && module != reinterpret_cast<HMODULE>(&g_programModule)) return nullptr;
  if (name == nullptr || type == nullptr) return nullptr;
  const platform::EmbeddedResourceTable& table = ActiveTable();
  for (size_t i = 0; i < table.count; ++i) {
    const platform::EmbeddedResource& entry = table.entries[i];
    if (KeyMatches(type, entry.typeName, entry.typeId) && KeyMatches(name, entry.name, entry.nameId))
      return reinterpret_cast<HRSRC>(const_cast<platform::EmbeddedResource*>(&entry));
  }
  TRACE("win32", "resource not found");
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) { return resource; }

LPVOID LockResource(HGLOBAL loaded) {
  if (loaded == nullptr) return nullptr;
  const auto* entry = static_cast<const platform::EmbeddedResource*>(loaded);
  return const_cast<unsigned char*>(entry->begin);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  if (resource == nullptr) return 0;
  const auto* entry = reinterpret_cast<const platform::EmbeddedResource*>(resource);
  return static_cast<DWORD>(entry->end - entry->begin);
}

BOOL FreeResource(HGLOBAL) { return FALSE; }
