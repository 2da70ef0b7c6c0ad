// The songbird: two phrases of song and a single call in 9 s of quiet, so the loop's seam falls
// in silence. The first phrase is a run of falling chirps that slows into a flourish, the second
// a few clear whistles around a quick trill. Each syllable is a whistled tone on a pitch contour
// with a trace of second harmonic; pitches and timings are varied a little.
#include <algorithm>
#include <cmath>

#include "Sounds.h"
#include "Synth.h"

namespace mediagen {
namespace {

using synth::kTau;

constexpr int kRate = 44100;
constexpr double kSeconds = 9.0;

// A syllable: pitch glides from `from` through `via` to `to` Hz over `seconds`; `trillHz` and
// `trillDepth` add a fast warble (0 for none).
struct Syllable {
  double seconds;
  double from, via, to;
  double level;
  double trillHz = 0.0, trillDepth = 0.0;
};

double Contour(const Syllable& s, double u) {
  // A quadratic through the three pitches at u = 0, 0.5 and 1.
  const double a = s.from, b = s.via, c = s.to;
  return a * (1 - u) * (1 - 2 * u) + 4 * b * u * (1 - u) + c * u * (2 * u - 1);
}

void AddSyllable(std::vector<float>* out, double start, const Syllable& s) {
  const size_t first = size_t(start * kRate), frames = size_t(s.seconds * kRate);
  double phase = 0.0;
  for (size_t i = 0; i < frames && first + i < out->size(); ++i) {
    const double u = double(i) / double(frames);
    const double t = double(i) / kRate;
    const double warble = s.trillDepth * std::sin(kTau * s.trillHz * t);
    phase += (Contour(s, u) + warble) / kRate;
    const double envelope = std::pow(std::sin(kTau / 2.0 * u), 2.0) * (s.trillHz > 0 ? 0.6 + 0.4 * std::cos(kTau * s.trillHz * t) : 1.0);
    const double tone = std::sin(kTau * phase) + 0.08 * std::sin(2.0 * kTau * phase);
    (*out)[first + i] += float(s.level * envelope * tone);
  }
}

// Sings `syllables` one after another from `start`, each followed by its gap; pitches and
// gaps wander by a few percent.
double Sing(std::vector<float>* out, double start, const std::vector<std::pair<Syllable, double>>& syllables,
            synth::Random* random) {
  double t = start;
  for (auto [syllable, gap] : syllables) {
    const double bend = 1.0 + 0.03 * random->Uniform();
    syllable.from *= bend;
    syllable.via *= bend;
    syllable.to *= bend;
    AddSyllable(out, t, syllable);
    t += syllable.seconds + gap * (1.0 + 0.1 * random->Uniform());
  }
  return t;
}

std::vector<std::pair<Syllable, double>> FallingRun() {
  std::vector<std::pair<Syllable, double>> run;
  for (int i = 0; i < 4; ++i) run.push_back({{0.055, 5200, 4500, 3900, 0.55 + 0.08 * i}, 0.045});
  for (int i = 0; i < 4; ++i) run.push_back({{0.06, 4300, 3800, 3300, 0.8}, 0.04});
  for (int i = 0; i < 3; ++i) run.push_back({{0.07, 3000, 2850, 2700, 0.85}, 0.03});
  run.push_back({{0.32, 2500, 4600, 3100, 1.0}, 0.0});
  return run;
}

std::vector<std::pair<Syllable, double>> Whistles() {
  return {
      {{0.16, 3100, 3200, 3300, 0.8}, 0.06},
      {{0.09, 4400, 4000, 3600, 0.7}, 0.05},
      {{0.35, 5000, 5000, 4800, 0.6, 28.0, 700.0}, 0.07},
      {{0.14, 2700, 3100, 3500, 0.9}, 0.04},
      {{0.025, 6200, 5200, 4200, 0.5}, 0.045},
      {{0.025, 6200, 5200, 4200, 0.45}, 0.0},
  };
}

}  // namespace

Sound Songbird() {
  synth::Random random(0xB12D);
  Sound sound;
  sound.channels = 1;
  sound.rate = kRate;
  sound.samples.assign(size_t(kSeconds * kRate), 0.0f);
  Sing(&sound.samples, 0.8, FallingRun(), &random);
  AddSyllable(&sound.samples, 3.4, {0.03, 7000, 6200, 5500, 0.35});
  Sing(&sound.samples, 5.0, Whistles(), &random);
  synth::NormalisePeak(&sound.samples, 0.8f);
  return sound;
}

}  // namespace mediagen
