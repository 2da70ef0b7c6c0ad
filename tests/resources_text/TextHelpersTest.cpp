// UTF-8 decoding, line reading, narrowing and ASCII lower-casing.
#include "TextHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The vector holds the bytes without a terminating zero, so a decoder has to respect the end
// pointer.
std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// One input with the expected code unit and the number of bytes the cursor must move.
struct DecodeCase {
  const char* name;
  std::string bytes;
  char16_t unit;
  size_t advance;
};

// 0xE2 0x82 0xAC gives 0x2000 + 0x80 + 0x2C = 0x20AC. A form cut short uses up the bytes that are
// left and gives 0xFFFD. A four-byte form does too, as its character does not fit one 16-bit unit.
TEST(DecodeUtf8CharTest, FormsAndBadBytesAlwaysAdvanceWithinTheData) {
  const DecodeCase cases[] = {
      {"ascii", "A", u'A', 1},
      {"two bytes", "\xC3\xA9", 0x00E9, 2},
      {"three bytes", "\xE2\x82\xAC", 0x20AC, 3},
      {"byte-order mark", "\xEF\xBB\xBF" "A", 0, 3},
      {"two-byte form cut short", "\xC3", 0xFFFD, 1},
      {"three-byte form cut short", "\xE2\x82", 0xFFFD, 2},
      {"stray continuation byte", "\x80" "A", 0xFFFD, 1},
      {"four-byte form consumed whole", "\xF0\x9F\x98\x80" "A", 0xFFFD, 4},
      {"four-byte form cut short", "\xF0\x9F", 0xFFFD, 2},
      {"byte that begins no form", "\xFF" "A", 0xFFFD, 1},
      {"nothing left", "", 0, 0},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> data = Bytes(c.bytes);
    const uint8_t* cursor = data.data();
    EXPECT_EQ(DecodeUtf8Char(&cursor, data.data() + data.size()), c.unit);
    // The unit 0 stands both for a skipped byte-order mark and for no data; the advance, 3 or 0,
    // tells them apart.
    EXPECT_EQ(static_cast<size_t>(cursor - data.data()), c.advance);
  }
}

// Carriage returns and byte-order marks vanish even in mid-line, so "lone\rcr" reads as one line.
// The last line needs no line feed.
TEST(ReadUtf8LineTest, SplitsAtLineFeedAndDropsMarksAndLineEnds) {
  const std::vector<uint8_t> data = Bytes("\xEF\xBB\xBF#key#\r\nte\xEF\xBB\xBFxt\r\n\r\nlone\rcr\nlast");
  const uint8_t* cursor = data.data();
  const uint8_t* end = data.data() + data.size();
  const std::u16string expected[] = {u"#key#", u"text", u"", u"lonecr", u"last"};
  for (const std::u16string& line : expected) EXPECT_EQ(ReadUtf8Line(&cursor, end), line);
  EXPECT_EQ(cursor, end);
}

TEST(ReadUtf8LineTest, EveryByteValueComesToAnEnd) {
  std::vector<uint8_t> data;
  for (int i = 255; i >= 0; --i) data.push_back(static_cast<uint8_t>(i));
  const uint8_t* cursor = data.data();
  const uint8_t* end = data.data() + data.size();
  int lines = 0;
  // With 256 bytes, a reader that always advances needs at most 256 calls. The limit of 1000 turns
  // a stuck cursor into a failure instead of an endless loop.
  while (cursor < end && lines < 1000) {
    ReadUtf8Line(&cursor, end);
    ++lines;
  }
  EXPECT_EQ(cursor, end);
  EXPECT_LT(lines, 1000);
}

// The upper byte is simply cut off: 0x0416 becomes 0x16 and 0x20AC becomes 0xAC.
TEST(NarrowStringTest, KeepsTheLowByteOfEachUnit) {
  EXPECT_EQ(NarrowString(u"OK \u00E9\u0416\u20AC"), std::string("OK \xE9\x16\xAC"));
  EXPECT_EQ(NarrowString(u""), "");
}

// '@' and '[' are the neighbours of 'A' and 'Z', so they catch a range that is off by one.
TEST(ToLowerAsciiTest, LowersOnlyAsciiCapitals) {
  EXPECT_EQ(ToLowerAscii("Show_FPS AZ@[ \xC0\xDF"), "show_fps az@[ \xC0\xDF");
  EXPECT_EQ(ToLowerAsciiWide(u"Show_FPS AZ@[ \u00C0\u0416"), u"show_fps az@[ \u00C0\u0416");
}

}  // namespace
