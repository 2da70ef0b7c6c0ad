// The mixed corpus: 30 made-up packages, each with a few libraries, its documentation and
// sources, and for most of them a few sounds. Every byte comes from one seeded generator and
// integer or plain IEEE arithmetic, so the corpus is the same on every machine.
#include "MixedCorpus.h"

#include <algorithm>
#include <array>

namespace archive_bench {
namespace {

// splitmix64.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  // Each call moves the one shared state on, so a draw added, dropped or moved anywhere changes
  // the values drawn after it.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Scales the upper 32 bits to [0, n) with a multiply and a shift: for n = 100 an upper half of
  // 0x80000000 gives 50. n = 0 gives 0.
  uint32_t Below(uint32_t n) { return uint32_t(((Next() >> 32) * n) >> 32); }
  bool Chance(uint32_t percent) { return Below(100) < percent; }
  // Roughly log-uniform in [low, low << octaves): an octave, then a place within it.
  uint32_t Octaves(uint32_t low, uint32_t octaves) {
    // Octaves(4096, 7) takes a base from 4096 to 262144 and adds less than the base, so the
    // largest result is 524287.
    uint32_t base = low << Below(octaves);
    return base + Below(base);
  }

 private:
  uint64_t state_;
};

using Bytes = std::vector<uint8_t>;

void Append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }
// Writes the low `bytes` bytes, lowest first, whatever the host's byte order; higher ones are
// dropped. `bytes` may not pass 8, the width of the value shifted.
void PutLE(Bytes& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// --- Words. ---

// Made-up words with a Zipf-like frequency: the few common ones make up most of a text.
class Vocabulary {
 public:
  explicit Vocabulary(Rng& rng) {
    static const char* const kOnsets[] = {"b", "c", "d", "f", "g", "h", "k", "l", "m", "n", "p", "r", "s", "t",
                                          "v", "w", "st", "tr", "pl", "ch", "sh", "th", "br", "gr", ""};
    static const char* const kVowels[] = {"a", "e", "i", "o", "u", "ea", "ou", "ai", "io", "y"};
    static const char* const kCodas[] = {"", "", "", "n", "r", "s", "t", "l", "nd", "ng", "ck", "m"};
    for (int i = 0; i < 4000; ++i) {
      std::string word;
      uint32_t syllables = 1 + rng.Below(i < 100 ? 2 : 4);
      for (uint32_t s = 0; s < syllables; ++s) {
        word += kOnsets[rng.Below(std::size(kOnsets))];
        word += kVowels[rng.Below(std::size(kVowels))];
        word += kCodas[rng.Below(std::size(kCodas))];
      }
      words_.push_back(word);
      // Word i weighs 1000000 / (i + 3): 333333 for the first, 250000 for the second, 249 for the
      // last. The running sums in cumulative_ rise strictly, as the binary search in Common needs.
      total_ += 1000000 / uint64_t(i + 3);
      cumulative_.push_back(total_);
    }
  }
  const std::string& Common(Rng& rng) const {
    uint64_t pick = rng.Next() % total_;
    // Finds the first running sum above `pick`: 333332 still gives word 0, 333333 gives word 1.
    // `pick` stays below total_, which is the last sum, so the index is always valid.
    size_t index = size_t(std::upper_bound(cumulative_.begin(), cumulative_.end(), pick) - cumulative_.begin());
    return words_[index];
  }
  const std::string& Any(Rng& rng) const { return words_[rng.Below(uint32_t(words_.size()))]; }

 private:
  std::vector<std::string> words_;
  std::vector<uint64_t> cumulative_;
  uint64_t total_ = 0;
};

std::string Capitalised(std::string word) {
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = char(word[0] - 'a' + 'A');
  return word;
}

std::string Sentence(Rng& rng, const Vocabulary& words) {
  std::string s = Capitalised(words.Common(rng));
  uint32_t length = 4 + rng.Below(18);
  for (uint32_t i = 1; i < length; ++i) {
    s += rng.Chance(8) ? ", " : " ";
    s += words.Common(rng);
  }
  return s + (rng.Chance(10) ? "?" : ".");
}

// --- Texts. ---

// Paragraphs of prose wrapped at 72 columns.
Bytes Prose(Rng& rng, const Vocabulary& words, uint32_t size) {
  Bytes out;
  Append(out, Capitalised(words.Common(rng)) + " " + words.Common(rng) + "\n\n");
  while (out.size() < size) {
    std::string line;
    for (uint32_t n = 3 + rng.Below(6); n > 0; --n) {
      std::string sentence = Sentence(rng, words);
      size_t start = 0;
      while (start < sentence.size()) {
        size_t space = sentence.find(' ', start);
        std::string word = sentence.substr(start, space == std::string::npos ? std::string::npos : space - start);
        start = space == std::string::npos ? sentence.size() : space + 1;
        // The 1 is the joining space: a line of 66 takes a word of 5 and reaches 72, while a line
        // of 67 is written out first.
        if (line.size() + word.size() + 1 > 72) {
          Append(out, line + "\n");
          line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
      }
    }
    Append(out, line + "\n\n");
  }
  // The loop stops at or past `size`; the cut makes the length exact, even in the middle of a
  // word.
  out.resize(size);
  return out;
}

// C-like source: functions of statements over made-up identifiers.
Bytes Source(Rng& rng, const Vocabulary& words, uint32_t size) {
  static const char* const kTypes[] = {"int", "unsigned", "size_t", "const char *", "struct node *", "bool"};
  Bytes out;
  Append(out, "/* " + Sentence(rng, words) + " */\n\n#include <stdio.h>\n#include \"" + words.Common(rng) + ".h\"\n\n");
  auto name = [&] { return words.Common(rng) + "_" + words.Common(rng); };
  while (out.size() < size) {
    Append(out, std::string("static ") + kTypes[rng.Below(std::size(kTypes))] + " " + name() + "(struct " +
                    words.Common(rng) + " *self, int count)\n{\n");
    for (uint32_t n = 2 + rng.Below(12); n > 0; --n) {
      // Both are drawn for every statement, though some kinds leave one or both unused, so the
      // draws before the switch do not depend on the kind.
      std::string field = words.Common(rng), other = name();
      switch (rng.Below(5)) {
        case 0: Append(out, "\tif (self->" + field + " == NULL)\n\t\treturn -1;\n"); break;
        case 1: Append(out, "\tself->" + field + " = " + other + "(self, count + 1);\n"); break;
        case 2: Append(out, "\tfor (int i = 0; i < count; ++i) {\n\t\t" + other + "(self->" + field + "[i]);\n\t}\n"); break;
        case 3: Append(out, "\t/* " + Sentence(rng, words) + " */\n"); break;
        default: Append(out, "\tcount -= " + std::to_string(rng.Below(64)) + ";\n"); break;
      }
    }
    Append(out, "\treturn count;\n}\n\n");
  }
  out.resize(size);
  return out;
}

// A change log in the Debian form.
Bytes ChangeLog(Rng& rng, const Vocabulary& words, const std::string& package, uint32_t size) {
  static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  Bytes out;
  uint32_t major = 4, minor = 20, year = 2024;
  const std::string maintainer = Capitalised(words.Common(rng)) + " " + Capitalised(words.Any(rng));
  while (out.size() < size) {
    Append(out, package + " (" + std::to_string(major) + "." + std::to_string(minor) + "-1) unstable; urgency=medium\n\n");
    for (uint32_t n = 1 + rng.Below(5); n > 0; --n) Append(out, "  * " + Sentence(rng, words) + "\n");
    // Hour and minute are built to have two digits always, 10 to 19 and 10 to 59. The weekday is
    // drawn apart from the date and need not fit it.
    Append(out, "\n -- " + maintainer + " <" + words.Common(rng) + "@example.org>  " + kDays[rng.Below(7)] + ", " +
                    std::to_string(1 + rng.Below(28)) + " " + kMonths[rng.Below(12)] + " " + std::to_string(year) +
                    " 1" + std::to_string(rng.Below(10)) + ":" + std::to_string(10 + rng.Below(50)) + ":00 +0100\n\n");
    // Entries run from new to old, so the versions count down: 4.20 to 4.0, then 3.20 with the
    // year before.
    if (minor == 0) {
      minor = 20;
      --major;
      --year;
    } else {
      --minor;
    }
  }
  out.resize(size);
  return out;
}

// --- Libraries. ---

// An instruction form: opcode bytes and the kind of operand that follows them.
enum class Operand { kNone, kModRM, kModRMDisp8, kModRMDisp32, kRel32, kRel8, kImm8, kImm32 };
struct InstructionForm {
  std::array<uint8_t, 3> opcode;
  uint8_t opcodeBytes;
  Operand operand;
};

constexpr InstructionForm kForms[] = {
    {{0x48, 0x89}, 2, Operand::kModRM},       {{0x48, 0x8B}, 2, Operand::kModRM},
    {{0x48, 0x8B}, 2, Operand::kModRMDisp8},  {{0x89}, 1, Operand::kModRMDisp8},
    {{0x8B}, 1, Operand::kModRMDisp8},        {{0xE8}, 1, Operand::kRel32},
    {{0x0F, 0x84}, 2, Operand::kRel32},       {{0x0F, 0x85}, 2, Operand::kRel32},
    {{0x74}, 1, Operand::kRel8},              {{0x75}, 1, Operand::kRel8},
    {{0xEB}, 1, Operand::kRel8},              {{0x48, 0x83, 0xC4}, 3, Operand::kImm8},
    {{0x48, 0x83, 0xEC}, 3, Operand::kImm8},  {{0x31, 0xC0}, 2, Operand::kNone},
    {{0x85, 0xC0}, 2, Operand::kNone},        {{0x48, 0x85}, 2, Operand::kModRM},
    {{0x48, 0x8D}, 2, Operand::kModRMDisp32}, {{0xB8}, 1, Operand::kImm32},
    {{0xBE}, 1, Operand::kImm32},             {{0xBF}, 1, Operand::kImm32},
    {{0x48, 0x39}, 2, Operand::kModRM},       {{0x83, 0xF8}, 2, Operand::kImm8},
    {{0x0F, 0xB6}, 2, Operand::kModRMDisp8},  {{0x48, 0x63}, 2, Operand::kModRM},
    {{0xF3, 0x0F, 0x10}, 3, Operand::kModRMDisp8}, {{0x41, 0x89}, 2, Operand::kModRMDisp8},
};

// Writes the code of one library. The constructor draws a small stock of ModRM bytes and idioms,
// and Function reuses them, so byte runs recur within a library while each library gets a stock of
// its own. It keeps a reference to the caller's generator, which must outlive it.
class CodeWriter {
 public:
  explicit CodeWriter(Rng& rng) : rng_(rng) {
    // Must be filled before the idioms, since Instruction picks from modrm_.
    for (uint8_t& m : modrm_) m = uint8_t(0x40 + rng.Below(0xC0));
    for (Bytes& idiom : idioms_) {
      for (uint32_t n = 2 + rng.Below(5); n > 0; --n) Instruction(idiom);
    }
  }

  // One function: a prologue, a body mixing the library's idioms with single instructions, the
  // epilogue and padding to 16 bytes.
  void Function(Bytes& out) {
    static const Bytes kPrologues[] = {{0x55, 0x48, 0x89, 0xE5}, {0x41, 0x57, 0x41, 0x56, 0x53},
                                       {0xF3, 0x0F, 0x1E, 0xFA, 0x55}, {0x48, 0x83, 0xEC, 0x28}};
    const Bytes& prologue = kPrologues[rng_.Below(std::size(kPrologues))];
    out.insert(out.end(), prologue.begin(), prologue.end());
    for (uint32_t n = 4 + rng_.Octaves(2, 5); n > 0; --n) {
      if (rng_.Chance(45)) {
        const Bytes& idiom = idioms_[rng_.Below(uint32_t(idioms_.size()))];
        out.insert(out.end(), idiom.begin(), idiom.end());
      } else {
        Instruction(out);
      }
    }
    // Padding goes by the size of `out`, not of the function. Library starts with 64 bytes, so
    // each of its functions begins at a multiple of 16.
    out.insert(out.end(), {0x5D, 0xC3});
    while (out.size() % 16 != 0) out.push_back(0xCC);
  }

 private:
  void Instruction(Bytes& out) {
    const InstructionForm& form = kForms[rng_.Below(std::size(kForms))];
    out.insert(out.end(), form.opcode.begin(), form.opcode.begin() + form.opcodeBytes);
    // The operand forms keep only part of this byte and set the rest themselves: 0x7A becomes 0xFA
    // for kModRM, 0x7A for kModRMDisp8 and 0x3D for kModRMDisp32. It is drawn even where the form
    // has no use for it.
    uint8_t modrm = modrm_[rng_.Below(uint32_t(modrm_.size()))];
    switch (form.operand) {
      case Operand::kNone: break;
      case Operand::kModRM: out.push_back(uint8_t(0xC0 | (modrm & 0x3F))); break;
      case Operand::kModRMDisp8:
        out.push_back(uint8_t(0x40 | (modrm & 0x3F)));
        out.push_back(uint8_t(8 * rng_.Below(16)));
        break;
      case Operand::kModRMDisp32:
        out.push_back(uint8_t(0x05 | (modrm & 0x38)));
        PutLE(out, rng_.Below(0x30000), 4);
        break;
      case Operand::kRel32: {
        int32_t rel = int32_t(rng_.Below(0x20000)) - 0x10000;
        PutLE(out, uint32_t(rel), 4);
        break;
      }
      case Operand::kRel8: out.push_back(uint8_t(rng_.Below(0x60))); break;
      case Operand::kImm8: out.push_back(uint8_t(8 * (1 + rng_.Below(8)))); break;
      case Operand::kImm32: PutLE(out, rng_.Chance(70) ? rng_.Below(64) : rng_.Below(0x10000), 4); break;
    }
  }

  Rng& rng_;
  std::array<uint8_t, 12> modrm_;
  std::array<Bytes, 256> idioms_;
};

// An ELF-like shared library: header, code, strings, a symbol table with its names, pointer
// tables and zero padding between the sections.
Bytes Library(Rng& rng, const Vocabulary& words, const std::string& prefix, uint32_t size) {
  Bytes out = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0};
  out.resize(64, 0);
  auto pad = [&](uint32_t alignment) {
    while (out.size() % alignment != 0) out.push_back(0);
  };
  CodeWriter code(rng);
  const uint32_t codeEnd = size * 52 / 100;
  std::vector<uint32_t> functionStarts;
  while (out.size() < codeEnd) {
    functionStarts.push_back(uint32_t(out.size()));
    code.Function(out);
  }
  pad(256);
  const uint32_t stringsEnd = uint32_t(out.size()) + size / 10;
  while (out.size() < stringsEnd) {
    Append(out, rng.Chance(40) ? "%s: cannot " + words.Common(rng) + " '%s': %s\n" : Sentence(rng, words));
    out.push_back(0);
  }
  pad(256);
  std::vector<std::string> names;
  for (size_t i = 0; i < functionStarts.size(); ++i)
    names.push_back(prefix + "_" + words.Common(rng) + (rng.Chance(50) ? "_" + words.Common(rng) : ""));
  // Offsets count within the name block, whose first byte is the lone zero written after the
  // table, so the first name sits at 1. After a name of 9 characters and its zero the next is at
  // 11.
  uint32_t nameOffset = 1;
  for (size_t i = 0; i < functionStarts.size(); ++i) {
    PutLE(out, nameOffset, 4);
    out.insert(out.end(), {0x12, 0x00, 0x0C, 0x00});
    PutLE(out, 0x1000 + functionStarts[i], 8);
    // A function's size runs to the start of the next, padding included; the last has no next and
    // gets 16.
    PutLE(out, i + 1 < functionStarts.size() ? functionStarts[i + 1] - functionStarts[i] : 16, 8);
    nameOffset += uint32_t(names[i].size() + 1);
  }
  out.push_back(0);
  for (const std::string& name : names) {
    Append(out, name);
    out.push_back(0);
  }
  pad(256);
  uint64_t address = 0x200000;
  while (out.size() + 8 <= size * 96 / 100) {
    // Addresses rise by multiples of 8: by 8 to 32 four times in five, otherwise by up to 1600.
    address += 8 * (1 + rng.Below(rng.Chance(80) ? 4 : 200));
    PutLE(out, address, 8);
  }
  // Fills the last 4 percent or so with zeros and brings the length to exactly `size`.
  out.resize(size, 0);
  return out;
}

// --- Sounds. ---

// One period of a sine in 4096 steps, from a rotation so that no library function is involved.
const std::array<int32_t, 4096>& SineTable() {
  static const std::array<int32_t, 4096> table = [] {
    std::array<int32_t, 4096> t{};
    const double c = 0.99999882345170190993, s = 0.0015339801862847656;  // cos and sin of 2 pi / 4096
    double x = 1.0, y = 0.0;
    for (int32_t& v : t) {
      v = int32_t(y * 32767.0);
      // nx holds the new x back because the next line still needs the old one; storing it in x
      // here would spoil the rotation.
      double nx = x * c - y * s;
      y = x * s + y * c;
      x = nx;
    }
    return t;
  }();
  return table;
}

// A 16-bit PCM WAV of notes with two overtones, decaying, over a little noise.
Bytes Wave(Rng& rng, uint32_t size) {
  const uint32_t channels = 1 + rng.Below(2), rate = rng.Chance(50) ? 22050 : 44100;
  // `size` must be at least the 44 header bytes, or the subtraction wraps. The division drops a
  // partial frame: 16385 in stereo gives 4085 frames and a file of 16384 bytes.
  const uint32_t frames = (size - 44) / (2 * channels);
  Bytes out;
  Append(out, "RIFF");
  PutLE(out, 36 + frames * 2 * channels, 4);
  Append(out, "WAVEfmt ");
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);
  PutLE(out, channels, 2);
  PutLE(out, rate, 4);
  PutLE(out, rate * 2 * channels, 4);
  PutLE(out, 2 * channels, 2);
  PutLE(out, 16, 2);
  Append(out, "data");
  PutLE(out, frames * 2 * channels, 4);
  const std::array<int32_t, 4096>& sine = SineTable();
  static const uint32_t kScale[] = {262, 294, 330, 349, 392, 440, 494, 523};  // Hz
  uint32_t phase = 0, step = 0, left = 0, noteLength = 1, volume = 0;
  for (uint32_t f = 0; f < frames; ++f) {
    // `left` counts down the frames of the note. On frame 0 it wraps from 0 to the largest value,
    // so it is the second test that starts the first note.
    if (--left == 0 || f == 0) {
      // A full turn is 2^32, so 440 Hz at 44100 gives a step of 42852281. The shift needs 64 bits.
      step = uint32_t((uint64_t(kScale[rng.Below(8)]) << 32) / rate);  // phase step, 32-bit turn
      noteLength = left = rate / 8 * (1 + rng.Below(4));
      volume = 4000 + rng.Below(8000);
    }
    phase += step;
    // The top 12 bits of the phase index the 4096 steps. 2 * phase and 3 * phase wrap at 32 bits
    // just as the phase does, which keeps the overtones in step across the wrap.
    int32_t wave = sine[phase >> 20] + sine[(2 * phase) >> 20] / 3 + sine[(3 * phase) >> 20] / 5;
    int32_t envelope = int32_t(volume * uint64_t(left) / noteLength);
    int32_t sample = int32_t(int64_t(wave) * envelope / 32767) + int32_t(rng.Below(64)) - 32;
    // The peak is 50242 * 11999 / 32767 + 31 = 18429, so the clamp matters only if the volume or
    // the overtones are raised. Both channels of a stereo file get the same sample.
    for (uint32_t c = 0; c < channels; ++c) PutLE(out, uint16_t(int16_t(std::clamp(sample, -32768, 32767))), 2);
  }
  return out;
}

}  // namespace

