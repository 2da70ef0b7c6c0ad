// Model files for the tests, written with the model writer.
#pragma once

#include <cstdint>
#include <vector>

#include "EmdWriter.h"
#include "EsaWriter.h"

namespace models_test {

// A cube from (-1, 0, -1) to (1, 2, 1): its four sides in material 0 ("wood.jpg", opaque),
// top and bottom in material 1 ("glass.tga", alpha by its name). Flat normals, so 24 vertices.
modelwriter::EmdFile CubeFixture();

// A strip of two squares along x from 0 to 2, y 0..1, skinned to two bones: the points at x 0
// follow bone 0 (the origin), at x 2 bone 1 (bind pose: at (1, 0, 0)), at x 1 both by half.
modelwriter::EmdFile StripFixture();
// Bone 0 stays; bone 1 stays at (1, 0, 0) and turns about z: 0, 30, 60 and 90 degrees at the
// keys 0, 100, 200 and 250 (length 250, interval 100).
modelwriter::EsaFile StripAnimation();

// One triangle (1, 0, 0), (0, 1, 0), (0, 0, 1) skinned wholly to one bone whose bind pose is
// the identity: its vertices show the bone's matrix applied to those points.
modelwriter::EmdFile OneBoneFixture();

}  // namespace models_test
