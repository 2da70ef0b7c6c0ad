// Lines -> statements -> VsProgram, checked with the same rules as the device's translator,
// then encoded as tokens.
#include "ShaderAssembler.h"

#include <charconv>
#include <cstring>

#include <d3d8types.h>
#include "VsProgram.h"

namespace d3dx8 {
namespace {

using d3d8gl::VsDest;
using d3d8gl::VsInstruction;
using d3d8gl::VsOpcodeInfo;
using d3d8gl::VsProgram;
using d3d8gl::VsSource;

std::string Lower(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Newline is absent because statements are cut at newlines first; '\r' counts as space, so Windows
// line ends are trimmed away.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The source with comments blanked out (newlines kept, so line numbers stay right) and cut at
// the first NUL.
std::string StripComments(std::string_view source) {
  std::string out;
  out.reserve(source.size());
  // Stays set across newlines, so a block comment may span lines; one left open blanks the rest of
  // the source without an error.
  bool block = false;
  for (size_t i = 0; i < source.size() && source[i] != '\0'; ++i) {
    char c = source[i];
    char next = i + 1 < source.size() ? source[i + 1] : '\0';
    if (block) {
      if (c == '*' && next == '/') {
        block = false;
        ++i;
      }
      out += c == '\n' ? '\n' : ' ';
    } else if (c == '/' && next == '*') {
      block = true;
      out += ' ';
      ++i;
    } else if (c == ';' || (c == '/' && next == '/')) {
      while (i < source.size() && source[i] != '\n' && source[i] != '\0') ++i;
      // The skipping loop stops on the newline and the outer ++i steps over it, so it must be
      // emitted here to keep the line count right.
      if (i < source.size() && source[i] == '\n') out += '\n';
      // Without this break the outer ++i would pass the NUL and the text behind it would be
      // assembled.
      if (i < source.size() && source[i] == '\0') break;
    } else {
      out += c;
    }
  }
  return out;
}

// Digits only, at most 4 of them; false otherwise.
bool ParseIndex(std::string_view text, uint32_t* value) {
  // Four digits keep v at 9999 or less, so it cannot overflow; whether the register exists is
  // decided later by CheckVsInstruction.
  if (text.empty() || text.size() > 4) return false;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint32_t(c - '0');
  }
  *value = v;
  return true;
}

// Parses one statement into a VsInstruction. Parse cuts it into operands and the other methods
// read one operand or a part of it; a false return means error_ holds the reason, to which
// AssembleVertexShader adds the line number.
class LineParser {
 public:
  LineParser(uint32_t minor, std::string* error) : minor_(minor), error_(error) {}

  bool Fail(const std::string& reason) {
    *error_ = reason;
    return false;
  }

  // "c[a0.x + n]", "c[n + a0.x]", "c[a0.x]" or "c[n]" (text already in lower case, no spaces).
  bool ParseBracket(std::string_view inside, uint32_t* index, bool* relative) {
    *relative = false;
    *index = 0;
    // Only the first '+' splits, so a second one stays in parts[1] and fails as a bad address. For
    // a0.x+3 the parts are "a0.x" and "3", giving relative true and index 3; c[3+4] fails because
    // haveOffset is already set.
    size_t plus = inside.find('+');
    std::string_view parts[2] = {inside.substr(0, plus), plus == std::string_view::npos ? "" : inside.substr(plus + 1)};
    int count = plus == std::string_view::npos ? 1 : 2;
    bool haveOffset = false;
    for (int i = 0; i < count; ++i) {
      std::string_view part = parts[i];
      if (part == "a0.x") {
        if (*relative) return Fail("a0.x named twice in c[...]");
        *relative = true;
      } else if (!haveOffset && ParseIndex(part, index)) {
        haveOffset = true;
      } else {
        return Fail("bad constant address c[" + std::string(inside) + "]");
      }
    }
    return true;
  }

