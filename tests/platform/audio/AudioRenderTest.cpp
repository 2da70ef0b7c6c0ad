// What the audio library puts out, through OpenAL Soft's wave-file output: the bell louder near
// the listener than far away and on the side it is placed (view space: x right, the listener
// looking down +z), the master volume, a looping stream without a gap at its loop point, and the
// music in stereo.
#include <gtest/gtest.h>

#include <bass.h>
#include <d3dx8.h>

#include <chrono>
#include <thread>

#include "AudioTestSupport.h"
#include "SoundFiles.h"

namespace {

using audio_test::ReadBytes;
using audio_test::Rendered;

const bool g_config = (audio_test::UseOpenAlConfig("wave", audio_test::WaveOutputPath()), true);

std::string MediaFile(const char* name) { return std::string(FENMARROW_BINARY_DIR) + "/media/" + name; }

// Opens the output, lets `play` start what it wants, renders `seconds` and returns the file.
template <typename Play>
Rendered Render(double seconds, Play play) {
  EXPECT_TRUE(BASS_Init(1, 44100, BASS_DEVICE_3D, nullptr, nullptr)) << BASS_ErrorGetCode();
  play();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  BASS_Free();
  return audio_test::ReadWaveOutput(audio_test::WaveOutputPath());
}

// The bell as the scene sets it up: 3D, looping, minimum distance 150, no maximum.
Rendered RenderBell(BASS_3DVECTOR at, DWORD masterVolume = 100) {
  const std::vector<uint8_t> bell = ReadBytes(MediaFile("bell_476.wav"));
  return Render(0.5, [&] {
    BASS_SetVolume(masterVolume);
    const HSAMPLE sample = BASS_SampleLoad(TRUE, bell.data(), 0, DWORD(bell.size()), 1, 0x30008);
    const HCHANNEL channel = BASS_SampleGetChannel(sample, FALSE);
    const BASS_3DVECTOR still = {0, 0, 0};
    BASS_ChannelSet3DAttributes(channel, 0, 150.0f, 0.0f, 360, 360, 0);
    BASS_ChannelSet3DPosition(channel, &at, nullptr, &still);
    BASS_Apply3D();
    BASS_ChannelPlay(channel, TRUE);
    BASS_ChannelSetFlags(channel, BASS_SAMPLE_LOOP);
  });
}

constexpr double kFrom = 0.1, kTo = 0.4;  // seconds of each render that are compared

TEST(AudioOutput, TheBellIsLouderNearThanFarAndOnItsSide) {
  ASSERT_TRUE(g_config);
  const Rendered nearRight = RenderBell({150, 0, 0});
  const Rendered farRight = RenderBell({1500, 0, 0});
  const Rendered nearLeft = RenderBell({-150, 0, 0});
  const Rendered ahead = RenderBell({0, 0, 150});
  const Rendered quieter = RenderBell({0, 0, 150}, 50);
  ASSERT_EQ(nearRight.channels, 2);
  ASSERT_EQ(nearRight.rate, 44100);
  ASSERT_GT(nearRight.Frames(), size_t(kTo * 44100));

  const double right = nearRight.Rms(1, kFrom, kTo), left = nearRight.Rms(0, kFrom, kTo);
  EXPECT_GT(right, 0.02);
  EXPECT_GT(right, 2.0 * left);  // on the right
  EXPECT_GT(nearLeft.Rms(0, kFrom, kTo), 2.0 * nearLeft.Rms(1, kFrom, kTo));
  // Ten times the minimum distance: a tenth of the level.
  const double fall = farRight.Rms(1, kFrom, kTo) / right;
  EXPECT_GT(fall, 0.05);
  EXPECT_LT(fall, 0.2);
  // Straight ahead: both sides alike; half the master volume, half the level.
  EXPECT_NEAR(ahead.Rms(0, kFrom, kTo) / ahead.Rms(1, kFrom, kTo), 1.0, 0.1);
  EXPECT_NEAR(quieter.Rms(0, kFrom, kTo) / ahead.Rms(0, kFrom, kTo), 0.5, 0.08);
}

// As the frame step places the bell: its world position through the camera's view matrix. A
// camera at the origin looking along +x (yaw 0) has the world's -z on its right.
TEST(AudioOutput, AWorldPositionThroughTheViewMatrixSoundsOnTheCamerasSide) {
  ASSERT_TRUE(g_config);
  D3DXMATRIX view;
  const D3DXVECTOR3 eye(0, 0, 0), at(1, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  const D3DXVECTOR3 onTheRight(150.0f, 0.0f, -150.0f);
  D3DXVECTOR3 inView;
  D3DXVec3TransformCoord(&inView, &onTheRight, &view);
  const Rendered out = RenderBell({inView.x, inView.y, inView.z});
  EXPECT_GT(out.Rms(1, kFrom, kTo), 1.5 * out.Rms(0, kFrom, kTo));
}

TEST(AudioOutput, ALoopingStreamHasNoGapAtItsLoopPoint) {
  ASSERT_TRUE(g_config);
  // 0.25 s of a 440 Hz tone: 110 whole periods, so the loop is seamless in the data.
  mediagen::Sound tone;
  tone.channels = 2;
  for (size_t i = 0; i < 11025; ++i)
    for (int c = 0; c < 2; ++c) tone.samples.push_back(float(0.5 * std::sin(6.283185307179586 * 440.0 * double(i) / 44100)));
  const std::vector<uint8_t> ogg = mediagen::EncodeOgg(tone, 0.5f, "loop");
  const Rendered out = Render(1.3, [&] {
    const HSTREAM stream = BASS_StreamCreateFile(TRUE, ogg.data(), 0, DWORD(ogg.size()), 0);
    BASS_ChannelPlay(stream, TRUE);
    BASS_ChannelSetFlags(stream, BASS_SAMPLE_LOOP);
  });
  // From the first sound on, every 5 ms holds the tone at its level: four loop points pass.
  size_t onset = 0;
  while (onset < out.Frames() && std::abs(out.samples[onset * 2]) < 1000) ++onset;
  ASSERT_LT(onset, size_t(0.2 * 44100));
  const double start = double(onset) / 44100 + 0.02, level = out.Rms(0, start, start + 0.1);
  ASSERT_GT(level, 0.1);
  for (double t = start; t + 0.005 < 1.1; t += 0.005) {
    ASSERT_NEAR(out.Rms(0, t, t + 0.005) / level, 1.0, 0.15) << "at " << t << " s";
  }
}

TEST(AudioOutput, TheMusicPlaysInStereo) {
  ASSERT_TRUE(g_config);
  const std::vector<uint8_t> music = ReadBytes(MediaFile("music_468.ogg"));
  const Rendered out = Render(1.5, [&] {
    const HSTREAM stream = BASS_StreamCreateFile(TRUE, music.data(), 0, DWORD(music.size()), 0);
    BASS_ChannelPlay(stream, TRUE);
  });
  const double left = out.Rms(0, 0.3, 1.4), right = out.Rms(1, 0.3, 1.4);
  EXPECT_GT(left, 0.01);
  EXPECT_GT(right, 0.01);
  double difference = 0.0;
  for (size_t i = size_t(0.3 * 44100); i < size_t(1.4 * 44100) && i < out.Frames(); ++i)
    difference += std::abs(out.samples[2 * i] - out.samples[2 * i + 1]);
  EXPECT_GT(difference, 1000.0);  // the two sides differ
}

}  // namespace
