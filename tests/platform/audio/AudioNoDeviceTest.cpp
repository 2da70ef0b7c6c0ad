// The audio library where no output can be opened (a wave output without a file): BASS_Init
// fails with DRIVER, and the library stays closed.
#include <gtest/gtest.h>

#include <bass.h>

#include "AudioTestSupport.h"

namespace {

const bool g_config = (audio_test::UseOpenAlConfig("wave"), true);

TEST(AudioWithoutDevice, InitFailsAndEverythingStaysClosed) {
  ASSERT_TRUE(g_config);
  EXPECT_FALSE(BASS_Init(1, 44100, BASS_DEVICE_3D, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DRIVER);
  EXPECT_EQ(BASS_GetVolume(), DWORD(-1));
  EXPECT_FALSE(BASS_Free());
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
}

}  // namespace
