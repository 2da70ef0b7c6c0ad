// The sounds as the saver ships them, decoded by the audio library's readers: formats and
// lengths, levels a person would leave on, and loop points without a click or a gap; the bell
// strikes and decays, the bird sings in the songbird range with quiet at the seam.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "AudioFormats.h"

namespace {

struct Decoded {
  audio::PcmFormat format;
  std::vector<std::vector<double>> channels;  // -1..1
  double Seconds() const { return double(channels[0].size()) / format.rate; }
};

Decoded Decode(const char* name) {
  std::ifstream in(std::string(FENMARROW_BINARY_DIR) + "/media/" + name, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  audio::PcmData pcm;
  Decoded out;
  EXPECT_EQ(audio::DecodeSound(bytes.data(), bytes.size(), &pcm), audio::FormatStatus::Ok) << name;
  out.format = pcm.format;
  out.channels.resize(size_t(std::max(1, pcm.format.channels)));
  const size_t samples = pcm.bytes.size() / 2;
  for (size_t i = 0; i < samples && pcm.format.bitsPerSample == 16; ++i)
    out.channels[i % out.channels.size()].push_back(int16_t(pcm.bytes[2 * i] | pcm.bytes[2 * i + 1] << 8) / 32768.0);
  return out;
}

double Rms(const std::vector<double>& x, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += x[i] * x[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

double Peak(const std::vector<double>& x) {
  double peak = 0.0;
  for (double v : x) peak = std::max(peak, std::fabs(v));
  return peak;
}

// Played round, the step from the last sample to the first is no larger than the signal's own
// steps around it, and (unless the loop starts with a stroke) the level does not drop or jump
// across the seam.
void ExpectSeamless(const Decoded& d, const char* name, bool levelHolds = true) {
  for (size_t c = 0; c < d.channels.size(); ++c) {
    const std::vector<double>& x = d.channels[c];
    const size_t n = x.size(), window = size_t(d.format.rate) / 20;
    double largestStep = 0.0;
    for (size_t i = n - window; i + 1 < n; ++i) largestStep = std::max(largestStep, std::fabs(x[i + 1] - x[i]));
    for (size_t i = 0; i + 1 < window; ++i) largestStep = std::max(largestStep, std::fabs(x[i + 1] - x[i]));
    EXPECT_LE(std::fabs(x[0] - x[n - 1]), 1.5 * largestStep + 1e-3) << name << " channel " << c;
    const double before = Rms(x, n - window, n), after = Rms(x, 0, window);
    if (levelHolds && (before > 1e-3 || after > 1e-3)) {
      EXPECT_GT(after / before, 0.5) << name << " channel " << c;
      EXPECT_LT(after / before, 2.0) << name << " channel " << c;
    }
  }
}

TEST(SoundMedia, TheMusicIsACalmStereoLoopOfOneToTwoMinutes) {
  const Decoded music = Decode("music_468.ogg");
  ASSERT_EQ(music.format.channels, 2);
  EXPECT_EQ(music.format.rate, 44100);
  EXPECT_GE(music.Seconds(), 60.0);
  EXPECT_LE(music.Seconds(), 120.0);
  for (const auto& side : music.channels) {
    const double rms = Rms(side, 0, side.size());
    EXPECT_LT(Peak(side), 0.95);
    EXPECT_GT(20 * std::log10(rms), -26.0);  // not too quiet to hear ...
    EXPECT_LT(20 * std::log10(rms), -12.0);  // ... and not loud: background music
    // No silent stretch: every second holds music.
    for (size_t s = 0; s + 1 < size_t(music.Seconds()); ++s)
      EXPECT_GT(Rms(side, s * 44100, (s + 1) * 44100), 0.01) << "second " << s;
  }
  ExpectSeamless(music, "music");
}

TEST(SoundMedia, TheAmbienceIsAWideQuietLoop) {
  const Decoded ambience = Decode("effect_475.ogg");
  ASSERT_EQ(ambience.format.channels, 2);
  double product = 0.0;
  const auto& l = ambience.channels[0];
  const auto& r = ambience.channels[1];
  for (size_t i = 0; i < l.size(); ++i) product += l[i] * r[i];
  const double correlation = product / (Rms(l, 0, l.size()) * Rms(r, 0, r.size()) * double(l.size()));
  EXPECT_LT(correlation, 0.8);  // the two sides are not one signal
  EXPECT_LT(20 * std::log10(Rms(l, 0, l.size())), -18.0);
  ExpectSeamless(ambience, "ambience");
}

TEST(SoundMedia, TheBellStrikesAndDecays) {
  const Decoded bell = Decode("bell_476.wav");
  ASSERT_EQ(bell.format.channels, 1);
  ASSERT_EQ(bell.format.rate, 22050);
  const auto& x = bell.channels[0];
  EXPECT_GT(Peak(x), 0.5);
  // Loud after the stroke, much quieter before the next.
  EXPECT_GT(Rms(x, 0, 22050 * 3 / 10), 2.5 * Rms(x, x.size() - 22050 / 2, x.size()));
  ExpectSeamless(bell, "bell", false);
}

TEST(SoundMedia, TheBirdSingsHighWithQuietAtTheSeam) {
  const Decoded bird = Decode("ambient_477.ogg");
  ASSERT_EQ(bird.format.channels, 1);
  const auto& x = bird.channels[0];
  const size_t rate = size_t(bird.format.rate);
  EXPECT_LT(Rms(x, 0, rate / 4), 0.005);
  EXPECT_LT(Rms(x, x.size() - rate / 4, x.size()), 0.005);
  EXPECT_GT(Peak(x), 0.5);
  // Its energy lies in the whistling range: a one-pole high-pass at 2 kHz keeps most of it (a
  // tone at 1 kHz would keep a fifth).
  double total = 0.0, high = 0.0, previous = 0.0, filtered = 0.0;
  const double a = std::exp(-6.283185307179586 * 2000.0 / double(rate));
  for (double v : x) {
    filtered = a * (filtered + v - previous);
    previous = v;
    total += v * v;
    high += filtered * filtered;
  }
  EXPECT_GT(high / total, 0.45);
}

}  // namespace
