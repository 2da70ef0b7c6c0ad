// The height of the terrain surface under a point, for setting things onto the ground.
//
// The points' x and z may stray from the nominal grid by a few cells, so the triangle that
// holds (x, z) is looked for among the mesh's own triangles, in rings around the nominal cell,
// on the diagonal the mesh used for each cell; its height there is interpolated between its
// corners. Beyond the grid the nominal edge cell's triangle is extended.
#include <cmath>

#include "Land.h"
#include "LandCorners.h"

namespace {

constexpr int kSearchRadius = 3;           // cells around the nominal one that are searched
constexpr double kInsideTolerance = 1e-9;  // barycentric slack, so shared edges are found

// trunc(offset / cell) clamped to 0..last; 0 for NaN.
int CellIndex(float offset, float cell, int last) {
  const float q = offset / cell;
  if (!(q > 0.0f)) return 0;
  if (q >= static_cast<float>(last)) return last;
  return static_cast<int>(q);
}

}  // namespace

// Barycentric interpolation in the x-z plane. With `inside`, false unless (x, z) lies in the
// triangle. Otherwise the triangle's plane is extended; one that is vertical or collapsed in
// the x-z plane gives the height of the cell's (c, r) corner.
bool Land::TriangleHeight(TriangleKind kind, int c, int r, double x, double z, bool inside, double* y) const {
  D3DXVECTOR3 p[3];
  for (int k = 0; k < 3; ++k) p[k] = Point(c + kCellCorners[kind][k].dc, r + kCellCorners[kind][k].dr).position;
  const double ax = double(p[1].x) - p[0].x, az = double(p[1].z) - p[0].z;
  const double bx = double(p[2].x) - p[0].x, bz = double(p[2].z) - p[0].z;
  const double dx = x - p[0].x, dz = z - p[0].z;
  const double d = ax * bz - bx * az;
  const double scale = (std::fabs(ax) + std::fabs(az)) * (std::fabs(bx) + std::fabs(bz));
  if (!(std::fabs(d) > 1e-9 * scale)) {
    if (inside) return false;
    *y = Point(c, r).position.y;
    return true;
  }
  const double l1 = (dx * bz - bx * dz) / d;
  const double l2 = (ax * dz - dx * az) / d;
  if (inside && !(l1 >= -kInsideTolerance && l2 >= -kInsideTolerance && l1 + l2 <= 1 + kInsideTolerance)) return false;
  *y = p[0].y + l1 * (double(p[1].y) - p[0].y) + l2 * (double(p[2].y) - p[0].y);
  return true;
}

bool Land::HeightNear(int c, int r, double x, double z, double* y) const {
  for (int radius = 0; radius <= kSearchRadius; ++radius) {
    for (int rr = r - radius; rr <= r + radius; ++rr) {
      for (int cc = c - radius; cc <= c + radius; ++cc) {
        const bool onRing = std::abs(rr - r) == radius || std::abs(cc - c) == radius;
        if (!onRing || cc < 0 || rr < 0 || cc + 1 >= width || rr + 1 >= height) continue;
        const TriangleKind first = FirstKindOfCell(cc, rr);
        for (int t = 0; t < 2; ++t)
          if (TriangleHeight(static_cast<TriangleKind>(first + t), cc, rr, x, z, true, y)) return true;
      }
    }
  }
  return false;
}

void Land::GetHeight(float x, float* y, float z, int lift) const {
  if (width < 2 || height < 2 || points.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  const int c = CellIndex(extentX / 2 + x, cellX, width - 2);
  const int r = CellIndex(extentZ / 2 - z, cellZ, height - 2);
  double surface = 0;
  if (!HeightNear(c, r, x, z, &surface)) {
    // Which triangle of the nominal cell, in cell units, on the cell's own diagonal.
    const double fx = (double(x) - (-extentX / 2 + c * cellX)) / cellX;
    const double fz = (double(extentZ / 2 - r * cellZ) - z) / cellZ;
    const TriangleKind first = FirstKindOfCell(c, r);
    const bool second = first == kKindA ? fz > fx : fx + fz > 1;
    TriangleHeight(static_cast<TriangleKind>(first + (second ? 1 : 0)), c, r, x, z, false, &surface);
  }
  *y = static_cast<float>(surface) + 0.075f * static_cast<float>(lift + 1);
}
