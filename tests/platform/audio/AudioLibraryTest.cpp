// The audio library's entry points on OpenAL Soft's null output: codes, handles, channel states,
// the 3D rules and streams with their end sync.
#include <gtest/gtest.h>

#include <bass.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AudioTestSupport.h"
#include "SoundFiles.h"

namespace {

using audio_test::MakeWave;

// Chosen during static initialisation, so the null output is set before a test opens the library.
// The comma expression drops the call's result and stores true; the assertions on it use the
// variable and do not prove that the call succeeded.
const bool g_config = (audio_test::UseOpenAlConfig("null"), true);

// The same sine goes to each channel, interleaved. The frame count is truncated to a whole number:
// 0.2 s gives 8820 frames, which is 17640 floats in stereo.
std::vector<uint8_t> OggTone(int channels, double seconds) {
  mediagen::Sound sound;
  sound.channels = channels;
  sound.rate = 44100;
  for (size_t i = 0; i < size_t(seconds * 44100); ++i)
    for (int c = 0; c < channels; ++c) sound.samples.push_back(float(0.4 * std::sin(6.2831853 * 440.0 * double(i) / 44100)));
  return mediagen::EncodeOgg(sound, 0.1f, "test");
}

// Each test gets a freshly opened 3D output, so volumes and handles do not carry over. When
// BASS_Init fails, the assertion in SetUp keeps the test body from running.
class AudioLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_config);
    ASSERT_TRUE(BASS_Init(1, 44100, BASS_DEVICE_3D, nullptr, nullptr)) << BASS_ErrorGetCode();
  }
  void TearDown() override { BASS_Free(); }

  // Loads one second of tone, 22050 frames at 22050 Hz, and returns 0 on refusal with the reason
  // left in BASS_ErrorGetCode. The wave bytes die on return, so tests that play the sample depend
  // on the library keeping its own copy.
  HSAMPLE LoadTone(int channels, DWORD flags, DWORD max = 1) {
    const std::vector<uint8_t> wave = MakeWave(channels, 16, 22050, 22050, 440.0);
    return BASS_SampleLoad(TRUE, wave.data(), 0, DWORD(wave.size()), max, flags);
  }
};

