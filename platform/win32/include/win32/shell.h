// shell32: opening a web address in the user's browser.
#pragma once

#include "types.h"

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// Only the verb "open" (or none) of an http or https address is carried out: xdg-open runs
// with the address as its one argument, never through a shell. The result is greater than 32
// on success, as on Windows; other requests give SE_ERR_NOASSOC.
HINSTANCE ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, INT show);

namespace platform {

// Tests: the program ShellExecuteA starts instead of xdg-open (null restores it).
void SetUrlOpenerForTesting(const char* program);

}  // namespace platform
