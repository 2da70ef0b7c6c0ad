// The parts of the Microsoft C runtime the system relies on.
//
// rand and srand are the layer's own, with C linkage, so they replace the C library's in the
// program: state = state * 214013 + 2531011, result (state >> 16) & 0x7FFF. RAND_MAX is 32767.
#pragma once

#include <cstdlib>

#undef RAND_MAX
#define RAND_MAX 32767

// time() is the layer's own too: FENMARROW_CLOCK=HH:MM:SS makes it return that time of day in
// seconds (on 1 January 1970), so the seed the system takes from it repeats.

// The local time as "HH:MM:SS" into buffer (9 characters); returns buffer.
// FENMARROW_CLOCK=HH:MM:SS fixes the time it reports.
extern "C" char* _strtime(char* buffer);
