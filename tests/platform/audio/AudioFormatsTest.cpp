// The audio library's readers: RIFF WAVE PCM in every layout it plays, Ogg Vorbis, and a table of
// broken files, each refused with the right status and without reading past the data.
#include <gtest/gtest.h>

#include <cstring>

#include "AudioFormats.h"
#include "AudioTestSupport.h"
#include "SoundFiles.h"

namespace {

using audio::DecodeSound;
using audio::FormatStatus;
using audio::PcmData;
using audio_test::MakeWave;

// Decoding from a copy of exactly `bytes`, so a read past the end is a sanitizer finding.
FormatStatus Decode(const std::vector<uint8_t>& bytes, PcmData* out) {
  std::vector<uint8_t> exact(bytes);
  return DecodeSound(exact.data(), exact.size(), out);
}

// A tone with noise on it, so the audio pages outweigh the headers.
mediagen::Sound Tone(int channels, int rate, double seconds) {
  mediagen::Sound sound;
  sound.channels = channels;
  sound.rate = rate;
  uint32_t noise = 1;
  for (size_t i = 0; i < size_t(seconds * rate); ++i)
    for (int c = 0; c < channels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      sound.samples.push_back(float(0.4 * std::sin(6.2831853 * 440.0 * double(i) / rate) + 0.2 * (double(noise >> 8) / (1 << 24) - 0.5)));
    }
  return sound;
}

TEST(WaveFile, EveryLayoutDecodesToItsFormatAndFrames) {
  const struct { int channels, bits, rate; } layouts[] = {{1, 8, 11025}, {1, 16, 22050}, {2, 8, 44100}, {2, 16, 48000}};
  for (const auto& l : layouts) {
    SCOPED_TRACE(testing::Message() << l.channels << " ch " << l.bits << " bit " << l.rate);
    PcmData pcm;
    ASSERT_EQ(Decode(MakeWave(l.channels, l.bits, l.rate, 1000, 440.0), &pcm), FormatStatus::Ok);
    EXPECT_EQ(pcm.format.channels, l.channels);
    EXPECT_EQ(pcm.format.bitsPerSample, l.bits);
    EXPECT_EQ(pcm.format.rate, l.rate);
    EXPECT_EQ(pcm.bytes.size(), 1000u * size_t(l.channels * l.bits / 8));
  }
}

TEST(WaveFile, ChunksBeforeAndBetweenAreSkippedAndAShortDataChunkPlaysWhatIsThere) {
  std::vector<uint8_t> wave = MakeWave(1, 16, 22050, 100, 440.0);
  // A "LIST" chunk of odd length (with its pad byte) before "fmt ".
  const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  wave.insert(wave.begin() + 12, std::begin(list), std::end(list));
  PcmData pcm;
  ASSERT_EQ(Decode(wave, &pcm), FormatStatus::Ok);
  EXPECT_EQ(pcm.bytes.size(), 200u);
  wave.erase(wave.end() - 51, wave.end());  // cut inside the data: 74 whole frames and half of one remain
  ASSERT_EQ(Decode(wave, &pcm), FormatStatus::Ok);
  EXPECT_EQ(pcm.bytes.size(), 148u);
}

// A valid file with one field broken; the status says how it is refused.
TEST(WaveFile, BrokenFilesAreRefused) {
  const std::vector<uint8_t> good = MakeWave(2, 16, 44100, 64, 440.0);
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> w = good;
    std::copy(bytes.begin(), bytes.end(), w.begin() + long(at));
    return w;
  };
  auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + long(size)); };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    FormatStatus status;
  } cases[] = {
      {"empty", {}, FormatStatus::NotThisFormat},
      {"not RIFF", with(0, {'R', 'I', 'F', 'X'}), FormatStatus::NotThisFormat},
      {"not WAVE", with(8, {'A', 'V', 'I', ' '}), FormatStatus::NotThisFormat},
      {"header only", cut(12), FormatStatus::Damaged},
      {"fmt cut short", cut(30), FormatStatus::Damaged},
      {"fmt size past the end", with(16, {0xF0, 0xFF, 0xFF, 0x7F}), FormatStatus::Damaged},
      {"fmt too small", with(16, {8, 0, 0, 0}), FormatStatus::Damaged},
      {"compressed", with(20, {2, 0}), FormatStatus::Unsupported},
      {"six channels", with(22, {6, 0}), FormatStatus::Unsupported},
      {"no channels", with(22, {0, 0}), FormatStatus::Unsupported},
      {"24-bit", with(34, {24, 0}), FormatStatus::Unsupported},
      {"rate zero", with(24, {0, 0, 0, 0}), FormatStatus::Unsupported},
      {"block align wrong", with(32, {3, 0}), FormatStatus::Damaged},
      {"data before fmt", with(12, {'d', 'a', 't', 'a'}), FormatStatus::Damaged},
      {"no data chunk", with(36, {'j', 'u', 'n', 'k'}), FormatStatus::Damaged},
      {"data empty", with(40, {0, 0, 0, 0}), FormatStatus::Damaged},
      {"chunk size wraps", with(36, {'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF}), FormatStatus::Damaged},
      {"data less than a frame", cut(47), FormatStatus::Damaged},
  };
  for (const auto& c : cases) {
    PcmData pcm;
    EXPECT_EQ(Decode(c.bytes, &pcm), c.status) << c.name;
  }
}

TEST(OggFile, MonoAndStereoDecodeWhole) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const std::vector<uint8_t> ogg = mediagen::EncodeOgg(Tone(channels, 22050, 0.5), 0.2f, "test");
    PcmData pcm;
    ASSERT_EQ(Decode(ogg, &pcm), FormatStatus::Ok);
    EXPECT_EQ(pcm.format.channels, channels);
    EXPECT_EQ(pcm.format.rate, 22050);
    EXPECT_EQ(pcm.bytes.size(), 11025u * size_t(channels) * 2);  // every frame, exactly
  }
}