// A plain TEST, because the fixture would open the output and these calls must find it closed.
TEST(AudioLibraryClosed, CallsNeedTheOutputExceptTheGlobalVolumes) {
  ASSERT_TRUE(g_config);
  const uint8_t data[4] = {};
  EXPECT_EQ(BASS_SampleLoad(TRUE, data, 0, 4, 1, 0), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
  // Failure is 0xFFFFFFFF as a DWORD, which cannot be mistaken for a volume of 0.
  EXPECT_EQ(BASS_GetVolume(), DWORD(-1));
  EXPECT_FALSE(BASS_SetVolume(50));
  EXPECT_FALSE(BASS_Set3DFactors(-1.0f, 1.0f, -1.0f));
  EXPECT_FALSE(BASS_Free());
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
  // A state query has no failure value of its own: even with the library closed, an unknown
  // channel reads as stopped.
  EXPECT_EQ(BASS_ChannelIsActive(0x20010000), DWORD(BASS_ACTIVE_STOPPED));
  EXPECT_TRUE(BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 100));
  EXPECT_FALSE(BASS_SetConfig(99, 1));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE);
  EXPECT_FALSE(BASS_Init(2, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
}

TEST_F(AudioLibrary, InitOnceAndTheMasterVolume) {
  EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
  EXPECT_EQ(BASS_GetVolume(), 100u);
  EXPECT_TRUE(BASS_SetVolume(40));
  EXPECT_EQ(BASS_GetVolume(), 40u);
  // One past the top of the range is refused, not clamped: the volume stays 40 instead of becoming
  // 100.
  EXPECT_FALSE(BASS_SetVolume(101));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
  EXPECT_EQ(BASS_GetVolume(), 40u);
  EXPECT_TRUE(BASS_Set3DFactors(-1.0f, 1.0f, -1.0f));
  BASS_Apply3D();
  // BASS_Apply3D returns nothing, so its success shows only in the code. OK here also means that
  // the earlier ILLPARAM did not linger.
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
}

TEST_F(AudioLibrary, SamplesAreRefusedWithTheirReason) {
  const uint8_t junk[64] = {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'};
  const struct {
    const char* name;
    HSAMPLE handle;
    int error;
  } cases[] = {
      {"no playbacks", LoadTone(1, 0, 0), BASS_ERROR_ILLPARAM},
      {"stereo 3D", LoadTone(2, BASS_SAMPLE_3D), BASS_ERROR_FORMAT},
      {"not a sound", BASS_SampleLoad(TRUE, junk, 0, sizeof junk, 1, 0), BASS_ERROR_FILEFORM},
      {"no such file", BASS_SampleLoad(FALSE, "/no/such/file.wav", 0, 0, 1, 0), BASS_ERROR_FILEOPEN},
  };
  // The loads ran while the table was being built, so only the last one's code is still readable.
  // The loop checks the handles, and each call is then repeated with its code read at once.
  for (const auto& c : cases) {
    EXPECT_EQ(c.handle, 0u) << c.name;
  }
  // Each code as its call left it.
  LoadTone(1, 0, 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
  LoadTone(2, BASS_SAMPLE_3D);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FORMAT);
  BASS_SampleLoad(TRUE, junk, 0, sizeof junk, 1, 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
  BASS_SampleLoad(FALSE, "/no/such/file.wav", 0, 0, 1, 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
}

TEST_F(AudioLibrary, OnePlaybackIsReusedWhenStoppedAndTakenOverOnlyByAnOverrideMode) {
  const HSAMPLE plain = LoadTone(1, 0);
  ASSERT_NE(plain, 0u);
  const HCHANNEL channel = BASS_SampleGetChannel(plain, FALSE);
  ASSERT_NE(channel, 0u);
  EXPECT_EQ(BASS_ChannelIsActive(channel), DWORD(BASS_ACTIVE_STOPPED));
  EXPECT_EQ(BASS_SampleGetChannel(plain, FALSE), channel);  // stopped: the same one again
  ASSERT_TRUE(BASS_ChannelPlay(channel, TRUE));
  // Looping keeps the one-second tone from ending by itself, so the states below change only
  // through the calls made here.
  ASSERT_TRUE(BASS_ChannelSetFlags(channel, BASS_SAMPLE_LOOP));
  EXPECT_EQ(BASS_ChannelIsActive(channel), DWORD(BASS_ACTIVE_PLAYING));
  // The single playback is busy and the sample has no override mode, so there is no channel to
  // hand out.
  EXPECT_EQ(BASS_SampleGetChannel(plain, FALSE), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCHAN);
  EXPECT_TRUE(BASS_ChannelPause(channel));
  EXPECT_EQ(BASS_ChannelIsActive(channel), DWORD(BASS_ACTIVE_PAUSED));
  EXPECT_TRUE(BASS_ChannelPlay(channel, FALSE));
  // BASS_Stop halts the whole output: a playing channel then reads as paused, and BASS_Start lets
  // it go on without a new BASS_ChannelPlay.
  EXPECT_TRUE(BASS_Stop());
  EXPECT_EQ(BASS_ChannelIsActive(channel), DWORD(BASS_ACTIVE_PAUSED));
  EXPECT_TRUE(BASS_Start());
  EXPECT_EQ(BASS_ChannelIsActive(channel), DWORD(BASS_ACTIVE_PLAYING));
  EXPECT_TRUE(BASS_ChannelStop(channel));
  EXPECT_EQ(BASS_ChannelIsActive(channel), DWORD(BASS_ACTIVE_STOPPED));

  // With an override flag, the request that failed above succeeds while the channel plays,
  // returning the same handle.
  const HSAMPLE taken = LoadTone(1, BASS_SAMPLE_3D | BASS_SAMPLE_OVER_DIST | BASS_SAMPLE_LOOP);
  const HCHANNEL first = BASS_SampleGetChannel(taken, FALSE);
  ASSERT_TRUE(BASS_ChannelPlay(first, TRUE));
  EXPECT_EQ(BASS_SampleGetChannel(taken, FALSE), first);
  EXPECT_EQ(BASS_ChannelIsActive(first), DWORD(BASS_ACTIVE_STOPPED));  // taken over: stopped, reset
}

// Freeing a sample also ends its channel's handle. A later load must give new values for both, or
// a stale handle would control someone else's sound.
TEST_F(AudioLibrary, FreedHandlesStayInvalidWhenTheirSlotIsUsedAgain) {
  const HSAMPLE sample = LoadTone(1, 0);
  const HCHANNEL channel = BASS_SampleGetChannel(sample, FALSE);
  ASSERT_TRUE(BASS_SampleFree(sample));
  const HSAMPLE again = LoadTone(1, 0);
  const HCHANNEL againChannel = BASS_SampleGetChannel(again, FALSE);
  ASSERT_NE(again, 0u);
  EXPECT_NE(again, sample);
  EXPECT_NE(againChannel, channel);
  EXPECT_FALSE(BASS_ChannelPlay(channel, TRUE));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  EXPECT_FALSE(BASS_SampleFree(sample));
  EXPECT_EQ(BASS_ChannelIsActive(0), DWORD(BASS_ACTIVE_STOPPED));
  EXPECT_FALSE(BASS_ChannelPlay(0, TRUE));
}

TEST_F(AudioLibrary, OnlyThreeDimensionalChannelsTakePositions) {
  const BASS_3DVECTOR at = {10.0f, 0.0f, 5.0f}, still = {0.0f, 0.0f, 0.0f};
  const HCHANNEL flat = BASS_SampleGetChannel(LoadTone(1, 0), FALSE);
  EXPECT_FALSE(BASS_ChannelSet3DPosition(flat, &at, nullptr, &still));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NO3D);
  // The same flags value gives a placeable channel here and a flat one below, where the output is
  // opened without 3D.
  const HCHANNEL placed = BASS_SampleGetChannel(LoadTone(1, 0x30008), FALSE);
  EXPECT_TRUE(BASS_ChannelSet3DPosition(placed, &at, nullptr, &still));
  // 360 is the largest cone angle accepted; 361 fails with ILLPARAM.
  EXPECT_TRUE(BASS_ChannelSet3DAttributes(placed, 0, 150.0f, 0.0f, 360, 360, 0));
  EXPECT_FALSE(BASS_ChannelSet3DAttributes(placed, 0, 150.0f, 0.0f, 361, 360, 0));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
  EXPECT_FALSE(BASS_ChannelSetAttributes(placed, 50, 100, 0));
  EXPECT_TRUE(BASS_ChannelSetAttributes(placed, 44100, 50, -101));
  BASS_Apply3D();
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);

  // Opened without 3D: the sample plays flat and the 3D calls say so.
  BASS_Free();
  // TearDown closes this second output, since the fixture's own was freed just above.
  ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  const HCHANNEL unplaced = BASS_SampleGetChannel(LoadTone(1, 0x30008), FALSE);
  ASSERT_NE(unplaced, 0u);
  EXPECT_FALSE(BASS_ChannelSet3DPosition(unplaced, &at, nullptr, &still));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NO3D);
  EXPECT_FALSE(BASS_Set3DFactors(-1.0f, 1.0f, -1.0f));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NO3D);
}

