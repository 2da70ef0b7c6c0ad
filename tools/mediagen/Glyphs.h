// The clock and FPS glyphs: bright anti-aliased seven-segment characters on black.
#pragma once

#include "Canvas.h"

namespace mediagen {

constexpr int kGlyphSize = 64;  // pixels, square

// Glyph `index` as the overlay numbers them: 0..9 the digits, 10 the colon, 11 the dot, 12 the
// letter A, 13 the letter M, 14 the letter P.
Canvas DrawGlyph(int index);

// The glyph's entry name in the digits archive ("digit_0.JPG" ... "digit_P.JPG").
const char* GlyphFileName(int index);

}  // namespace mediagen
