// The church bell: struck once every 2.5 s of the loop (the saver lets it ring on), the earlier
// strokes still humming under the next. Its partials are those of a tuned bell on D: hum an
// octave below the strike note, prime, minor-third tierce, quint, nominal an octave above, and
// the brighter upper partials, which die first. Each partial is a close pair, so it beats slowly
// as a real bell does; the clapper's knock is a short burst of noise.
#include <algorithm>
#include <cmath>

#include "Sounds.h"
#include "Synth.h"

namespace mediagen {
namespace {

using synth::kTau;

constexpr int kRate = 22050;
constexpr double kSeconds = 2.5;
constexpr double kPrimeHz = 293.66;  // D4

struct Partial {
  double ratio;      // to the prime
  double amplitude;
  double decay;      // seconds to fall by 1/e
};
constexpr Partial kPartials[] = {
    {0.5, 0.35, 3.5},    {1.0, 0.45, 2.4},    {1.183, 0.40, 1.9},  {1.506, 0.18, 1.3},
    {2.0, 0.70, 1.5},    {2.514, 0.22, 0.9},  {2.662, 0.20, 0.75}, {3.011, 0.22, 0.6},
    {4.166, 0.14, 0.4},  {5.433, 0.09, 0.3},  {6.796, 0.06, 0.22}, {8.215, 0.04, 0.17},
};
constexpr double kDoubletSplit = 0.0009;  // each partial's pair, a fraction of its frequency apart

void AddPartial(synth::LoopMix* mix, const Partial& p) {
  const size_t frames = size_t(6.0 * p.decay * kRate);
  for (int half = 0; half < 2; ++half) {
    const double hz = kPrimeHz * p.ratio * (half == 0 ? 1.0 - kDoubletSplit : 1.0 + kDoubletSplit);
    const double w = kTau * hz / kRate, c = std::cos(w), s = std::sin(w), fall = std::exp(-1.0 / (p.decay * kRate));
    double x = 1.0, y = 0.0, envelope = p.amplitude * (half == 0 ? 0.55 : 0.45);
    for (size_t i = 0; i < frames; ++i) {
      const double attack = std::min(1.0, double(i) / (0.001 * kRate));
      mix->Add(i, float(y * envelope * attack), 0.0f);
      const double nx = x * c - y * s;
      y = x * s + y * c;
      x = nx;
      envelope *= fall;
    }
  }
}

void AddClapper(synth::LoopMix* mix) {
  synth::Random random(0xC1A9);
  synth::Biquad knock = synth::Biquad::BandPass(kRate, 3000.0, 0.8);
  const size_t frames = size_t(0.08 * kRate);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / kRate;
    mix->Add(i, float(0.6 * std::exp(-t / 0.012) * knock.Process(float(random.Uniform()))), 0.0f);
  }
}

}  // namespace

Sound ChurchBell() {
  synth::LoopMix mix(kRate, size_t(kSeconds * kRate));
  for (const Partial& p : kPartials) AddPartial(&mix, p);
  AddClapper(&mix);
  return mix.ToMono(0.9f);
}

}  // namespace mediagen
