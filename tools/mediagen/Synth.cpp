/*
 * Implements the generators, filters and loop reverb from which sounds are built. Random, Biquad,
 * Comb and Allpass carry state from one call to the next, so samples must be fed in time order and
 * each channel needs a filter of its own. ReverbLoop sends the mix through two Rooms, each summing
 * parallel combs and passing the sum through all-passes in series. LoopMix then copies the result
 * out as a Sound scaled to a chosen peak.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace mediagen::synth {
namespace {

// Delays in frames at 44.1 kHz of the classic Schroeder-Moorer room (scaled to other rates);
// the right channel's are a little longer, so the two sides decorrelate.
constexpr int kCombDelays[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassDelays[4] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kInputGain = 0.015f;

class Comb {
 public:
  // The delay must be at least 1, since the position wraps modulo the line's length.
  explicit Comb(size_t delay) : line_(delay, 0.0f) {}
  float Process(float x, float feedback, float damping) {
    const float out = line_[at_];
    // A one-pole low-pass in the feedback path: the higher the damping, the faster the treble dies
    // away with each pass. At 0 the echo returns unfiltered.
    low_ = out * (1.0f - damping) + low_ * damping;
    line_[at_] = x + low_ * feedback;
    at_ = (at_ + 1) % line_.size();
    return out;
  }

 private:
  std::vector<float> line_;
  size_t at_ = 0;
  float low_ = 0.0f;
};

class Allpass {
 public:
  explicit Allpass(size_t delay) : line_(delay, 0.0f) {}
  float Process(float x) {
    const float delayed = line_[at_];
    line_[at_] = x + delayed * 0.5f;
    at_ = (at_ + 1) % line_.size();
    return delayed - x;
  }

 private:
  std::vector<float> line_;
  size_t at_ = 0;
};

struct Room {
  std::vector<Comb> combs;
  std::vector<Allpass> allpasses;
  Room(int rate, int spread) {
    const double scale = rate / 44100.0;
    // The spread is added before scaling: at 22050 Hz the first comb is 558 frames long on the
    // left and 569 on the right.
    for (int d : kCombDelays) combs.emplace_back(size_t((d + spread) * scale));
    for (int d : kAllpassDelays) allpasses.emplace_back(size_t((d + spread) * scale));
  }
  float Process(float x, float feedback, float damping) {
    float sum = 0.0f;
    for (Comb& comb : combs) sum += comb.Process(x, feedback, damping);
    for (Allpass& allpass : allpasses) sum = allpass.Process(sum);
    return sum;
  }
};

}  // namespace

double Random::Unit() {
  // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The low 8 bits are
  // dropped because they repeat after short periods, and the remaining 24 keep the result below 1.
  state_ = state_ * 1664525u + 1013904223u;
  return double(state_ >> 8) / double(1u << 24);
}

double NoteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

void PanGains(double pan, float* left, float* right) {
  // Maps -1..1 to an angle of 0 to a quarter turn, so the squares of the gains add up to 1. The
  // centre gives about 0.707 on each side.
  const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kTau / 8.0;
  *left = float(std::cos(angle));
  *right = float(std::sin(angle));
}

Biquad Biquad::LowPass(double rate, double hz, double q) {
  const Cookbook k(rate, hz, q);
  return Biquad::Make((1.0 - k.c) / 2.0, 1.0 - k.c, (1.0 - k.c) / 2.0, k);
}

Biquad Biquad::HighPass(double rate, double hz, double q) {
  const Cookbook k(rate, hz, q);
  return Biquad::Make((1.0 + k.c) / 2.0, -(1.0 + k.c), (1.0 + k.c) / 2.0, k);
}

Biquad Biquad::BandPass(double rate, double hz, double q) {
  const Cookbook k(rate, hz, q);
  return Biquad::Make(k.alpha, 0.0, -k.alpha, k);
}

Biquad Biquad::Make(double b0, double b1, double b2, const Cookbook& k) {
  Biquad f;
  // Dividing every coefficient by a0 here spares Process that division for each sample.
  f.b0_ = b0 / k.a0;
  f.b1_ = b1 / k.a0;
  f.b2_ = b2 / k.a0;
  f.a1_ = -2.0 * k.c / k.a0;
  f.a2_ = (1.0 - k.alpha) / k.a0;
  return f;
}

void Biquad::RetuneBandPass(double rate, double hz, double q) {
  const Biquad tuned = BandPass(rate, hz, q);
  // Only the coefficients are taken over. Assigning the whole filter would also zero its past
  // samples and break the sound's continuity.
  b0_ = tuned.b0_;
  b1_ = tuned.b1_;
  b2_ = tuned.b2_;
  a1_ = tuned.a1_;
  a2_ = tuned.a2_;
}

float Biquad::Process(float x) {
  const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  // The older value is moved before the newer one overwrites it.
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return float(y);
}

Sound LoopMix::ToStereo(float peak) const {
  Sound sound;
  sound.channels = 2;
  sound.rate = rate_;
  sound.samples.resize(left_.size() * 2);
  for (size_t i = 0; i < left_.size(); ++i) {
    sound.samples[2 * i] = left_[i];
    sound.samples[2 * i + 1] = right_[i];
  }
  // Both channels are scaled by one factor, which keeps the balance between them.
  NormalisePeak(&sound.samples, peak);
  return sound;
}

Sound LoopMix::ToMono(float peak) const {
  Sound sound;
  sound.channels = 1;
  sound.rate = rate_;
  sound.samples = left_;
  NormalisePeak(&sound.samples, peak);
  return sound;
}

void ReverbLoop(LoopMix* mix, float wet, float roomSize, float damping) {
  std::vector<float>& left = mix->Left();
  std::vector<float>& right = mix->Right();
  Room roomLeft(mix->Rate(), 0), roomRight(mix->Rate(), kStereoSpread);
  // Room sizes of 0..1 give a feedback of 0.7 to 0.98; it must stay below 1 for the tail to decay.
  const float feedback = 0.7f + 0.28f * roomSize;
  std::vector<float> outLeft(left.size()), outRight(right.size());
  // The first lap only fills the delay lines, so the kept lap starts with the tail of the loop's
  // end. Results go to separate buffers because both laps must read the dry mix.
  RoundTwice(left.size(), [&](size_t i, bool keep) {
    const float in = (left[i] + right[i]) * kInputGain;
    const float l = roomLeft.Process(in, feedback, damping), r = roomRight.Process(in, feedback, damping);
    if (keep) {
      outLeft[i] = l;
      outRight[i] = r;
    }
  });
  for (size_t i = 0; i < left.size(); ++i) {
    left[i] = left[i] * (1.0f - wet) + outLeft[i] * wet * 3.0f;
    right[i] = right[i] * (1.0f - wet) + outRight[i] * wet * 3.0f;
  }
}

void NormalisePeak(std::vector<float>* samples, float peak) {
  float largest = 0.0f;
  for (float v : *samples) largest = std::max(largest, std::fabs(v));
  // Silent or empty input is left as it is, which avoids dividing by zero.
  if (largest <= 0.0f) return;
  const float scale = peak / largest;
  for (float& v : *samples) v *= scale;
}

double Rms(const std::vector<float>& samples) {
  double sum = 0.0;
  for (float v : samples) sum += double(v) * v;
  return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

}  // namespace mediagen::synth