// One generator runs through the vocabulary and every file in turn, so a changed draw here or in
// the makers alters the files that follow. ArchiveBench keeps its packed archives in a folder
// named after kMixedCorpusVersion and reuses them, so such a change needs a new version to take
// effect. It packs only the folders lib and share, so each path must start with one of them.
std::vector<CorpusFile> MixedCorpus() {
  Rng rng(20240517);
  Vocabulary words(rng);
  std::vector<CorpusFile> files;
  for (int p = 0; p < 30; ++p) {
    // Words hold letters only, so the number at the end keeps the 30 package names distinct. The
    // counter n does the same for the files within a folder.
    const std::string package = words.Any(rng) + std::to_string(p);
    for (uint32_t n = 3 + rng.Below(3); n > 0; --n) {
      std::string name = "lib" + package + words.Common(rng) + ".so." + std::to_string(n);
      files.push_back({"lib/" + package + "/" + name, Library(rng, words, package, rng.Octaves(4096, 7))});
    }
    const std::string doc = "share/doc/" + package + "/";
    files.push_back({doc + "changelog", ChangeLog(rng, words, package, rng.Octaves(2048, 5))});
    files.push_back({doc + "README", Prose(rng, words, rng.Octaves(1024, 4))});
    for (uint32_t n = 14 + rng.Below(18); n > 0; --n) {
      const std::string stem = words.Any(rng) + std::to_string(n);
      if (rng.Chance(50)) {
        files.push_back({doc + "src/" + stem + ".c", Source(rng, words, rng.Octaves(256, 8))});
      } else {
        files.push_back({doc + stem + ".txt", Prose(rng, words, rng.Octaves(256, 8))});
      }
    }
    if (rng.Chance(70)) {
      for (uint32_t n = 1 + rng.Below(3); n > 0; --n)
        files.push_back({"share/sounds/" + package + "/" + words.Any(rng) + std::to_string(n) + ".wav",
                         Wave(rng, rng.Octaves(16384, 4))});
    }
  }
  return files;
}

}  // namespace archive_bench
