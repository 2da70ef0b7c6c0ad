// The sound resources as files, and short fuzzing seeds in the same formats.
#include <cmath>
#include <cstdio>

#include "ImageFiles.h"
#include "Sounds.h"
#include "Synth.h"

namespace mediagen {
namespace {

// Vorbis quality (about 0.4: 128 kbit/s for stereo at 44.1 kHz).
constexpr float kMusicQuality = 0.4f;
constexpr float kEffectQuality = 0.3f;

// Encodes and writes one file. Empty bytes are EncodeOgg's sign of failure; they are reported on
// stderr and no file is written for them.
bool WriteOgg(const std::string& path, const Sound& sound, float quality, const char* title) {
  const std::vector<uint8_t> bytes = EncodeOgg(sound, quality, title);
  if (bytes.empty()) {
    std::fprintf(stderr, "mediagen: cannot encode '%s'\n", path.c_str());
    return false;
  }
  return WriteBytes(path, bytes);
}

// A sine at half of full scale, with channel c at (c + 1) times hz: stereo at 440 gives 440 Hz
// left and 880 Hz right, so the channels can be told apart. A fraction of a frame is dropped, so
// 0.05 s at 22050 Hz makes 1102 frames.
Sound Tone(int channels, int rate, double seconds, double hz) {
  Sound sound;
  sound.channels = channels;
  sound.rate = rate;
  const size_t frames = size_t(seconds * rate);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      sound.samples.push_back(float(0.5 * std::sin(synth::kTau * hz * (c + 1) * double(i) / rate)));
  return sound;
}

}  // namespace

bool WriteSounds(const std::string& folder) {
  const Sound bell = ChurchBell();
  // The chain stops at the first failure: later sounds are neither made nor written, and files
  // already written stay in the folder.
  return WriteOgg(folder + "/music_468.ogg", MusicLoop(), kMusicQuality, "Fenmarrow music") &&
         WriteOgg(folder + "/effect_475.ogg", WindAndWater(), kEffectQuality, "Wind and water") &&
         WriteWav(folder + "/bell_476.wav", ToPcm16(bell), uint32_t(bell.rate)) &&
         WriteOgg(folder + "/ambient_477.ogg", Songbird(), kEffectQuality, "Songbird");
}

bool WriteSoundSeeds(const std::string& folder) {
  const Sound mono = Tone(1, 22050, 0.05, 1000.0);
  return WriteOgg(folder + "/mono.ogg", mono, 0.0f, "seed") &&
         WriteOgg(folder + "/stereo.ogg", Tone(2, 44100, 0.05, 440.0), 0.0f, "seed") &&
         WriteWav(folder + "/mono16.wav", ToPcm16(mono), uint32_t(mono.rate));
}

}  // namespace mediagen