// Atomic because the library may run the callback on a thread other than the test's. The count
// runs from process start, so another test using CountEnd must compare against a starting value.
std::atomic<int> g_ends{0};
void CountEnd(HSYNC, DWORD, DWORD, void*) { ++g_ends; }

TEST_F(AudioLibrary, StreamsPlayToTheirEndOrLoopAndTellTheEndSync) {
  const std::vector<uint8_t> ogg = OggTone(2, 0.2);
  // A 3D stream is refused as NOTAVAIL, unlike the stereo 3D sample above, which gives FORMAT.
  EXPECT_EQ(BASS_StreamCreateFile(TRUE, ogg.data(), 0, DWORD(ogg.size()), BASS_SAMPLE_3D), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
  const HSTREAM once = BASS_StreamCreateFile(TRUE, ogg.data(), 0, DWORD(ogg.size()), 0);
  const HSTREAM round = BASS_StreamCreateFile(TRUE, ogg.data(), 0, DWORD(ogg.size()), 0);
  ASSERT_NE(once, 0u);
  ASSERT_NE(round, 0u);
  EXPECT_EQ(BASS_ChannelSetSync(once, 99, 0, CountEnd, nullptr), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE);
  // Set before playing, so that a stream this short cannot reach its end with no sync in place.
  ASSERT_NE(BASS_ChannelSetSync(once, BASS_SYNC_END, 0, CountEnd, nullptr), 0u);
  EXPECT_EQ(BASS_ChannelIsActive(once), DWORD(BASS_ACTIVE_STOPPED));
  ASSERT_TRUE(BASS_ChannelPlay(once, TRUE));
  ASSERT_TRUE(BASS_ChannelPlay(round, TRUE));
  // The flag is set on a stream already running and has to take effect before its 0.2 s are over.
  ASSERT_TRUE(BASS_ChannelSetFlags(round, BASS_SAMPLE_LOOP));
  EXPECT_NE(BASS_ChannelIsActive(once), DWORD(BASS_ACTIVE_STOPPED));
  // 0.2 s of sound: the first stops on its own, the looping one plays on.
  for (int i = 0; i < 200 && BASS_ChannelIsActive(once) != BASS_ACTIVE_STOPPED; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait is bounded at about 2 s, 200 steps of 10 ms, so a stream that never ends fails here
  // instead of hanging the test.
  EXPECT_EQ(BASS_ChannelIsActive(once), DWORD(BASS_ACTIVE_STOPPED));
  // Read with no further wait, so the library must have run the end sync by the time it reports
  // the stream as stopped.
  EXPECT_EQ(g_ends.load(), 1);
  EXPECT_EQ(BASS_ChannelIsActive(round), DWORD(BASS_ACTIVE_PLAYING));
  // Freed while still playing; the handle is dead from then on.
  ASSERT_TRUE(BASS_StreamFree(round));
  EXPECT_FALSE(BASS_ChannelPlay(round, TRUE));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

}  // namespace
