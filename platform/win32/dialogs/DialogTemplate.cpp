// Parser of the text dialog templates: a tokenizer and a small recursive-descent reader.
#include "DialogTemplate.h"

#include <strings.h>

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace platform::dialogs {
namespace {

// Turns the text of a dialog template into a DialogTemplate, or reports the line and the reason
// why it cannot. Reader cuts the text into tokens and holds one at a time; Parser looks at that
// token to choose a rule and moves on once it has accepted it. A failing rule records its message
// through Fail and returns false, which each caller passes up to ParseDialogTemplate. That
// function checks the arguments and the size first and resets the result, so the values seen
// afterwards come from this text or from the defaults.
struct StyleName {
  const char* name;
  DWORD value;
};

// The style constants a template may name.
constexpr StyleName kStyleNames[] = {
    {"WS_OVERLAPPED", WS_OVERLAPPED}, {"WS_POPUP", WS_POPUP}, {"WS_CHILD", WS_CHILD},
    {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED}, {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
    {"WS_CLIPCHILDREN", WS_CLIPCHILDREN}, {"WS_CAPTION", WS_CAPTION}, {"WS_BORDER", WS_BORDER},
    {"WS_DLGFRAME", WS_DLGFRAME}, {"WS_VSCROLL", WS_VSCROLL}, {"WS_HSCROLL", WS_HSCROLL},
    {"WS_SYSMENU", WS_SYSMENU}, {"WS_THICKFRAME", WS_THICKFRAME}, {"WS_GROUP", WS_GROUP},
    {"WS_TABSTOP", WS_TABSTOP},
    {"DS_ABSALIGN", DS_ABSALIGN}, {"DS_SYSMODAL", DS_SYSMODAL}, {"DS_3DLOOK", DS_3DLOOK},
    {"DS_SETFONT", DS_SETFONT}, {"DS_MODALFRAME", DS_MODALFRAME}, {"DS_SETFOREGROUND", DS_SETFOREGROUND},
    {"DS_CENTER", DS_CENTER},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON}, {"BS_CHECKBOX", BS_CHECKBOX},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX}, {"BS_RADIOBUTTON", BS_RADIOBUTTON}, {"BS_3STATE", BS_3STATE},
    {"BS_AUTO3STATE", BS_AUTO3STATE}, {"BS_GROUPBOX", BS_GROUPBOX}, {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
    {"BS_LEFTTEXT", BS_LEFTTEXT}, {"BS_CENTER", BS_CENTER}, {"BS_VCENTER", BS_VCENTER},
    {"BS_MULTILINE", BS_MULTILINE}, {"BS_FLAT", BS_FLAT},
    {"SS_LEFT", SS_LEFT}, {"SS_CENTER", SS_CENTER}, {"SS_RIGHT", SS_RIGHT}, {"SS_ICON", SS_ICON},
    {"SS_BLACKRECT", SS_BLACKRECT}, {"SS_BITMAP", SS_BITMAP}, {"SS_ETCHEDFRAME", SS_ETCHEDFRAME},
    {"SS_NOPREFIX", SS_NOPREFIX}, {"SS_NOTIFY", SS_NOTIFY}, {"SS_CENTERIMAGE", SS_CENTERIMAGE},
    {"SS_REALSIZEIMAGE", SS_REALSIZEIMAGE}, {"SS_SUNKEN", SS_SUNKEN},
    {"CBS_SIMPLE", CBS_SIMPLE}, {"CBS_DROPDOWN", CBS_DROPDOWN}, {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
    {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL}, {"CBS_SORT", CBS_SORT}, {"CBS_HASSTRINGS", CBS_HASSTRINGS},
    {"CBS_NOINTEGRALHEIGHT", CBS_NOINTEGRALHEIGHT},
    {"TBS_AUTOTICKS", TBS_AUTOTICKS}, {"TBS_VERT", TBS_VERT}, {"TBS_HORZ", TBS_HORZ}, {"TBS_BOTH", TBS_BOTH},
    {"TBS_NOTICKS", TBS_NOTICKS}, {"TBS_ENABLESELRANGE", TBS_ENABLESELRANGE}, {"TBS_NOTHUMB", TBS_NOTHUMB},
};

// Other classes are refused while parsing, before any window exists. The comparison ignores case,
// and the template's own spelling is what gets stored.
constexpr const char* kControlClasses[] = {"Button", "Static", "ComboBox", TRACKBAR_CLASSA};

// Bad marks text that forms no token. No rule accepts it, so it ends the parse with the message of
// whatever was expected at that place.
enum class Token { End, Name, Number, String, Comma, Bar, Bad };

// Holds the current token: word() belongs to names and strings, and number() has a meaning only
// while kind() is Number. The text is not copied and needs no terminating zero, so the caller must
// keep it alive while reading.
class Reader {
 public:
  // The first token is read at once, so kind() is valid from the start.
  Reader(const char* text, size_t length) : at_(text), end_(text + length) { Next(); }

  Token kind() const { return kind_; }
  const std::string& word() const { return word_; }
  long number() const { return number_; }
  int line() const { return line_; }

  // At the end of the text further calls keep giving End. An unknown character is not consumed, so
  // further calls keep giving Bad.
  void Next() {
    SkipSpaceAndComments();
    word_.clear();
    if (at_ >= end_) {
      kind_ = Token::End;
      return;
    }
    char c = *at_;
    if (c == ',') return Single(Token::Comma);
    if (c == '|') return Single(Token::Bar);
    if (c == '"') return ReadString();
    // A minus sign is accepted only as the start of a number; there is no subtraction. The cast to
    // unsigned char is needed because the ctype functions are undefined for negative values, which
    // bytes above 127 can be.
    if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return ReadNumber();
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return ReadName();
    kind_ = Token::Bad;
  }

  bool IsName(const char* name) const { return kind_ == Token::Name && strcasecmp(word_.c_str(), name) == 0; }

 private:
  void Single(Token kind) {
    kind_ = kind;
    ++at_;
  }

  // A comment is skipped up to its line break but not past it, so the break is still counted in
  // line_ and error messages keep the right line.
  void SkipSpaceAndComments() {
    while (at_ < end_) {
      if (*at_ == '\n') {
        ++line_;
        ++at_;
      } else if (std::isspace(static_cast<unsigned char>(*at_))) {
        ++at_;
      } else if (*at_ == '/' && at_ + 1 < end_ && at_[1] == '/') {
        while (at_ < end_ && *at_ != '\n') ++at_;
      } else {
        return;
      }
    }
  }

  // "..." with "" standing for one quote, as in resource scripts; no line breaks inside.
  void ReadString() {
    ++at_;
    for (;;) {
      // Tested before each character, the closing quote included: a text of 255 characters passes,
      // and a 256th makes the token Bad.
      if (at_ >= end_ || *at_ == '\n' || word_.size() > kMaxTextLength) {
        kind_ = Token::Bad;
        return;
      }
      char c = *at_++;
      if (c == '"') {
        // A quote directly after a quote is content: "Say ""hi""" is read as Say "hi".
        if (at_ < end_ && *at_ == '"') {
          word_ += '"';
          ++at_;
          continue;
        }
        kind_ = Token::String;
        return;
      }
      word_ += c;
    }
  }

  // Reads decimal or 0x numbers with an optional minus. For 0x1F the value goes 1, then 1 * 16 +
  // 15 = 31.
  void ReadNumber() {
    bool negative = *at_ == '-';
    if (negative) ++at_;
    int base = 10;
    if (at_ + 1 < end_ && at_[0] == '0' && (at_[1] == 'x' || at_[1] == 'X')) {
      base = 16;
      at_ += 2;
    }
    uint64_t value = 0;
    int digits = 0;
    // Hex digits are collected for decimal numbers too, so 12ab is Bad as a whole instead of the
    // number 12 followed by a name.
    while (at_ < end_ && std::isxdigit(static_cast<unsigned char>(*at_))) {
      char c = *at_;
      int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
      // With at most ten digits, leading zeros included, the 64-bit value cannot overflow before
      // the 32-bit limit is tested below.
      if (digit >= base || ++digits > 10) {
        kind_ = Token::Bad;
        return;
      }
      value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
      ++at_;
    }
    // No digits means a lone minus or a bare 0x.
    if (digits == 0 || value > 0xFFFFFFFFu) {
      kind_ = Token::Bad;
      return;
    }
    kind_ = Token::Number;
    number_ = negative ? -static_cast<long>(value) : static_cast<long>(value);
  }

  void ReadName() {
    while (at_ < end_ && (std::isalnum(static_cast<unsigned char>(*at_)) || *at_ == '_') && word_.size() <= 64)
      word_ += *at_++;
    kind_ = Token::Name;
  }

  const char* at_;
  const char* end_;
  Token kind_ = Token::End;
  std::string word_;
  long number_ = 0;
  int line_ = 1;
};

// Each rule starts with its first token already current and leaves the token after its last one
// current. The result is filled in as the text is read, so a failed parse leaves it partly filled.
class Parser {
 public:
  Parser(const char* text, size_t length, DialogTemplate* result) : in_(text, length), out_(result) {}

  bool Run() {
    if (in_.kind() == Token::Number) in_.Next();  // the resource id, as a script would write it
    if (!in_.IsName("DIALOGEX") && !in_.IsName("DIALOG")) return Fail("expected DIALOGEX");
    in_.Next();
    if (!Coordinates(&out_->x, &out_->y, &out_->width, &out_->height)) return false;
    // The statements may come in any order or be left out, in which case the defaults of
    // DialogTemplate stay. Text that stops before BEGIN ends the loop, because Statement fails on
    // the End token.
    while (!in_.IsName("BEGIN")) {
      if (!Statement()) return false;
    }
    in_.Next();
    while (!in_.IsName("END")) {
      if (!in_.IsName("CONTROL")) return Fail("expected CONTROL or END");
      // Tested before a control is read, so 255 controls pass and the 256th fails.
      if (out_->controls.size() >= kMaxControls) return Fail("too many controls");
      in_.Next();
      if (!Control()) return false;
    }
    in_.Next();
    if (in_.kind() != Token::End) return Fail("text after END");
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  // Returns false so that a rule can write return Fail(...). The line is that of the current
  // token, which may lie below the place where something was left out.
  bool Fail(const char* what) {
    char line[32];
    std::snprintf(line, sizeof line, "line %d: ", in_.line());
    error_ = std::string(line) + what;
    return false;
  }

  bool Comma() {
    if (in_.kind() != Token::Comma) return Fail("expected ','");
    in_.Next();
    return true;
  }

  // The value is written only after the type and range checks, so a refused number leaves the
  // target as it was.
  bool Number(long min, long max, long* value) {
    if (in_.kind() != Token::Number) return Fail("expected a number");
    if (in_.number() < min || in_.number() > max) return Fail("number out of range");
    *value = in_.number();
    in_.Next();
    return true;
  }

  bool Int(long min, long max, int* value) {
    long read = 0;
    if (!Number(min, max, &read)) return false;
    *value = static_cast<int>(read);
    return true;
  }

  bool String(std::string* value) {
    if (in_.kind() != Token::String) return Fail("expected a quoted text");
    *value = in_.word();
    in_.Next();
    return true;
  }

  bool Coordinates(int* x, int* y, int* width, int* height) {
    // The chain stops at the first part that fails, so the error keeps the message of that part.
    return Int(0, kMaxDialogUnits, x) && Comma() && Int(0, kMaxDialogUnits, y) && Comma() &&
           Int(0, kMaxDialogUnits, width) && Comma() && Int(0, kMaxDialogUnits, height);
  }

  // name | name | NOT name | number ...
  bool Style(DWORD* style) {
    // The terms change the bits the caller passed in, from left to right. A control starts at
    // WS_CHILD | WS_VISIBLE, 0x50000000; BS_AUTOCHECKBOX | WS_TABSTOP makes that 0x50010003, while
    // NOT WS_VISIBLE alone leaves 0x40000000.
    for (;;) {
      bool clear = false;
      if (in_.IsName("NOT")) {
        clear = true;
        in_.Next();
      }
      DWORD bits = 0;
      if (in_.kind() == Token::Number) {
        bits = static_cast<DWORD>(in_.number());
      } else if (in_.kind() == Token::Name) {
        bool known = false;
        for (const StyleName& s : kStyleNames) {
          if (strcasecmp(s.name, in_.word().c_str()) == 0) {
            bits = s.value;
            known = true;
            break;
          }
        }
        if (!known) return Fail("unknown style name");
      } else {
        return Fail("expected a style");
      }
      if (clear) *style &= ~bits;
      else *style |= bits;
      in_.Next();
      if (in_.kind() != Token::Bar) return true;
      in_.Next();
    }
  }

  bool Statement() {
    if (in_.IsName("STYLE")) {
      in_.Next();
      // STYLE starts from nothing, so a second STYLE statement replaces the first instead of
      // adding to it.
      out_->style = 0;
      return Style(&out_->style);
    }
    if (in_.IsName("EXSTYLE")) {  // read and dropped: the dialogs need none
      in_.Next();
      DWORD ignored = 0;
      return Style(&ignored);
    }
    if (in_.IsName("CAPTION")) {
      in_.Next();
      return String(&out_->caption);
    }
    if (in_.IsName("FONT")) {
      in_.Next();
      if (!Int(1, 72, &out_->fontPoints) || !Comma() || !String(&out_->fontName)) return false;
      // Weight, italic and character set may follow; the layer uses only size and face.
      while (in_.kind() == Token::Comma) {
        in_.Next();
        long ignored = 0;
        if (!Number(0, 1000, &ignored)) return false;
      }
      return true;
    }
    return Fail("expected STYLE, CAPTION, FONT or BEGIN");
  }

  bool Control() {
    ControlTemplate c;
    // A number in place of the text is a resource number: 434 sets resourceId and leaves the text
    // empty.
    if (in_.kind() == Token::Number) {
      long id = 0;
      if (!Number(0, 0xFFFF, &id)) return false;
      c.resourceId = static_cast<int>(id);
    } else if (!String(&c.text)) {
      return false;
    }
    std::string className;
    // The id may be -1, the usual value for controls that are never addressed.
    if (!Comma() || !Int(-1, 0xFFFF, &c.id) || !Comma() || !String(&className) || !Comma()) return false;
    bool known = false;
    for (const char* name : kControlClasses) known = known || strcasecmp(name, className.c_str()) == 0;
    if (!known) return Fail("unknown control class");
    c.className = className;
    c.style = WS_CHILD | WS_VISIBLE;
    if (!Style(&c.style) || !Comma() || !Coordinates(&c.x, &c.y, &c.width, &c.height)) return false;
    if (in_.kind() == Token::Comma) {  // extended style, dropped
      in_.Next();
      DWORD ignored = 0;
      if (!Style(&ignored)) return false;
    }
    // Reached only when the whole line was read, so the list holds no half-filled control.
    out_->controls.push_back(std::move(c));
    return true;
  }

  Reader in_;
  DialogTemplate* out_;
  std::string error_;
};

}  // namespace

bool ParseDialogTemplate(const char* text, size_t length, DialogTemplate* result, std::string* error) {
  std::string ignored;
  // A caller that does not want the reason may pass null; the message then goes to a local string.
  if (error == nullptr) error = &ignored;
  if (text == nullptr || result == nullptr) {
    *error = "no template";
    return false;
  }
  if (length > kMaxTemplateBytes) {
    *error = "template too large";
    return false;
  }
  *result = DialogTemplate{};
  Parser parser(text, length, result);
  if (!parser.Run()) {
    *error = parser.error();
    return false;
  }
  return true;
}

}  // namespace platform::dialogs
