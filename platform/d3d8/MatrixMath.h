// The few matrix operations the device needs on Direct3D's row-major, row-vector matrices.
#pragma once

#include <d3d8types.h>

namespace d3d8impl {

// a x b: first a, then b.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);
// False (and out untouched) when m is singular.
bool Invert(const D3DMATRIX& m, D3DMATRIX* out);
// The inverse of the upper 3 x 3, row-major in out[9]; false when singular.
bool Invert3x3(const D3DMATRIX& m, float out[9]);
// A plane (a, b, c, d), applied as a row vector point . plane, carried into the space that
// `toSpace` maps into: the plane p' with (x M) . p' = x . p. `inverseOfToSpace` is M^-1.
void TransformPlane(const float plane[4], const D3DMATRIX& inverseOfToSpace, float out[4]);

}  // namespace d3d8impl
