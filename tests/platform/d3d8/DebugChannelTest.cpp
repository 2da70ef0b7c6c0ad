// What the device says on the layer's debug channel when it refuses a call. This program runs
// with the channel's warnings on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DeviceFixture.h"

namespace d3d8test {
namespace {

// The channel reads its switch once, at its first message: set it before any test runs.
const bool kWarningsOn = setenv("FENMARROW_DEBUG", "warn", 1) == 0;

class DebugChannelTest : public DeviceTest {};

TEST_F(DebugChannelTest, UnknownStatesAreRefusedWithAWarningThatNamesThem) {
  ASSERT_TRUE(kWarningsOn);
  DWORD value = 0;
  struct Row {
    const char* name;
    std::function<HRESULT()> call;
    const char* said;
  } rows[] = {
      {"set render state 1", [&] { return device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(1), 0); },
       "unknown render state 1 refused"},
      {"get render state 5000", [&] { return device_->GetRenderState(static_cast<D3DRENDERSTATETYPE>(5000), &value); },
       "unknown render state 5000 refused"},
      {"set stage state 12",
       [&] { return device_->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(12), 0); },
       "unknown texture stage state 12 refused"},
      {"get stage state 99",
       [&] { return device_->GetTextureStageState(1, static_cast<D3DTEXTURESTAGESTATETYPE>(99), &value); },
       "unknown texture stage state 99 refused"},
      {"stage 8", [&] { return device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD); },
       "texture stage 8 refused"},
  };
  for (const Row& r : rows) {
    testing::internal::CaptureStderr();
    const HRESULT hr = r.call();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(hr, D3DERR_INVALIDCALL) << r.name;
    EXPECT_EQ(said.rfind("warn:d3d8:", 0), 0u) << r.name << ": " << said;
    EXPECT_NE(said.find(r.said), std::string::npos) << r.name << ": " << said;
  }
  // A known state is taken without a word.
  testing::internal::CaptureStderr();
  EXPECT_EQ(device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace d3d8test
