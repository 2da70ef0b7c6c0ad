// Loading the audio library out of the program's resources.
#include "AudioLibrary.h"

#include <cstdlib>
#include <cstring>

#include "ProcAddress.h"

HMODULE g_audioLibrary = nullptr;
char g_audioTempPath[MAX_PATH] = {};
AudioEntryPoints g_audio = {};

namespace {

constexpr WORD kLibraryResource = 471;
constexpr UINT kNameNumbers = 0xFFFF;  // GetTempFileNameA's four hex digits

// A process that ends while the library is loaded (an exit that skipped the sound shutdown)
// still takes the temporary file with it.
void DeleteTemporaryFileAtExit() {
  if (g_audioLibrary != nullptr && g_audioTempPath[0] != '\0') DeleteFileA(g_audioTempPath);
}

bool FindLibraryResource(const void** data, DWORD* size) {
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(kLibraryResource), "BASS");
  if (found == nullptr) return false;
  *size = SizeofResource(nullptr, found);
  HGLOBAL loaded = LoadResource(nullptr, found);
  *data = loaded != nullptr ? LockResource(loaded) : nullptr;
  return *data != nullptr && *size > 0;
}

// A new file "basXXXX.tmp" in the temporary folder, made exclusively (never one that exists,
// never through a link someone left there), its name in g_audioTempPath.
HANDLE CreateTemporaryFile() {
  char folder[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH) return INVALID_HANDLE_VALUE;
  const UINT first = timeGetTime();
  for (UINT i = 0; i < kNameNumbers; ++i) {
    const UINT number = (first + i) % kNameNumbers + 1;
    if (GetTempFileNameA(folder, "bas", number, g_audioTempPath) == 0) break;
    HANDLE file = CreateFileA(g_audioTempPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  g_audioTempPath[0] = '\0';
  return INVALID_HANDLE_VALUE;
}

bool WriteTemporaryFile(const void* data, DWORD size) {
  HANDLE file = CreateTemporaryFile();
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool wrote = WriteFile(file, data, size, &written, nullptr) && written == size;
  const bool closed = CloseHandle(file) != 0;
  if (wrote && closed) return true;
  DeleteFileA(g_audioTempPath);
  g_audioTempPath[0] = '\0';
  return false;
}

bool ResolveEntryPoints() {
  bool all = true;
#define FENMARROW_AUDIO_RESOLVE(name)                                               \
  g_audio.name = ProcAs<decltype(&::name)>(GetProcAddress(g_audioLibrary, #name)); \
  all = all && g_audio.name != nullptr;
  FENMARROW_AUDIO_ENTRY_POINTS(FENMARROW_AUDIO_RESOLVE)
#undef FENMARROW_AUDIO_RESOLVE
  return all;
}

}  // namespace

BOOL LoadAudioLibrary() {
  if (g_audioLibrary != nullptr) return TRUE;
  const void* data = nullptr;
  DWORD size = 0;
  if (!FindLibraryResource(&data, &size) || !WriteTemporaryFile(data, size)) return FALSE;
  static const bool hooked = std::atexit(DeleteTemporaryFileAtExit) == 0;
  (void)hooked;
  g_audioLibrary = LoadLibraryA(g_audioTempPath);
  if (g_audioLibrary == nullptr) {
    DeleteFileA(g_audioTempPath);
    g_audioTempPath[0] = '\0';
    return FALSE;
  }
  if (!ResolveEntryPoints()) {
    UnloadAudioLibrary();
    return FALSE;
  }
  return TRUE;
}

void UnloadAudioLibrary() {
  if (g_audioLibrary == nullptr) return;
  FreeLibrary(g_audioLibrary);
  g_audioLibrary = nullptr;
  g_audio = AudioEntryPoints{};
  DeleteFileA(g_audioTempPath);
  g_audioTempPath[0] = '\0';
}
