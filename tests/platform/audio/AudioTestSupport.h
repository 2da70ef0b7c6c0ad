// Helpers for the audio tests: OpenAL Soft's configuration for a test process (null output,
// wave-file output, or none that opens), the wave file it writes, and small sounds in memory.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace audio_test {

// Removes `folder` when the process ends (its name kept where no destructor reaches it).
inline void RemoveAtExit(const char* folder) {
  static char path[4096];
  std::snprintf(path, sizeof path, "%s", folder);
  std::atexit([] { std::filesystem::remove_all(path); });
}

// A folder of this process's own under the temporary folder, removed when the process ends.
inline std::string ProcessFolder() {
  static const std::string folder = [] {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/fenmarrow-audio-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    if (made == nullptr) return std::string("/tmp");
    RemoveAtExit(made);
    return std::string(made);
  }();
  return folder;
}

// OpenAL Soft reads ALSOFT_CONF once, when a process first opens a device, so each test program
// picks its output before any test runs. `drivers` "null", or "wave" with `waveFile` (empty: a
// wave output with no file, which cannot open).
inline void UseOpenAlConfig(const std::string& drivers, const std::string& waveFile = "") {
  const std::string path = ProcessFolder() + "/alsoft.conf";
  std::ofstream conf(path);
  conf << "[general]\ndrivers = " << drivers << "\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
       << "hrtf = false\n";
  if (!waveFile.empty()) conf << "[wave]\nfile = " << waveFile << "\n";
  conf.close();
  setenv("ALSOFT_CONF", path.c_str(), 1);
  setenv("ALSOFT_LOGLEVEL", "0", 1);
}

inline std::string WaveOutputPath() { return ProcessFolder() + "/output.wav"; }

// What the wave output wrote: 16-bit interleaved frames.
struct Rendered {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;
  size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
  // RMS of one channel over [from, to) seconds, as a fraction of full scale.
  double Rms(int channel, double from, double to) const {
    const size_t first = size_t(from * rate), last = std::min(Frames(), size_t(to * rate));
    double sum = 0.0;
    for (size_t i = first; i < last; ++i) {
      const double v = samples[i * size_t(channels) + size_t(channel)] / 32768.0;
      sum += v * v;
    }
    return last > first ? std::sqrt(sum / double(last - first)) : 0.0;
  }
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline uint32_t Le(const std::vector<uint8_t>& d, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | d[at + size_t(i)];
  return v;
}

// Reads OpenAL Soft's wave file (WAVE_FORMAT_EXTENSIBLE, 16-bit); empty when it has none.
inline Rendered ReadWaveOutput(const std::string& path) {
  Rendered out;
  const std::vector<uint8_t> d = ReadBytes(path);
  for (size_t at = 12; at + 8 <= d.size();) {
    const uint32_t size = Le(d, at + 4, 4);
    if (std::string(d.begin() + long(at), d.begin() + long(at) + 4) == "fmt ") {
      out.channels = int(Le(d, at + 10, 2));
      out.rate = int(Le(d, at + 12, 4));
    } else if (std::string(d.begin() + long(at), d.begin() + long(at) + 4) == "data") {
      const size_t n = std::min<size_t>(size, d.size() - at - 8) / 2;
      for (size_t i = 0; i < n; ++i) out.samples.push_back(int16_t(Le(d, at + 8 + 2 * i, 2)));
      break;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

// A RIFF WAVE PCM file in memory: a sine of `hz` on every channel at `level` (0..1).
inline std::vector<uint8_t> MakeWave(int channels, int bits, int rate, size_t frames, double hz, double level = 0.5) {
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  const uint32_t block = uint32_t(channels * bits / 8), data = uint32_t(frames) * block;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put(36 + data, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(uint32_t(channels), 2);
  put(uint32_t(rate), 4);
  put(uint32_t(rate) * block, 4);
  put(block, 2);
  put(uint32_t(bits), 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      const double v = level * std::sin(6.283185307179586 * hz * double(i) / rate);
      if (bits == 8) out.push_back(uint8_t(std::lround(128 + 127 * v)));
      else put(uint32_t(uint16_t(int16_t(std::lround(32767 * v)))), 2);
    }
  return out;
}

}  // namespace audio_test
