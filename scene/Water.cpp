#include "Water.h"

#include <cmath>

namespace {

// Cell sizes and texture steps, in single precision as the grid has always been laid out.
constexpr float kCellX = 1200.0f / 69.0f;
constexpr float kCellZ = 4000.0f / 199.0f;
constexpr float kStepU = 1.0f / 69.0f;
constexpr float kStepV = 3.0f / 199.0f;
constexpr float kOriginX = -600.0f;
constexpr float kOriginZ = -2000.0f;

// The six corners of cell (i, j), as offsets of (column, row).
constexpr int kCellCorners[6][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};

// Calls visit(corner column, corner row) for every vertex of the grid in buffer order.
template <class Visit>
void ForEachCorner(Visit visit) {
  for (int j = 0; j < kWaterRows - 1; ++j)
    for (int i = 0; i < kWaterColumns - 1; ++i)
      for (const auto& corner : kCellCorners) visit(i + corner[0], j + corner[1]);
}

}  // namespace

void BuildWaterGrid(WaterVertex* out) {
  ForEachCorner([&](int a, int b) {
    WaterVertex& v = *out++;
    v.position = D3DXVECTOR3(kOriginX + static_cast<float>(a) * kCellX, 0.0f, kOriginZ + static_cast<float>(b) * kCellZ);
    v.normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    v.u = static_cast<float>(a) * kStepU;
    v.v = static_cast<float>(b) * kStepV;
  });
}

// Written from the grid corners each time rather than added to, so that rounding never
// accumulates and the pattern keeps its scale however long the saver runs.
void ScrollWaterGrid(WaterVertex* vertices, float scroll) {
  ForEachCorner([&](int a, int b) {
    WaterVertex& v = *vertices++;
    v.u = static_cast<float>(a) * kStepU + scroll;
    v.v = static_cast<float>(b) * kStepV + scroll;
  });
}

double AdvanceWaterScroll(double scroll, double step) {
  const double moved = scroll + step;
  return moved - std::floor(moved);
}
