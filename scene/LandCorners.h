// The corners of the four triangle kinds of a terrain cell (c, r), shared by the mesh and the
// height query so that both split every cell alike.
#pragma once

struct CornerOffset {
  int dc, dr;  // the corner is point (c + dc, r + dr)
};

// Corners of kinds A, B (main diagonal) and C, D (cross diagonal) in vertex order.
constexpr CornerOffset kCellCorners[4][3] = {
    {{0, 0}, {1, 0}, {1, 1}},  // A
    {{0, 1}, {0, 0}, {1, 1}},  // B
    {{0, 1}, {0, 0}, {1, 0}},  // C
    {{0, 1}, {1, 0}, {1, 1}},  // D
};

// The corner whose layer a triangle of each kind is sorted by.
constexpr int kReferenceCorner[4] = {0, 1, 1, 2};
