// The Windows API as this system uses it, provided by our own layer over Linux.
//
// Only what the system calls is declared here; each call behaves as the system relies on.
// The sub-headers group the calls by the Windows library that would have provided them.
#pragma once

#include "win32/types.h"
#include "win32/kernel.h"
#include "win32/resources.h"
#include "win32/user.h"
#include "win32/gdi.h"
#include "win32/registry.h"
#include "win32/shell.h"
#include "win32/crt.h"
#include "win32/messagebox.h"
#include "win32/dialogs.h"
