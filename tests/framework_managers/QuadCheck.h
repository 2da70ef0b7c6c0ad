// Checks of the screen quads that the buffer manager and the 3D helpers write.
#pragma once

#include <windows.h>

namespace managers_test {

// Position and texture point of one quad vertex, exactly.
struct QuadCorner {
  float x, y, u, v;
};
// Checks the four vertices of a screen quad and that colour and the creator's z 0.99 and rhw 1
// are as expected.
void ExpectQuad(const BYTE* bytes, const QuadCorner (&corners)[4], DWORD colour);

}  // namespace managers_test
