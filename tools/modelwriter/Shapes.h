// Common solids added to a MeshBuilder, with outward normals and tiling texture coordinates.
//
// `placement` takes the shape from its own frame into the model (rotation and translation; a
// uniform scale is fine too). Texture coordinates count texture repeats: `uvScale` repeats per
// model unit of the shape's own frame.
#pragma once

#include <vector>

#include "MeshBuilder.h"

namespace modelwriter {

// A box of the given half sizes about the frame's origin, one flat normal per side.
void AddBox(MeshBuilder& builder, int32_t material, const Matrix& placement, Vec3 halfSize, float uvScale);

// One point of a surface of revolution about the frame's y axis.
struct ProfilePoint {
  float radius = 0;
  float y = 0;
  bool crease = false;  // the surface folds here: no smoothing of the normals across it
};

// Turns the profile once about the y axis in `segments` steps. The side that faces away from
// the axis, walking the profile upwards (y growing, or the radius shrinking on a flat ring),
// is the front; walk it downwards for a surface seen from inside. u runs around the axis with
// `uRepeat` repeats, v along the profile with `vScale` repeats per unit of its length.
void AddLathe(MeshBuilder& builder, int32_t material, const Matrix& placement, const std::vector<ProfilePoint>& profile,
              int segments, float uRepeat, float vScale);

// A round rod of `radius` from a to b (model units) with `sides` sides and closed ends.
void AddRod(MeshBuilder& builder, int32_t material, Vec3 a, Vec3 b, float radius, int sides, float uvScale);

}  // namespace modelwriter
