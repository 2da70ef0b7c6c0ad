// The grass counts, the cells and the tufts' geometry.
#include "Grass.h"

#include <algorithm>
#include <cmath>

#include <windows.h>
#include <d3dx8math.h>

#include "DataReader.h"
#include "MathUtils.h"

// Turns a file of counts into crossed-quad vertices in three passes that share the grid points and
// the cell list. LoadGrassCounts pairs the terrain's positions with counts, MakeGrassCells lays
// out empty cells, and PlaceGrassBlades scatters feet into them. WriteGrassCellVertices then
// expands the feet to triangles and widens the boxes. Placement must come before that widening,
// because it files feet by the same boxes. Placement and sizing draw from one random sequence, so
// changing the order of calls changes the field.
const GrassVertex g_grassBladeTemplate[6] = {
    {-30, 0, 0, 1, 1}, {30, 0, 0, 0.01f, 1},      {30, 30, 0, 0.01f, 0.01f},
    {-30, 0, 0, 1, 1}, {30, 30, 0, 0.01f, 0.01f}, {-30, 30, 0, 1, 0.01f},
};

std::vector<GrassPoint> g_grassPoints;
std::vector<GrassCell> g_grassCells;
TextureSlot g_grassTexture;
DWORD g_grassShader = 0;
float g_animationClock = 0.0f;

namespace {

// A uniform value in [0, 1] from the C runtime's generator (0 .. 32767).
float UniformRandom() { return static_cast<float>(rand()) / 32767.0f; }

int32_t ClampBladeCount(int32_t count) { return std::clamp(count, 0, kMaxBladesPerPoint); }

// Height is ignored. A foot exactly on an edge shared by two cells fails both strict tests and
// gets null. The pointer aims into the vector, so it holds only until the vector is resized.
GrassCell* CellHolding(std::vector<GrassCell>* cells, float x, float z) {
  for (GrassCell& cell : *cells)
    if (cell.boxMin.x < x && x < cell.boxMax.x && cell.boxMin.z < z && z < cell.boxMax.z) return &cell;
  return nullptr;
}

}  // namespace

void LoadGrassCounts(const Land& land, const char* path, uint8_t* buffer, uint32_t size) {
  const LoaderInput input(path, buffer, size);
  const size_t width = land.width > 0 ? static_cast<size_t>(land.width) : 0;
  const size_t height = land.height > 0 ? static_cast<size_t>(land.height) : 0;
  if (land.points.size() != width * height) return;
  g_grassPoints.assign(width * height, GrassPoint{});
  for (size_t i = 0; i < g_grassPoints.size(); ++i) g_grassPoints[i].position = land.points[i].position;
  ByteReader in = input.Reader();
  // Dividing the bytes left avoids overflow in a product: a 3 x 2 grid needs 6 counts, and 23
  // bytes give 23 / 4 = 5, too few. The points already hold positions and zero counts here.
  if (!input.ok() || in.Remaining() / 4 < width * height) return;  // no counts: no grass
  for (size_t c = 0; c < width; ++c) {
    for (size_t r = 0; r < height; ++r) {
      int32_t count = 0;
      in.ReadI32(&count);
      // The file runs down columns while the table runs along rows: with W = 3, the second count
      // (c = 0, r = 1) lands at index 3.
      g_grassPoints[r * width + c].bladeCount = ClampBladeCount(count);
    }
  }
}

std::vector<GrassCell> MakeGrassCells(const Land& land) {
  std::vector<GrassCell> cells(kGrassCellsPerSide * kGrassCellsPerSide);
  // The divisor 4 must equal kGrassCellsPerSide for the cells to tile the extent: an extent of 400
  // gives steps of 100, and i = 1 spans -100 to 0.
  const float stepX = land.extentX / 4, stepZ = land.extentZ / 4;
  for (int i = 0; i < kGrassCellsPerSide; ++i) {
    for (int j = 0; j < kGrassCellsPerSide; ++j) {
      GrassCell& cell = cells[static_cast<size_t>(kGrassCellsPerSide * i + j)];
      cell.boxMin = D3DXVECTOR3(-land.extentX / 2 + stepX * static_cast<float>(i), 0,
                                -land.extentZ / 2 + stepZ * static_cast<float>(j));
      cell.boxMax = D3DXVECTOR3(-land.extentX / 2 + stepX * static_cast<float>(i + 1), 0,
                                -land.extentZ / 2 + stepZ * static_cast<float>(j + 1));
    }
  }
  return cells;
}