  // A register name: type and index; relative for c[a0.x + n].
  bool ParseRegister(std::string_view name, uint32_t* type, uint32_t* index, bool* relative) {
    *relative = false;
    std::string text = std::string(name);
    // Bracketed constants are taken before the table, whose "c" entry would read "[..." as a
    // number and fail. The substr drops "c[" and "]": of the 9 characters in c[a0.x+3] it keeps 6,
    // "a0.x+3".
    if (text.size() > 2 && text[0] == 'c' && text[1] == '[') {
      if (text.back() != ']') return Fail("bad constant register " + text);
      *type = D3DSPR_CONST;
      return ParseBracket(std::string_view(text).substr(2, text.size() - 3), index, relative);
    }
    struct Named {
      const char* prefix;
      uint32_t type;
      int fixedIndex;  // -1: a number follows
    };
    // No prefix here begins another, so the first match settles the type, and a bad remainder such
    // as opos1 or r1x breaks out to the error.
    static const Named kNames[] = {
        {"opos", D3DSPR_RASTOUT, D3DSRO_POSITION}, {"ofog", D3DSPR_RASTOUT, D3DSRO_FOG},
        {"opts", D3DSPR_RASTOUT, D3DSRO_POINT_SIZE}, {"od", D3DSPR_ATTROUT, -1},
        {"ot", D3DSPR_TEXCRDOUT, -1}, {"v", D3DSPR_INPUT, -1}, {"r", D3DSPR_TEMP, -1},
        {"c", D3DSPR_CONST, -1}, {"a", D3DSPR_ADDR, -1},
    };
    for (const Named& n : kNames) {
      size_t len = std::strlen(n.prefix);
      if (text.compare(0, len, n.prefix) != 0) continue;
      std::string_view rest = std::string_view(text).substr(len);
      *type = n.type;
      if (n.fixedIndex >= 0) {
        if (!rest.empty()) break;
        *index = uint32_t(n.fixedIndex);
        return true;
      }
      if (!ParseIndex(rest, index)) break;
      return true;
    }
    return Fail("unknown register " + text);
  }

  // Splits "reg.suffix" at the last '.' outside brackets.
  static void SplitSuffix(std::string_view operand, std::string_view* reg, std::string_view* suffix) {
    // The dot in c[a0.x+3] lies before the ']' and belongs to the address; the last dot of
    // c[a0.x+3].x lies after it and starts a suffix.
    size_t close = operand.rfind(']');
    size_t dot = operand.rfind('.');
    if (dot != std::string_view::npos && (close == std::string_view::npos || dot > close)) {
      *reg = operand.substr(0, dot);
      *suffix = operand.substr(dot + 1);
    } else {
      *reg = operand;
      *suffix = {};
    }
  }

  static int Component(char c) {
    switch (c) {
      case 'x': return 0;
      case 'y': return 1;
      case 'z': return 2;
      case 'w': return 3;
      default: return -1;
    }
  }

  bool ParseDest(std::string_view operand, VsDest* d) {
    std::string_view reg, suffix;
    SplitSuffix(operand, &reg, &suffix);
    bool relative = false;
    if (!ParseRegister(reg, &d->type, &d->index, &relative)) return false;
    if (relative) return Fail("relative addressing cannot be written");
    if (reg.find('.') != std::string_view::npos) return Fail("bad destination " + std::string(operand));
    d->mask = 0xF;
    if (operand.find('.') == std::string_view::npos) return true;
    if (suffix.empty() || suffix.size() > 4) return Fail("bad write mask ." + std::string(suffix));
    d->mask = 0;
    int last = -1;
    for (char c : suffix) {
      int comp = Component(c);
      // Component gives -1 for a foreign letter, which is never above last, so this one test
      // refuses bad letters, repeats and wrong order. For .xz the mask becomes 1 | 4 = 5, while
      // .zx fails at 0 <= 2.
      if (comp <= last) return Fail("bad write mask ." + std::string(suffix) + " (components in order x, y, z, w)");
      d->mask |= 1u << comp;
      last = comp;
    }
    return true;
  }

  bool ParseSource(std::string_view operand, VsSource* s) {
    s->negate = !operand.empty() && operand.front() == '-';
    if (s->negate) operand = Trim(operand.substr(1));
    std::string_view reg, suffix;
    SplitSuffix(operand, &reg, &suffix);
    if (!ParseRegister(reg, &s->type, &s->index, &s->relative)) return false;
    // Searching from the end of reg ignores a dot inside brackets. Without a suffix the swizzle
    // keeps the value VsSource was created with.
    if (operand.find('.', reg.size()) == std::string_view::npos) return true;
    if (suffix.empty() || suffix.size() > 4) return Fail("bad swizzle ." + std::string(suffix));
    for (size_t i = 0; i < 4; ++i) {
      // Past its end a short suffix repeats its last letter: .xy gives 0, 1, 1, 1.
      int comp = Component(suffix[i < suffix.size() ? i : suffix.size() - 1]);
      if (comp < 0) return Fail("bad swizzle ." + std::string(suffix));
      s->swizzle[i] = static_cast<uint8_t>(comp);
    }
    return true;
  }

  bool ParseFloat(std::string_view text, float* value) {
    // from_chars does not accept a leading '+', so it is removed first; the comparison with the
    // end then rejects trailing characters, as in 1.0f.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
      return Fail("bad number " + std::string(text));
    return true;
  }

