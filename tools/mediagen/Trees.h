// The ten billboard tree pictures "tree00.tga" .. "tree09.tga": 256 x 256 with alpha, the foot
// of the trunk near the bottom row, lit softly from above.
//
//   0 spruce   1 pine   2 young fir   3 birch   4 oak   5 linden   6 poplar   7 willow
//   8 larch (drawn without sway)   9 shrub (without sway; fills the lower half)
//
// Types 0..3 are drawn with vertex alpha 0x46 against an alpha test of 0x30, so only texels of
// alpha 175 and more show: the foliage is painted opaque with hard edges.
#pragma once

#include "Canvas.h"

namespace mediagen {

constexpr int kTreeTextureSize = 256;
// Texture rows of the trunk's foot: the anchor of a tree lies 1.5 sizes above the quad's bottom
// edge, which the billboard template maps to row 249.
constexpr float kTreeFootRow = 244;

Canvas DrawTree(int type);

}  // namespace mediagen
