// The audio library's cost: CPU time (percent of one core) while the scene's sounds play on
// OpenAL Soft's null output (which mixes as a device would, at the real rate) with the five
// positioned sources moving every frame; and how fast the music decodes.
#include <benchmark/benchmark.h>

#include <bass.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

#include "AudioFormats.h"

namespace {

// Measures sound playback and music decoding on media files read whole into memory. The playback
// benchmark starts BASS on a silent output, sets its channels looping, then moves the placed ones
// at about 60 steps per second while it compares the process's CPU time with wall time. The
// decoding benchmark needs no output and turns the same music file into PCM as fast as it can. A
// file that cannot be opened yields an empty vector, which shows up only when the data is used.
std::vector<uint8_t> Media(const char* name) {
  std::ifstream in(std::string(FENMARROW_BINARY_DIR) + "/media/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// This clock adds up the CPU time of the process's threads, so mixing done on a library thread is
// counted too.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Must take effect before BASS_Init opens the output. The temporary stream closes at the end of
// its statement, so the file is complete before ALSOFT_CONF names it.
const bool g_nullOutput = [] {
  const std::string conf = "/tmp/fenmarrow-bench-alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers = null\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  return true;
}();

// The scene's set-up: looping music stream, flat ambience, the bell and four birds in 3D.
void BM_SceneSoundsCpu(benchmark::State& state) {
  const std::vector<uint8_t> music = Media("music_468.ogg"), ambience = Media("effect_475.ogg"),
                             bell = Media("bell_476.wav"), bird = Media("ambient_477.ogg");
  if (!g_nullOutput || !BASS_Init(1, 44100, BASS_DEVICE_3D, nullptr, nullptr)) {
    state.SkipWithError("no output");
    return;
  }
  // The stream plays straight from the vector's memory, so music has to outlive it; it does, as
  // BASS_Free runs before the function returns.
  const HSTREAM stream = BASS_StreamCreateFile(TRUE, music.data(), 0, DWORD(music.size()), 0);
  BASS_ChannelPlay(stream, TRUE);
  BASS_ChannelSetFlags(stream, BASS_SAMPLE_LOOP);
  const HCHANNEL flat = BASS_SampleGetChannel(BASS_SampleLoad(TRUE, ambience.data(), 0, DWORD(ambience.size()), 1, 0), FALSE);
  BASS_ChannelPlay(flat, TRUE);
  BASS_ChannelSetFlags(flat, BASS_SAMPLE_LOOP);
  std::vector<HCHANNEL> placed;
  placed.push_back(BASS_SampleGetChannel(BASS_SampleLoad(TRUE, bell.data(), 0, DWORD(bell.size()), 1, 0x30008), FALSE));
  // A sample loaded with a maximum of 1 has a single playback channel, so four birds sounding
  // together need four samples of the same bytes.
  for (int i = 0; i < 4; ++i)
    placed.push_back(BASS_SampleGetChannel(BASS_SampleLoad(TRUE, bird.data(), 0, DWORD(bird.size()), 1, 0x30008), FALSE));
  for (HCHANNEL channel : placed) {
    BASS_ChannelSet3DAttributes(channel, 0, 80.0f, 0.0f, 360, 360, 50);
    BASS_ChannelPlay(channel, TRUE);
    BASS_ChannelSetFlags(channel, BASS_SAMPLE_LOOP);
  }
  constexpr double kSeconds = 3.0;
  for (auto _ : state) {
    const double cpuStart = CpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    for (int frame = 0; frame < int(kSeconds * 60); ++frame) {  // the frame step at 60 Hz
      for (size_t i = 0; i < placed.size(); ++i) {
        // The sources sit one radian apart on a circle of radius 300. At frame 100, source 2 has a
        // = 3.0 and stands near (-297, 20, 42).
        const float a = float(frame) * 0.01f + float(i);
        const BASS_3DVECTOR at = {300.0f * std::cos(a), 20.0f, 300.0f * std::sin(a)}, still = {0, 0, 0};
        BASS_ChannelSet3DPosition(placed[i], &at, nullptr, &still);
        // 3D changes wait for this call. It follows each single move, so it runs five times a
        // frame, 900 times in the 180 frames.
        BASS_Apply3D();
      }
      std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
    // Sleeps overrun and the moves take time, so the divisor is the measured time, not kSeconds.
    // 0.06 s of CPU over 3 s gives 2 percent.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    state.counters["cpu_percent_of_one_core"] = 100.0 * (CpuSeconds() - cpuStart) / wall;
  }
  BASS_Free();
}
BENCHMARK(BM_SceneSoundsCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_MusicDecode(benchmark::State& state) {
  const std::vector<uint8_t> music = Media("music_468.ogg");
  double audioSeconds = 0.0;
  for (auto _ : state) {
    audio::PcmData pcm;
    if (audio::DecodeOgg(music.data(), music.size(), &pcm) != audio::FormatStatus::Ok) {
      state.SkipWithError("music does not decode");
      return;
    }
    // Bytes over frame size over rate gives seconds: 1,764,000 bytes at 4 bytes a frame and 44,100
    // Hz are 10 s. The sum runs over the iterations because kIsRate divides by their total time.
    audioSeconds += double(pcm.bytes.size()) / double(pcm.format.FrameBytes()) / pcm.format.rate;
    benchmark::DoNotOptimize(pcm.bytes.data());
  }
  state.counters["times_real_time"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
  // Counts the compressed input, not the PCM that comes out.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(music.size()));
}
BENCHMARK(BM_MusicDecode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