  bool ParseOperands(const VsOpcodeInfo& info, const std::vector<std::string_view>& operands, VsInstruction* ins) {
    size_t expected = info.opcode == D3DSIO_NOP ? 0 : info.opcode == D3DSIO_DEF ? 5 : 1u + info.sourceCount;
    if (operands.size() != expected)
      return Fail(std::string(info.name) + " takes " + std::to_string(expected) + " operands, not " +
                  std::to_string(operands.size()));
    if (expected == 0) return true;
    if (!ParseDest(operands[0], &ins->dest)) return false;
    if (info.opcode == D3DSIO_DEF) {
      if (ins->dest.mask != 0xF) return Fail("def takes a whole register");
      for (int i = 0; i < 4; ++i)
        if (!ParseFloat(operands[1 + i], &ins->defValue[i])) return false;
      return true;
    }
    for (int i = 0; i < info.sourceCount; ++i)
      if (!ParseSource(operands[1 + i], &ins->source[i])) return false;
    return true;
  }

  bool Parse(std::string_view statement, VsInstruction* ins) {
    size_t space = 0;
    while (space < statement.size() && !IsSpace(statement[space])) ++space;
    std::string mnemonic = Lower(statement.substr(0, space));
    const VsOpcodeInfo* info = d3d8gl::FindVsOpcodeByName(mnemonic);
    if (!info) return Fail("unknown instruction " + mnemonic);
    ins->opcode = info->opcode;
    // Operands in lower case and without blanks: "c[ a0.x + 3 ]" reads as "c[a0.x+3]".
    std::string rest;
    for (char c : Lower(statement.substr(space)))
      if (!IsSpace(c)) rest += c;
    // The operands are views into rest, which must outlive them and stay unchanged.
    std::vector<std::string_view> operands;
    std::string_view view(rest);
    while (!view.empty()) {
      size_t comma = view.find(',');
      operands.push_back(view.substr(0, comma));
      if (comma == std::string_view::npos) break;
      view.remove_prefix(comma + 1);
      // A trailing comma would end the loop unnoticed, so an empty operand is added for it and
      // "mov r0," reports a missing operand, not a wrong count.
      if (view.empty()) operands.push_back(view);
    }
    for (std::string_view operand : operands)
      if (operand.empty()) return Fail("missing operand");
    if (!ParseOperands(*info, operands, ins)) return false;
    return d3d8gl::CheckVsInstruction(*ins, minor_, error_);
  }

 private:
  uint32_t minor_;
  std::string* error_;
};

bool ParseVersion(std::string_view statement, uint32_t* minor) {
  std::string v = Lower(statement);
  if (v == "vs.1.0") *minor = 0;
  else if (v == "vs.1.1") *minor = 1;
  else return false;
  return true;
}

}  // namespace

bool AssembleVertexShader(std::string_view source, AssembledShader* out, std::string* error) {
  std::string text = StripComments(source);
  VsProgram program;
  bool haveVersion = false;
  uint32_t slots = 0;
  uint32_t lineNumber = 0;
  // Doubles as the failure flag: each error that breaks out of the loop leaves its text here.
  std::string reason;
  size_t start = 0;
  // The <= allows a last pass over an empty line when text is empty or ends in a newline; after
  // the final line, end + 1 puts start beyond the size.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view statement = Trim(std::string_view(text).substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (statement.empty()) continue;
    if (!haveVersion) {
      if (!ParseVersion(statement, &program.minorVersion)) {
        reason = "the program must start with vs.1.0 or vs.1.1";
        break;
      }
      haveVersion = true;
      continue;
    }
    VsInstruction ins;
    if (!LineParser(program.minorVersion, &reason).Parse(statement, &ins)) break;
    // The lookup cannot give null, since Parse took the opcode from the same table. The limit is
    // on slots, not instructions: exp costs 10, so a thirteenth one reaches 130 and fails.
    slots += d3d8gl::FindVsOpcode(ins.opcode)->slots;
    if (slots > d3d8gl::kVsMaxSlots) {
      reason = "more than 128 instruction slots";
      break;
    }
    program.instructions.push_back(ins);
  }
  if (reason.empty() && !haveVersion) reason = "no version line (vs.1.0 or vs.1.1)";
  if (!reason.empty()) {
    if (error) *error = "(line " + std::to_string(lineNumber) + "): error: " + reason;
    return false;
  }
  // out is touched only once the whole source has passed, so a failed call leaves it as it was.
  out->tokens = d3d8gl::EncodeVsProgram(program);
  out->constants.clear();
  for (const VsInstruction& ins : program.instructions) {
    // Each def adds five words, the D3DVSD_CONST token for one register and the bit patterns of
    // its four floats; it also stays in tokens as an instruction.
    if (ins.opcode != D3DSIO_DEF) continue;
    out->constants.push_back(D3DVSD_CONST(ins.dest.index, 1));
    for (float value : ins.defValue) {
      uint32_t bits;
      std::memcpy(&bits, &value, sizeof bits);
      out->constants.push_back(bits);
    }
  }
  return true;
}

}  // namespace d3dx8
