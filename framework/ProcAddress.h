// A function looked up by name (GetProcAddress) as the type it really has.
#pragma once

#include <windows.h>

template <typename Function>
Function ProcAs(FARPROC proc) {
  // Through the generic function type, so the conversion says it is meant.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}
