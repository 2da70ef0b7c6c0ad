// The music: a calm piece in D major at 72 beats a minute, 24 bars (80 s) that loop. A soft
// pad holds the chords, a harp-like voice plays them broken in quavers, a round bass walks the
// roots and a flute-like voice sings over the middle sections; a room reverb joins them. The last
// bar's dominant leads back into the first bar's tonic, and the loop is made round (see Synth.h),
// so it plays on without a seam.
#include <algorithm>
#include <cmath>

#include "Sounds.h"
#include "Synth.h"

namespace mediagen {
namespace {

using synth::kTau;
using synth::LoopMix;
using synth::NoteHz;
using synth::PanGains;
using synth::Random;

constexpr int kRate = 44100;
constexpr double kBeatSeconds = 60.0 / 72.0;
constexpr int kBeatsPerBar = 4;
constexpr int kBars = 24;

struct Chord {
  int pad[5];  // the pad's voicing, MIDI notes
  int bass;    // the bass note
};

// The chords the piece uses.
constexpr Chord kDmaj9 = {{50, 54, 57, 61, 64}, 38};
constexpr Chord kBm7 = {{50, 54, 57, 59, 66}, 35};
constexpr Chord kGmaj7 = {{50, 54, 55, 59, 62}, 43};
constexpr Chord kAsus4 = {{50, 52, 57, 62, 64}, 45};
constexpr Chord kA = {{49, 52, 57, 61, 64}, 45};
constexpr Chord kFsharpM7 = {{49, 52, 54, 57, 61}, 42};
constexpr Chord kEm7 = {{50, 52, 55, 59, 62}, 40};
constexpr Chord kA7sus4 = {{50, 52, 55, 57, 62}, 45};
constexpr Chord kGmaj9 = {{54, 55, 57, 59, 62}, 43};
constexpr Chord kDoverFsharp = {{50, 54, 57, 62, 66}, 42};
constexpr Chord kEm9 = {{52, 55, 59, 62, 66}, 40};

// A bar holds one chord, or two when `second` is set (from beat 3).
struct Bar {
  const Chord* first;
  const Chord* second;
};

// A A B C B A': four-bar phrases; every one ends on A, the last leads into the first.
constexpr Bar kForm[kBars] = {
    {&kDmaj9, nullptr}, {&kBm7, nullptr},      {&kGmaj7, nullptr},       {&kAsus4, &kA},
    {&kDmaj9, nullptr}, {&kBm7, nullptr},      {&kGmaj7, nullptr},       {&kAsus4, &kA},
    {&kGmaj7, nullptr}, {&kFsharpM7, nullptr}, {&kEm7, nullptr},         {&kA7sus4, &kA},
    {&kBm7, nullptr},   {&kGmaj9, nullptr},    {&kDoverFsharp, nullptr}, {&kEm9, &kA},
    {&kGmaj7, nullptr}, {&kFsharpM7, nullptr}, {&kEm7, nullptr},         {&kA7sus4, &kA},
    {&kDmaj9, nullptr}, {&kBm7, nullptr},      {&kGmaj7, nullptr},       {&kAsus4, &kA},
};

// The flute's tune: bar, beat and length in beats, MIDI note.
struct Note {
  int bar;
  double beat, beats;
  int note;
};
constexpr Note kTune[] = {
    // Second A.
    {4, 0, 1.5, 69}, {4, 1.5, 0.5, 66}, {4, 2, 1, 64}, {4, 3, 1, 66},
    {5, 0, 2, 62}, {5, 2, 1, 66}, {5, 3, 1, 69},
    {6, 0, 1.5, 71}, {6, 1.5, 0.5, 69}, {6, 2, 1, 67}, {6, 3, 1, 66},
    {7, 0, 3, 64},
    // B.
    {8, 0, 1.5, 74}, {8, 1.5, 0.5, 71}, {8, 2, 2, 69},
    {9, 0, 1.5, 73}, {9, 1.5, 0.5, 69}, {9, 2, 2, 66},
    {10, 0, 1, 67}, {10, 1, 1, 69}, {10, 2, 1, 71}, {10, 3, 1, 74},
    {11, 0, 2, 73}, {11, 2, 1, 71}, {11, 3, 1, 69},
    // C.
    {12, 0, 2, 74}, {12, 2, 1, 71}, {12, 3, 1, 73},
    {13, 0, 1.5, 74}, {13, 1.5, 0.5, 76}, {13, 2, 1, 74}, {13, 3, 1, 71},
    {14, 0, 2, 69}, {14, 2, 1, 66}, {14, 3, 1, 69},
    {15, 0, 1.5, 67}, {15, 1.5, 0.5, 66}, {15, 2, 2, 64},
    // B again, ending low to hand over to the last A.
    {16, 0, 1.5, 74}, {16, 1.5, 0.5, 71}, {16, 2, 2, 69},
    {17, 0, 1.5, 73}, {17, 1.5, 0.5, 69}, {17, 2, 2, 66},
    {18, 0, 1, 67}, {18, 1, 1, 66}, {18, 2, 1, 64}, {18, 3, 1, 62},
    {19, 0, 3.5, 61},
    // A': a few long notes, fading.
    {20, 0, 3, 66}, {21, 0, 3, 62}, {22, 0, 2, 59}, {22, 2, 2, 62}, {23, 0, 3.5, 64},
};

size_t FrameAt(int bar, double beat) { return size_t(std::lround(((bar * kBeatsPerBar) + beat) * kBeatSeconds * kRate)); }

const Chord& ChordAt(const Bar& bar, double beat) { return bar.second != nullptr && beat >= 2.0 ? *bar.second : *bar.first; }

// A single-cycle wave of harmonics falling by `slope` (1/k^slope), normalised.
std::vector<float> HarmonicTable(int harmonics, double slope) {
  constexpr size_t kSize = 4096;
  std::vector<float> table(kSize + 1);
  double largest = 0.0;
  std::vector<double> values(kSize);
  for (size_t i = 0; i < kSize; ++i) {
    double v = 0.0;
    for (int k = 1; k <= harmonics; ++k) v += std::sin(kTau * k * double(i) / kSize) / std::pow(k, slope);
    values[i] = v;
    largest = std::max(largest, std::fabs(v));
  }
  for (size_t i = 0; i < kSize; ++i) table[i] = float(values[i] / largest);
  table[kSize] = table[0];
  return table;
}

float Lookup(const std::vector<float>& table, double phase) {
  const double at = phase * double(table.size() - 1);
  const size_t i = size_t(at);
  const float t = float(at - double(i));
  return table[i] + (table[i + 1] - table[i]) * t;
}

// Attack, hold and release: rises over `attack` seconds, holds to `length`, falls over
// `release` (a raised cosine each way).
double Envelope(double t, double attack, double length, double release) {
  if (t < 0.0) return 0.0;
  if (t < attack) return 0.5 - 0.5 * std::cos(kTau / 2.0 * t / attack);
  if (t < length) return 1.0;
  if (t < length + release) return 0.5 + 0.5 * std::cos(kTau / 2.0 * (t - length) / release);
  return 0.0;
}

// The pad: each chord note twice, detuned a few cents either way and set left and right; its
// colour brightens and darkens slowly, three times round the loop.
void AddPad(LoopMix* mix) {
  const std::vector<float> dark = HarmonicTable(6, 2.2), bright = HarmonicTable(8, 1.3);
  const size_t loopFrames = mix->Frames();
  auto addNote = [&](int note, size_t start, double seconds) {
    const double attack = 0.7, release = 1.6;
    const size_t frames = size_t((seconds + release) * kRate);
    for (int side = 0; side < 2; ++side) {
      const double hz = NoteHz(note + (side == 0 ? -0.05 : 0.05));
      float gl = 0, gr = 0;
      PanGains(side == 0 ? -0.55 : 0.55, &gl, &gr);
      double phase = side * 0.31;
      for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        const double colour = 0.5 + 0.5 * std::sin(kTau * 3.0 * double(start + i) / double(loopFrames));
        const float wave = Lookup(dark, phase) * float(1.0 - colour) + Lookup(bright, phase) * float(colour);
        const float v = wave * float(0.05 * Envelope(t, attack, seconds, release));
        mix->Add(start + i, v * gl, v * gr);
        phase += hz / kRate;
        phase -= std::floor(phase);
      }
    }
  };
  for (int b = 0; b < kBars; ++b) {
    const Bar& bar = kForm[b];
    const double beats = bar.second != nullptr ? 2.0 : 4.0;
    for (int note : bar.first->pad) addNote(note, FrameAt(b, 0), beats * kBeatSeconds);
    if (bar.second != nullptr)
      for (int note : bar.second->pad) addNote(note, FrameAt(b, 2), 2.0 * kBeatSeconds);
  }
}

// A plucked string: a few slightly stretched partials, the higher dying sooner.
void AddPluck(LoopMix* mix, size_t start, double hz, float level, double pan) {
  constexpr int kPartials = 5;
  const double amplitude[kPartials] = {1.0, 0.45, 0.25, 0.12, 0.06};
  const double decay[kPartials] = {1.6, 0.9, 0.5, 0.3, 0.2};  // seconds to fall by 1/e
  const size_t frames = size_t(2.6 * kRate);
  float gl = 0, gr = 0;
  PanGains(pan, &gl, &gr);
  std::vector<float> voice(frames, 0.0f);
  for (int k = 0; k < kPartials; ++k) {
    const double f = hz * (k + 1) * (1.0 + 0.0005 * (k + 1) * (k + 1));
    if (f > kRate * 0.45) break;
    const double w = kTau * f / kRate, c = std::cos(w), s = std::sin(w), fall = std::exp(-1.0 / (decay[k] * kRate));
    double x = 1.0, y = 0.0, envelope = amplitude[k];
    for (size_t i = 0; i < frames; ++i) {
      voice[i] += float(y * envelope);
      const double nx = x * c - y * s;
      y = x * s + y * c;
      x = nx;
      envelope *= fall;
    }
  }
  const size_t attack = size_t(0.004 * kRate);
  for (size_t i = 0; i < frames; ++i) {
    const float v = voice[i] * level * (i < attack ? float(i) / float(attack) : 1.0f);
    mix->Add(start + i, v * gl, v * gr);
  }
}

// Broken chords in quavers (crotchets in the B sections), a note left out now and then.
void AddHarp(LoopMix* mix) {
  Random random(0x4A5D);
  constexpr int kUpDown[8] = {0, 1, 2, 3, 4, 3, 2, 1};
  constexpr int kWeave[8] = {0, 2, 1, 3, 2, 4, 3, 1};
  constexpr int kQuarters[4] = {0, 2, 4, 2};
  for (int b = 0; b < kBars; ++b) {
    const bool bSection = (b >= 8 && b < 12) || (b >= 16 && b < 20);
    const bool weave = (b >= 4 && b < 8) || (b >= 12 && b < 16);
    const int steps = bSection ? 4 : 8;
    for (int step = 0; step < steps; ++step) {
      const double beat = step * (4.0 / steps);
      const Chord& chord = ChordAt(kForm[b], beat);
      const int index = bSection ? kQuarters[step] : weave ? kWeave[step] : kUpDown[step];
      if (step != 0 && random.Unit() < 0.08) continue;
      const int note = chord.pad[index] + 12;
      const float accent = step == 0 ? 1.0f : (step == steps / 2 ? 0.85f : float(random.Range(0.6, 0.75)));
      AddPluck(mix, FrameAt(b, beat), NoteHz(note), 0.11f * accent, (note - 70) / 16.0);
    }
  }
}

// A round bass on the roots, a minim each.
void AddBass(LoopMix* mix) {
  for (int b = 0; b < kBars; ++b) {
    for (double beat : {0.0, 2.0}) {
      const double hz = NoteHz(ChordAt(kForm[b], beat).bass);
      const size_t start = FrameAt(b, beat), frames = size_t(2.3 * kBeatSeconds * kRate);
      const double seconds = 1.9 * kBeatSeconds;
      for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        const double body = 0.75 + 0.25 * std::exp(-t / 0.35);
        const double v = (std::sin(kTau * hz * t) + 0.25 * std::sin(kTau * 2 * hz * t)) * body *
                         Envelope(t, 0.04, seconds, 0.35);
        mix->Add(start + i, float(0.1 * v), float(0.1 * v));
      }
    }
  }
}

