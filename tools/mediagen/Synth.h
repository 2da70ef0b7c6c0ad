// Small building blocks for the procedural sounds: random numbers, filters, a mix that loops,
// and a reverb. Every sound is made as a loop: whatever rings past the loop's end is added at its
// start, and filters and the reverb run round the loop twice, so the last sample leads into the
// first as if the sound had always been playing.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SoundFiles.h"

namespace mediagen::synth {

constexpr double kTau = 6.283185307179586;

// Deterministic random numbers (a 32-bit LCG).
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  double Unit();                       // 0..1
  double Uniform() { return 2.0 * Unit() - 1.0; }  // -1..1
  double Range(double low, double high) { return low + (high - low) * Unit(); }

 private:
  uint32_t state_;
};

// Hz of a MIDI note number (69 = A4 = 440 Hz); fractions bend the pitch.
double NoteHz(double note);

// Gains of an equal-power pan, -1 (left) .. 1 (right).
void PanGains(double pan, float* left, float* right);

// A second-order filter (the audio-EQ cookbook forms), in double precision.
class Biquad {
 public:
  static Biquad LowPass(double rate, double hz, double q);
  static Biquad HighPass(double rate, double hz, double q);
  // Band-pass with 0 dB at the centre.
  static Biquad BandPass(double rate, double hz, double q);
  // Moves a band-pass to another centre, keeping its state (for sweeps).
  void RetuneBandPass(double rate, double hz, double q);
  float Process(float x);

  // The cookbook's shared terms for a centre or corner `hz` and quality `q`.
  struct Cookbook {
    Cookbook(double rate, double hz, double q)
        : alpha(std::sin(kTau * hz / rate) / (2.0 * q)), c(std::cos(kTau * hz / rate)), a0(1.0 + alpha) {}
    double alpha, c, a0;
  };

 private:
  static Biquad Make(double b0, double b1, double b2, const Cookbook& k);
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Runs `step(i)` for i = 0 .. frames-1 twice; `keep` tells the second lap, whose results are the
// loop. Filters stepped this way end the loop in the state they start it with.
template <typename Step>
void RoundTwice(size_t frames, Step step) {
  for (int lap = 0; lap < 2; ++lap)
    for (size_t i = 0; i < frames; ++i) step(i, lap == 1);
}

// A stereo loop of `frames` frames: what is added past the end wraps round to the start.
class LoopMix {
 public:
  LoopMix(int rate, size_t frames) : rate_(rate), left_(frames), right_(frames) {}
  int Rate() const { return rate_; }
  size_t Frames() const { return left_.size(); }
  void Add(size_t frame, float left, float right) {
    const size_t at = frame % left_.size();
    left_[at] += left;
    right_[at] += right;
  }
  std::vector<float>& Left() { return left_; }
  std::vector<float>& Right() { return right_; }
  // Interleaved stereo, scaled so its largest sample is `peak`.
  Sound ToStereo(float peak) const;
  // The left side alone, scaled so its largest sample is `peak`.
  Sound ToMono(float peak) const;

 private:
  int rate_;
  std::vector<float> left_, right_;
};

// A stereo room over the loop (parallel damped combs into series all-passes); `wet` 0..1 of
// reverberation mixed in, `roomSize` 0..1 the length of the tail.
void ReverbLoop(LoopMix* mix, float wet, float roomSize, float damping);

// Scales `samples` so the largest magnitude is `peak`.
void NormalisePeak(std::vector<float>* samples, float peak);

// Root mean square of samples.
double Rms(const std::vector<float>& samples);

}  // namespace mediagen::synth
