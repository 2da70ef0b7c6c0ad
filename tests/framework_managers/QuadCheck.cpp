/*
 * Compares a locked quad's raw bytes, read as ScreenVertex records, with four expected corners in
 * buffer order.
 */
#include "QuadCheck.h"

#include <gtest/gtest.h>

#include "VertexTypes.h"

namespace managers_test {

void ExpectQuad(const BYTE* bytes, const QuadCorner (&corners)[4], DWORD colour) {
  const auto* v = reinterpret_cast<const ScreenVertex*>(bytes);
  for (int i = 0; i < 4; ++i) {
    // Names the failing vertex, since the expectations below carry on after a mismatch.
    SCOPED_TRACE(::testing::Message() << "vertex " << i);
    EXPECT_FLOAT_EQ(v[i].x, corners[i].x);
    EXPECT_FLOAT_EQ(v[i].y, corners[i].y);
    EXPECT_EQ(v[i].u, corners[i].u);
    EXPECT_EQ(v[i].v, corners[i].v);
    EXPECT_EQ(v[i].colour, colour);
    EXPECT_EQ(v[i].z, 0.99f) << "z is the creator's";
    EXPECT_EQ(v[i].rhw, 1.0f) << "rhw is the creator's";
  }
}

}  // namespace managers_test