// The flute: a near-sine with a little breath, vibrato coming in as a note is held.
void AddFlute(LoopMix* mix) {
  Random random(0xF17E);
  float gl = 0, gr = 0;
  PanGains(0.15, &gl, &gr);
  for (const Note& n : kTune) {
    const double hz = NoteHz(n.note);
    const double seconds = n.beats * kBeatSeconds;
    const size_t start = FrameAt(n.bar, n.beat), frames = size_t((seconds + 0.3) * kRate);
    synth::Biquad breathFilter = synth::Biquad::BandPass(kRate, 2.0 * hz, 2.0);
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
      const double t = double(i) / kRate;
      const double vibratoDepth = 0.0035 * std::clamp((t - 0.3) / 0.4, 0.0, 1.0);
      phase += hz * (1.0 + vibratoDepth * std::sin(kTau * 5.2 * t)) / kRate;
      const double tone = std::sin(kTau * phase) + 0.12 * std::sin(2 * kTau * phase) + 0.04 * std::sin(3 * kTau * phase);
      const double breath = breathFilter.Process(float(random.Uniform())) * 0.35;
      const float v = float((tone + breath) * Envelope(t, 0.08, seconds - 0.05, 0.25) * 0.1);
      mix->Add(start + i, v * gl, v * gr);
    }
  }
}

}  // namespace

Sound MusicLoop() {
  LoopMix mix(kRate, FrameAt(kBars, 0));
  AddPad(&mix);
  AddHarp(&mix);
  AddBass(&mix);
  AddFlute(&mix);
  synth::ReverbLoop(&mix, 0.3f, 0.8f, 0.35f);
  return mix.ToStereo(0.8f);
}

}  // namespace mediagen
