// Ogg Vorbis files for the procedural media, through libvorbisenc (RIFF WAVE is WriteWav's).
// Deterministic: the same samples give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mediagen {

// Interleaved float samples, -1..1.
struct Sound {
  int channels = 1;
  int rate = 44100;
  std::vector<float> samples;
  size_t Frames() const { return samples.size() / size_t(channels); }
};

// Ogg Vorbis at VBR `quality` (-0.1..1), with a fixed stream serial number so the bytes do not
// change from run to run. Empty on failure.
std::vector<uint8_t> EncodeOgg(const Sound& sound, float quality, const char* title);
// 16-bit samples, clamped and rounded.
std::vector<int16_t> ToPcm16(const Sound& sound);

}  // namespace mediagen
