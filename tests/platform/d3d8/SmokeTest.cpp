/*
 * Clears the target, draws one untextured quad and reads pixels back at its corners.
 */
#include "DeviceFixture.h"

namespace d3d8test {
namespace {

using SmokeTest = DeviceTest;

TEST_F(SmokeTest, ClearAndQuad) {
  Clear(0xFF102030);
  EXPECT_PIXEL_NEAR(Pixel(0, 0), 0x10, 0x20, 0x30, 1);
  device_->SetTexture(0, nullptr);
  DrawQuad(10, 10, 20, 20, 0xFFFF8000);
  EXPECT_PIXEL_NEAR(Pixel(10, 10), 0xFF, 0x80, 0x00, 1);
  // Left and top edges are inside, right and bottom outside: 10 to 19 is covered.
  EXPECT_PIXEL_NEAR(Pixel(19, 19), 0xFF, 0x80, 0x00, 1);
  EXPECT_PIXEL_NEAR(Pixel(20, 20), 0x10, 0x20, 0x30, 1);
  EXPECT_PIXEL_NEAR(Pixel(9, 9), 0x10, 0x20, 0x30, 1);
}

}  // namespace
}  // namespace d3d8test
