// The flat ambience: wind moving through the valley and a brook running over stones, 16 s that
// loop. The brook is hundreds of small bubbles (each a rising, quickly damped tone) over a soft
// hiss; the wind is filtered noise in slow gusts with a faint whistle that follows them. Every
// gust and swell turns a whole number of times round the loop.
#include <algorithm>
#include <cmath>

#include "Sounds.h"
#include "Synth.h"

namespace mediagen {
namespace {

using synth::Biquad;
using synth::kTau;
using synth::LoopMix;
using synth::Random;

constexpr int kRate = 44100;
constexpr double kSeconds = 16.0;

// How busy the brook is at loop time `t`: it swells and calms a few times round the loop.
double BrookActivity(double t) {
  return 0.7 + 0.2 * std::sin(kTau * 3.0 * t / kSeconds + 0.4) + 0.1 * std::sin(kTau * 7.0 * t / kSeconds + 1.9);
}

// The wind's strength at loop time `t`, 0.25..1.
double Gust(double t) {
  return 0.62 + 0.26 * std::sin(kTau * 2.0 * t / kSeconds + 0.7) + 0.12 * std::sin(kTau * 5.0 * t / kSeconds + 2.1);
}

// One bubble: a tone at f0 that rises as it is damped (the damping grows with the pitch).
void AddBubble(LoopMix* mix, size_t start, double f0, double amplitude, double pan) {
  const double damping = 0.043 * f0 + 0.0014 * std::pow(f0, 1.5);  // per second
  const size_t frames = size_t(6.0 / damping * kRate);
  float gl = 0, gr = 0;
  synth::PanGains(pan, &gl, &gr);
  double phase = 0.0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / kRate;
    phase += f0 * (1.0 + 0.1 * damping * t) / kRate;
    const double attack = std::min(1.0, t / 0.0015);
    const float v = float(amplitude * attack * std::exp(-damping * t) * std::sin(kTau * phase));
    mix->Add(start + i, v * gl, v * gr);
  }
}

void AddBrook(LoopMix* mix) {
  Random random(0xB400C);
  constexpr double kMostPerSecond = 60.0;
  const double loopFrames = double(mix->Frames());
  // Bubbles arrive at random, thinned by the brook's activity.
  for (double t = 0.0;;) {
    t += -std::log(1.0 - random.Unit()) / kMostPerSecond;
    if (t >= kSeconds) break;
    if (random.Unit() > BrookActivity(t)) continue;
    const double f0 = 380.0 * std::pow(2200.0 / 380.0, random.Unit());
    const double amplitude = 0.05 * std::pow(4.0, random.Unit()) * std::sqrt(700.0 / f0);
    AddBubble(mix, size_t(t / kSeconds * loopFrames), f0, amplitude, random.Range(-0.8, 0.8));
  }
  // The hiss of the water, a little different on each side.
  Random noise(0x5EA);
  Biquad left = Biquad::BandPass(kRate, 1400.0, 0.6), right = Biquad::BandPass(kRate, 1600.0, 0.6);
  std::vector<float> whiteLeft(mix->Frames()), whiteRight(mix->Frames());
  for (size_t i = 0; i < whiteLeft.size(); ++i) {
    whiteLeft[i] = float(noise.Uniform());
    whiteRight[i] = float(noise.Uniform());
  }
  synth::RoundTwice(mix->Frames(), [&](size_t i, bool keep) {
    const float l = left.Process(whiteLeft[i]), r = right.Process(whiteRight[i]);
    if (!keep) return;
    const float swell = float(0.02 * BrookActivity(double(i) / kRate));
    mix->Left()[i] += l * swell;
    mix->Right()[i] += r * swell;
  });
}

void AddWind(LoopMix* mix) {
  Random noise(0x3141);
  const size_t frames = mix->Frames();
  std::vector<float> shared(frames), ownLeft(frames), ownRight(frames);
  for (size_t i = 0; i < frames; ++i) {
    shared[i] = float(noise.Uniform());
    ownLeft[i] = float(noise.Uniform());
    ownRight[i] = float(noise.Uniform());
  }
  Biquad bodyLeft = Biquad::LowPass(kRate, 380.0, 0.6), bodyRight = Biquad::LowPass(kRate, 420.0, 0.6);
  Biquad whistleLeft = Biquad::BandPass(kRate, 400.0, 6.0), whistleRight = Biquad::BandPass(kRate, 400.0, 6.0);
  synth::RoundTwice(frames, [&](size_t i, bool keep) {
    const double t = double(i) / kRate;
    const double gust = Gust(t);
    if (i % 64 == 0) {  // the whistle rises with the wind
      whistleLeft.RetuneBandPass(kRate, 260.0 + 480.0 * gust, 6.0);
      whistleRight.RetuneBandPass(kRate, 275.0 + 500.0 * Gust(t + 0.35), 6.0);
    }
    const float inLeft = 0.6f * shared[i] + 0.8f * ownLeft[i], inRight = 0.6f * shared[i] + 0.8f * ownRight[i];
    const float l = bodyLeft.Process(inLeft) + 0.5f * whistleLeft.Process(inLeft);
    const float r = bodyRight.Process(inRight) + 0.5f * whistleRight.Process(inRight);
    if (!keep) return;
    const float strength = float(0.22 * gust * gust);
    mix->Left()[i] += l * strength;
    mix->Right()[i] += r * float(0.22 * Gust(t + 0.35) * Gust(t + 0.35));
  });
}

}  // namespace

Sound WindAndWater() {
  LoopMix mix(kRate, size_t(kSeconds * kRate));
  AddBrook(&mix);
  AddWind(&mix);
  return mix.ToStereo(0.5f);
}

}  // namespace mediagen