TEST(OggFile, StreamingDecoderRewindsToTheFirstFrame) {
  const std::vector<uint8_t> ogg = mediagen::EncodeOgg(Tone(2, 44100, 0.3), 0.2f, "test");
  audio::StreamDecoder decoder;
  ASSERT_EQ(decoder.Open(ogg.data(), ogg.size()), FormatStatus::Ok);
  std::vector<uint8_t> first(4096 * 4), again(4096 * 4);
  ASSERT_EQ(decoder.Read(first.data(), 4096), 4096u);
  while (decoder.Read(again.data(), 4096) > 0) {
  }
  ASSERT_TRUE(decoder.Rewind());
  ASSERT_EQ(decoder.Read(again.data(), 4096), 4096u);
  EXPECT_EQ(first, again);
}

// Damage in the headers is refused; damage in the audio leaves what decoded before it.
TEST(OggFile, BrokenFilesAreRefusedOrCutShort) {
  const std::vector<uint8_t> good = mediagen::EncodeOgg(Tone(1, 22050, 4.0), 0.2f, "test");
  // Page 0 holds the identification header, page 1 the comments and codebooks, audio follows.
  size_t audioStart = 0;
  for (size_t at = 0, pages = 0; at + 4 <= good.size(); ++at)
    if (std::memcmp(good.data() + at, "OggS", 4) == 0 && ++pages == 3) {
      audioStart = at;
      break;
    }
  ASSERT_GT(audioStart, 0u);
  auto flip = [&](size_t at) {
    std::vector<uint8_t> o = good;
    o[at] ^= 0x5A;
    return o;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool decodes;  // some audio comes out
  } cases[] = {
      {"magic only", {'O', 'g', 'g', 'S'}, false},
      {"first page cut", std::vector<uint8_t>(good.begin(), good.begin() + 40), false},
      {"identification header damaged", flip(30), false},
      {"headers only", std::vector<uint8_t>(good.begin(), good.begin() + long(audioStart)), false},
      {"audio cut in half", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)), true},
      {"a byte of audio flipped", flip(good.size() * 3 / 4), true},
  };
  for (const auto& c : cases) {
    PcmData pcm;
    const FormatStatus status = Decode(c.bytes, &pcm);
    EXPECT_EQ(status == FormatStatus::Ok, c.decodes) << c.name;
    if (status == FormatStatus::Ok) {
      EXPECT_LE(pcm.bytes.size(), 4u * 22050 * 2) << c.name;
    }
  }
}

}  // namespace