// The offset scales with cellZ in every direction.
void PlaceGrassBlades(const Land& land, const std::vector<GrassPoint>& points, std::vector<GrassCell>* cells) {
  const size_t width = land.width > 0 ? static_cast<size_t>(land.width) : 0;
  const size_t height = land.height > 0 ? static_cast<size_t>(land.height) : 0;
  if (width * height == 0 || points.size() != width * height) return;
  for (size_t c = 0; c < width; ++c) {
    for (size_t r = 0; r < height; ++r) {
      const GrassPoint& point = points[r * width + c];
      for (int32_t k = 0; k < ClampBladeCount(point.bladeCount); ++k) {
        // A uniform radius crowds tufts towards the point; with cellZ = 40 they reach at most 30
        // units out.
        const float radius = UniformRandom() * land.cellZ * 0.75f;
        const float angle = UniformRandom() * 360.0f * kDegreesToRadians;
        D3DXVECTOR3 foot(point.position.x + std::cos(angle) * radius, point.position.y,
                         point.position.z + std::sin(angle) * radius);
        // foot.y starts at the point's own height, which remains if the terrain has no grid to
        // answer from.
        land.GetHeight(foot.x, &foot.y, foot.z, 0);
        GrassCell* cell = CellHolding(cells, foot.x, foot.z);
        if (cell == nullptr) continue;
        cell->blades.push_back(foot);
        cell->boxMin.y = std::min(cell->boxMin.y, foot.y);
        cell->boxMax.y = std::max(cell->boxMax.y, foot.y);
      }
    }
  }
}

// Quad 0 stands in the x-y plane, quad 1 a quarter turn about the vertical; both scaled by
// (s, 2.25 s, s) and moved to the foot in buffer space.
void WriteGrassTuft(D3DXVECTOR3 foot, float size, GrassVertex out[kGrassVerticesPerTuft]) {
  for (int q = 0; q < 2; ++q) {
    D3DXMATRIX rotation, scaling, m;
    D3DXMatrixRotationY(&rotation, D3DX_PI * (q == 0 ? 0.0f : 0.5f));
    D3DXMatrixScaling(&scaling, size, 2.25f * size, size);
    D3DXMatrixMultiply(&m, &rotation, &scaling);
    // Set after the product so that the scaling leaves the foot alone. For foot.x = 10 and size 2,
    // template x = 30 becomes 60 + 40 = 100, which is 25 in the world.
    m._41 = foot.x / 0.25f;
    m._42 = foot.y / 0.25f;
    m._43 = foot.z / 0.25f;
    for (int k = 0; k < 6; ++k) {
      const GrassVertex& t = g_grassBladeTemplate[k];
      const D3DXVECTOR3 corner(t.x, t.y, t.z);
      D3DXVECTOR4 p;
      D3DXVec3Transform(&p, &corner, &m);
      out[q * 6 + k] = GrassVertex{p.x, p.y, p.z, t.u, t.v};
    }
  }
}

void WriteGrassCellVertices(GrassCell* cell, GrassVertex* out) {
  for (size_t b = 0; b < cell->blades.size(); ++b) {
    GrassVertex* tuft = out + b * kGrassVerticesPerTuft;
    WriteGrassTuft(cell->blades[b], DrawGrassTuftSize(), tuft);
    for (int k = 0; k < kGrassVerticesPerTuft; ++k) {
      const D3DXVECTOR3 world(tuft[k].x * 0.25f, tuft[k].y * 0.25f, tuft[k].z * 0.25f);
      cell->boxMin = D3DXVECTOR3(std::min(cell->boxMin.x, world.x), std::min(cell->boxMin.y, world.y),
                                 std::min(cell->boxMin.z, world.z));
      cell->boxMax = D3DXVECTOR3(std::max(cell->boxMax.x, world.x), std::max(cell->boxMax.y, world.y),
                                 std::max(cell->boxMax.z, world.z));
    }
  }
  // An empty cell keeps its flat box. The margin is added on each call, so a second run over the
  // same cell would widen it again.
  if (!cell->blades.empty()) {
    cell->boxMin += D3DXVECTOR3(-kGrassSwayMargin, 0, -kGrassSwayMargin);
    cell->boxMax += D3DXVECTOR3(kGrassSwayMargin, kGrassSwayMargin, kGrassSwayMargin);
  }
}

float DrawGrassTuftSize() { return (UniformRandom() - 0.5f) / 2 + 2; }
