/*
 * Draws the overlay's characters from thick strokes and dots, and names the picture each one is
 * stored under. Digits, A and P are bit masks of lit segments that DrawSegments turns into
 * capsules; the colon, dot and M are placed directly. Both public functions share one index order,
 * so a change to it must be made in both.
 */
#include "Glyphs.h"

namespace mediagen {
namespace {

constexpr Colour kBlack = {0, 0, 0, 1};
constexpr Colour kBright = {1, 1, 1, 1};

// The glyph box: the segments' centre lines.
constexpr float kLeft = 16, kRight = 48, kTop = 8, kMiddle = 32, kBottom = 56;
constexpr float kStroke = 7;  // segment thickness
// Measured along the centre lines. The round caps take back half a stroke, 3.5, so a horizontal
// bar runs from 20.5 to 43.5 but shows from 17 to 47.
constexpr float kGap = 4.5f;  // free space at each end of a segment

// Segment bits: a (top), b (top right), c (bottom right), d (bottom), e (bottom left),
// f (top left), g (middle).
enum : unsigned { kA = 1, kB = 2, kC = 4, kD = 8, kE = 16, kF = 32, kG = 64 };
// Indexed by the digit itself; 1 is kB | kC, the two right-hand uprights.
constexpr unsigned kDigitSegments[10] = {
    kA | kB | kC | kD | kE | kF, kB | kC, kA | kB | kG | kE | kD, kA | kB | kG | kC | kD, kF | kG | kB | kC,
    kA | kF | kG | kC | kD, kA | kF | kG | kE | kD | kC, kA | kB | kC, kA | kB | kC | kD | kE | kF | kG,
    kA | kB | kC | kD | kF | kG};

void DrawSegments(Canvas& canvas, unsigned segments) {
  auto bar = [&](float x0, float y0, float x1, float y1) { canvas.Capsule(x0, y0, x1, y1, kStroke, kBright); };
  if (segments & kA) bar(kLeft + kGap, kTop, kRight - kGap, kTop);
  if (segments & kB) bar(kRight, kTop + kGap, kRight, kMiddle - kGap);
  if (segments & kC) bar(kRight, kMiddle + kGap, kRight, kBottom - kGap);
  if (segments & kD) bar(kLeft + kGap, kBottom, kRight - kGap, kBottom);
  if (segments & kE) bar(kLeft, kMiddle + kGap, kLeft, kBottom - kGap);
  if (segments & kF) bar(kLeft, kTop + kGap, kLeft, kMiddle - kGap);
  if (segments & kG) bar(kLeft + kGap, kMiddle, kRight - kGap, kMiddle);
}

}  // namespace

// An index outside 0..14 leaves the canvas plain black.
Canvas DrawGlyph(int index) {
  Canvas canvas(kGlyphSize, kGlyphSize, kBlack);
  const float centre = (kLeft + kRight) / 2;
  if (index >= 0 && index <= 9) {
    DrawSegments(canvas, kDigitSegments[index]);
  } else if (index == 10) {
    // The dots lie 10 pixels above and below kMiddle.
    canvas.Disc(centre, 22, 4.5f, kBright);
    canvas.Disc(centre, 42, 4.5f, kBright);
  } else if (index == 11) {
    // One pixel above kBottom, the dot reaches down to 55 + 4.5 = 59.5, level with the lower edge
    // of a bottom segment (56 + 3.5).
    canvas.Disc(centre, kBottom - 1, 4.5f, kBright);
  } else if (index == 12) {
    DrawSegments(canvas, kA | kB | kC | kE | kF | kG);
  } else if (index == 13) {
    // M: two full uprights and a V between them.
    canvas.Capsule(kLeft, kTop, kLeft, kBottom, kStroke, kBright);
    canvas.Capsule(kRight, kTop, kRight, kBottom, kStroke, kBright);
    canvas.Capsule(kLeft, kTop, centre, kMiddle + 4, kStroke - 1, kBright);
    canvas.Capsule(kRight, kTop, centre, kMiddle + 4, kStroke - 1, kBright);
  } else if (index == 14) {
    DrawSegments(canvas, kA | kB | kE | kF | kG);
  }
  return canvas;
}

// Returns null outside 0..14, where DrawGlyph still returns a canvas.
const char* GlyphFileName(int index) {
  static const char* const kNames[15] = {"digit_0.JPG", "digit_1.JPG", "digit_2.JPG",    "digit_3.JPG",
                                         "digit_4.JPG", "digit_5.JPG", "digit_6.JPG",    "digit_7.JPG",
                                         "digit_8.JPG", "digit_9.JPG", "digit_ddot.JPG", "digit_dot.JPG",
                                         "digit_A.JPG", "digit_M.JPG", "digit_P.JPG"};
  return index >= 0 && index < 15 ? kNames[index] : nullptr;
}

}  // namespace mediagen
