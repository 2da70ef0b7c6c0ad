// Kernel services (kernel32, winmm): errors, modules, files, time, the version and the command
// line.
#pragma once

#include "types.h"

#define MAX_PATH 260

// Error codes (GetLastError and the registry's results).
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_REGISTRY_CORRUPT 1015L

// CreateFileA.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// GetVersionExA.
#define VER_PLATFORM_WIN32s 0u
#define VER_PLATFORM_WIN32_WINDOWS 1u
#define VER_PLATFORM_WIN32_NT 2u

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;
static_assert(sizeof(OSVERSIONINFOA) == 148);

DWORD GetLastError();
void SetLastError(DWORD error);

// Modules. "USER32" (with or without ".DLL", any case) is the layer's own table of user32
// functions; other names without a folder are Windows libraries that do not exist here and
// fail as a missing DLL would (ERROR_MOD_NOT_FOUND); paths are loaded with dlopen.
HMODULE LoadLibraryA(LPCSTR fileName);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);

// Files. Handles from CreateFileA are closed with CloseHandle.
DWORD GetTempPathA(DWORD capacity, LPSTR buffer);
// Creates an empty file PATH/PREuuuu.tmp (the first three characters of the prefix, a hex
// number) when unique is 0 and returns the number; with a nonzero unique only makes the name.
// buffer holds MAX_PATH characters. 0 on failure.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR buffer);
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creation, DWORD flags, HANDLE templateFile);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes, LPDWORD written, LPOVERLAPPED overlapped);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytes, LPDWORD read, LPOVERLAPPED overlapped);
BOOL CloseHandle(HANDLE object);
BOOL DeleteFileA(LPCSTR fileName);

// Time. timeGetTime counts milliseconds on the monotonic clock and wraps after 49.7 days;
// with FENMARROW_TIMESTEP_MS=N it advances by exactly N ms per presented frame.
DWORD timeGetTime();
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

// Reports the NT platform (5.1) unless a test asked for Windows 9x. The caller sets
// dwOSVersionInfoSize to at least 148.
BOOL GetVersionExA(LPOSVERSIONINFOA info);

// The Windows command line rebuilt from the arguments given to platform::SetCommandLine.
LPSTR GetCommandLineA();

// The program's entry in its Windows shape, defined by the program. The layer's main (the
// platform_win32_main library) hands the arguments to the layer, then calls it with the
// program's module handle, a null previous instance, GetCommandLineA() and SW_SHOWNORMAL, and
// returns what it returns.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

namespace platform {

// main hands its arguments to the layer before WinMain runs.
void SetCommandLine(int argc, char** argv);

// Tests: GetVersionExA reports Windows 9x (4.10) while set.
void SetWindows9xForTesting(bool win9x);

// Tests: a stand-in for a Windows library that LoadLibraryA then finds by name (any case),
// with the functions GetProcAddress returns. exports null removes it. The table must outlive
// its registration.
struct ModuleExport {
  const char* name;
  FARPROC proc;
};
void RegisterModuleForTesting(const char* name, const ModuleExport* exports, size_t count);

}  // namespace platform
