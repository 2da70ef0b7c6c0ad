// The text form of dialog templates: what a well-formed one yields, and the malformed ones
// that must fail with a reason instead of making a dialog.
#include <gtest/gtest.h>

#include <string>

#include "DialogTemplate.h"

namespace {

using platform::dialogs::DialogTemplate;
using platform::dialogs::ParseDialogTemplate;

// Feeds template text to the parser and checks the resulting fields, or that a failure comes with
// a reason. Parse passes a string on as pointer and length, along with the two outputs. One test
// reads a full template that uses the optional forms, and the other goes through a table of broken
// ones, each built to fail for its own reason.
bool Parse(const std::string& text, DialogTemplate* out, std::string* error) {
  return ParseDialogTemplate(text.data(), text.size(), out, error);
}

TEST(DialogTemplate, ReadsCaptionFontSizeAndControls) {
  // Covers the looser forms the parser accepts: a number before DIALOGEX, a trailing comment,
  // style and class names in lower case, a style given as a number, further values after the font
  // name, and one more value after a control's rectangle.
  const std::string text =
      "235 DIALOGEX 3, 4, 233, 102 // size\n"
      "STYLE DS_MODALFRAME | ds_center | WS_POPUP | 0x00C00000\n"
      "CAPTION \"About\"\n"
      "FONT 8, \"Microsoft Sans Serif\", 400, 0, 0x1\n"
      "BEGIN\n"
      "  CONTROL \"OK\", 1, \"Button\", BS_DEFPUSHBUTTON | WS_TABSTOP, 169, 70, 50, 14\n"
      "  CONTROL 437, -1, \"static\", SS_BITMAP | NOT WS_VISIBLE, 169, 11, 49, 46, 0\n"
      "END\n";
  DialogTemplate t;
  std::string error;
  ASSERT_TRUE(Parse(text, &t, &error)) << error;
  // The numeric style 0x00C00000 is WS_CAPTION, so names and numbers can be combined in one list.
  EXPECT_EQ(t.style, DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION);
  EXPECT_EQ(t.caption, "About");
  EXPECT_EQ(t.fontPoints, 8);
  EXPECT_EQ(t.fontName, "Microsoft Sans Serif");
  EXPECT_EQ(t.x, 3);
  EXPECT_EQ(t.width, 233);
  EXPECT_EQ(t.height, 102);
  ASSERT_EQ(t.controls.size(), 2u);
  EXPECT_EQ(t.controls[0].text, "OK");
  EXPECT_EQ(t.controls[0].id, 1);
  // WS_CHILD and WS_VISIBLE are added to controls without being written in the template. NOT
  // removes a style from that default, which is why the second control ends up with WS_CHILD and
  // SS_BITMAP alone.
  EXPECT_EQ(t.controls[0].style, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP);
  EXPECT_EQ(t.controls[0].y, 70);
  // A number in place of the quoted text is stored as a resource id.
  EXPECT_EQ(t.controls[1].resourceId, 437);
  EXPECT_EQ(t.controls[1].id, -1);
  EXPECT_EQ(t.controls[1].style, WS_CHILD | SS_BITMAP);
  EXPECT_EQ(t.controls[1].height, 46);
}

TEST(DialogTemplate, MalformedTemplatesFail) {
  // The rows that start with this header have a valid beginning, so what fails is the control line
  // or the ending.
  const std::string head = "DIALOGEX 0, 0, 100, 50\nBEGIN\n";
  const std::string good = "CONTROL \"x\", 5, \"Button\", BS_PUSHBUTTON, 1, 2, 3, 4\n";
  std::string many;
  // 256 is one more than the limit, so the row built from it has well-formed lines and a proper
  // END but too many controls.
  for (int i = 0; i < 256; ++i) many += good;
  const struct {
    std::string text;
    const char* what;
  } cases[] = {
      {"", "empty"},
      {"MENU 0, 0, 1, 1\nBEGIN\nEND\n", "not a dialog"},
      {"DIALOGEX 0, 0, 100\nBEGIN\nEND\n", "size cut short"},
      {"DIALOGEX 0, 0, 100, 50000\nBEGIN\nEND\n", "size out of range"},
      {"DIALOGEX 0, 0, 100, 50\nCAPTION \"open\nBEGIN\nEND\n", "unterminated text"},
      {"DIALOGEX 0, 0, 100, 50\nCAPTION \"" + std::string(300, 'a') + "\"\nBEGIN\nEND\n", "text too long"},
      {"DIALOGEX 0, 0, 100, 50\nSTYLE WS_POPUP | WS_NOSUCH\nBEGIN\nEND\n", "unknown style"},
      {"DIALOGEX 0, 0, 100, 50\nFONT 8\nBEGIN\nEND\n", "font without face"},
      {"DIALOGEX 0, 0, 100, 50\nMENU 3\nBEGIN\nEND\n", "unknown statement"},
      {head + good, "no END"},
      {head + "CONTROL \"x\", 5, \"Edit\", 0, 1, 2, 3, 4\nEND\n", "unknown class"},
      {head + "CONTROL \"x\", 70000, \"Button\", 0, 1, 2, 3, 4\nEND\n", "id out of range"},
      {head + "CONTROL \"x\", 5, \"Button\", 0, 1, 2, 3\nEND\n", "rectangle cut short"},
      {head + "CONTROL \"x\", 5, \"Button\", 0, -1, 2, 3, 4\nEND\n", "negative position"},
      {head + "CONTROL \"x\" 5, \"Button\", 0, 1, 2, 3, 4\nEND\n", "missing comma"},
      {head + "CONTROL \"x\", 99999999999, \"Button\", 0, 1, 2, 3, 4\nEND\n", "number too long"},
      {head + "CONTROL \"x\", 5, \"Button\", 0, 1, 2, 3, 4\nEND\nEND\n", "text after END"},
      {head + "CONTROL \"x\", 5, \"Button\", 0, 1, 2, 3, 4 $\nEND\n", "stray character"},
      {head + many + "END\n", "more than 255 controls"},
  };
  for (const auto& c : cases) {
    // A new template and error string for each row, so a reason left by an earlier row cannot
    // satisfy the check below.
    DialogTemplate t;
    std::string error;
    EXPECT_FALSE(Parse(c.text, &t, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  DialogTemplate t;
  // Null text of length zero must be refused, and the error pointer may be null when the caller
  // does not want the reason.
  EXPECT_FALSE(ParseDialogTemplate(nullptr, 0, &t, nullptr));
}

}  // namespace
