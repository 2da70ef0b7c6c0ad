// The terrain's editing operations: selecting points by a screen rectangle or by the mouse
// ray, stamping a brush, moving and painting the selection, stepping through and deleting
// layers, and lifting a segment clear of the ground.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "EditGeometry.h"
#include "Land.h"
#include "MathUtils.h"

namespace {

constexpr float kRectBoxHalf = 2;  // clip units around a point for the rectangle selection
constexpr float kEdgeBoxHalf = 4;  // clip units around an edge point for the mouse pick

LandSelection PickedItem(int c, int r) { return {c, r, 1, 1.0f}; }

// trunc(q) limited to lo..hi; lo for NaN.
int TruncInRange(float q, int lo, int hi) {
  if (std::isnan(q)) return lo;
  const float limited = std::clamp(q, static_cast<float>(lo) - 1.0f, static_cast<float>(hi) + 1.0f);
  return std::clamp(static_cast<int>(limited), lo, hi);
}

void ReleaseBuffers(LayerBuffers* buffers) {
  if (buffers->opaqueBuffer != nullptr) buffers->opaqueBuffer->Release();
  if (buffers->blendedBuffer != nullptr) buffers->blendedBuffer->Release();
  *buffers = LayerBuffers{};
}

struct Segment {
  float x0, y0, z0, x1, y1, z1;  // x0 < x1 for LiftAcrossColumns
};

float PointHeight(const Land& land, int c, int r) { return land.Point(c, r).position.y; }

// The segment is sampled where it crosses the grid's columns (nominal places); the terrain
// there is interpolated along the column between the rows around the crossing, the edge rows
// extended beyond the grid.
float LiftAcrossColumns(const Land& land, const Segment& s) {
  const float k = (s.z1 - s.z0) / (s.x1 - s.x0);
  const float m = s.z1 - k * s.x1;
  const float length = std::sqrt((s.x1 - s.x0) * (s.x1 - s.x0) + (s.z1 - s.z0) * (s.z1 - s.z0));
  const int c0 = TruncInRange((land.extentX / 2 + s.x0) / land.cellX, -1, land.width - 2) + 1;
  const int c1 = TruncInRange((land.extentX / 2 + s.x1) / land.cellX, 0, land.width - 1);
  float lift = 0;
  for (int c = c0; c <= c1; ++c) {
    const float x = -land.extentX / 2 + static_cast<float>(c) * land.cellX;
    const float z = k * x + m;
    const float along = std::sqrt((x - s.x0) * (x - s.x0) + (z - s.z0) * (z - s.z0)) / length;
    const float ys = s.y0 + (s.y1 - s.y0) * along;
    const int r = TruncInRange((land.extentZ / 2 - z) / land.cellZ, 0, land.height - 2);
    const float top = PointHeight(land, c, r);
    const float h = top + (land.extentZ / 2 - static_cast<float>(r) * land.cellZ - z) *
                              (PointHeight(land, c, r + 1) - top) / land.cellZ;
    if (h > ys && h - ys > lift) lift = h - ys;
  }
  return lift;
}

// The same for a segment running along z (x0 = x1), sampled where it crosses the rows.
float LiftAcrossRows(const Land& land, const Segment& s) {
  const float length = std::fabs(s.z1 - s.z0);
  if (!(length > 0)) return 0;  // a single point crosses no row
  const float zTop = std::max(s.z0, s.z1), zBottom = std::min(s.z0, s.z1);
  const int r0 = TruncInRange((land.extentZ / 2 - zTop) / land.cellZ, -1, land.height - 2) + 1;
  const int r1 = TruncInRange((land.extentZ / 2 - zBottom) / land.cellZ, 0, land.height - 1);
  const float x = s.x0;
  const int c = TruncInRange((land.extentX / 2 + x) / land.cellX, 0, land.width - 2);
  float lift = 0;
  for (int r = r0; r <= r1; ++r) {
    const float z = land.extentZ / 2 - static_cast<float>(r) * land.cellZ;
    const float ys = s.y0 + (s.y1 - s.y0) * std::fabs(z - s.z0) / length;
    const float left = PointHeight(land, c, r);
    const float h = left + (x - (-land.extentX / 2 + static_cast<float>(c) * land.cellX)) *
                               (PointHeight(land, c + 1, r) - left) / land.cellX;
    if (h > ys && h - ys > lift) lift = h - ys;
  }
  return lift;
}

}  // namespace

bool RayHitsTriangle(D3DXVECTOR3 origin, D3DXVECTOR3 direction, D3DXVECTOR3 A, D3DXVECTOR3 B, D3DXVECTOR3 C,
                     float* t) {
  return IntersectRayTriangle(origin, direction, A, B, C, t);
}

int32_t Land::SelectionInUse() const {
  return static_cast<int32_t>(std::min(static_cast<size_t>(std::max(selectionCount, 0)), selection.size()));
}

LandPoint* Land::SelectedPoint(int item) {
  const LandSelection& s = selection[static_cast<size_t>(item)];
  if (s.column < 0 || s.column >= width || s.row < 0 || s.row >= height) return nullptr;
  return &points[static_cast<size_t>(s.row) * width + s.column];
}

void Land::MoveSelection(float dx, float dy, float dz) {
  const int32_t count = SelectionInUse();
  for (int i = 0; i < count; ++i) {
    LandPoint* point = SelectedPoint(i);
    if (point == nullptr) continue;
    point->position.x += dx;
    point->position.y += dy;
    point->position.z += dz;
  }
}

void Land::PaintSelection() {
  if (layerCount <= 1 || currentLayer < 1 || currentLayer >= layerCount) return;
  const int32_t count = SelectionInUse();
  for (int i = 0; i < count; ++i) {
    LandPoint* point = SelectedPoint(i);
    if (point != nullptr && selection[static_cast<size_t>(i)].flag == 1) point->layer = currentLayer;
  }
}

void Land::PreviousLayer() {
  if (layerCount <= 1) return;
  --currentLayer;
  if (currentLayer < 1 || currentLayer >= layerCount) currentLayer = layerCount - 1;
}

void Land::NextLayer() {
  if (layerCount <= 1) return;
  ++currentLayer;
  if (currentLayer < 1 || currentLayer >= layerCount) currentLayer = 1;
}

void Land::DeleteLayer() {
  if (layerCount <= 1 || currentLayer < 1 || currentLayer >= layerCount) return;
  ReleaseBuffers(&layerBuffers[currentLayer]);
  for (int i = currentLayer; i + 1 < layerCount; ++i) {
    layers[i] = layers[i + 1];
    layerBuffers[i] = layerBuffers[i + 1];
  }
  layers[layerCount - 1] = LandLayer{};
  layerBuffers[layerCount - 1] = LayerBuffers{};  // its buffers now belong to the record below
  --layerCount;
  // With no named layer left, the black layer is the only one a point can keep.
  const int32_t lowest = layerCount > 1 ? 1 : 0;
  for (LandPoint& point : points) {
    if (point.layer >= currentLayer) --point.layer;
    if (point.layer < 1) point.layer = lowest;
  }
  --currentLayer;
  if (currentLayer >= layerCount) --currentLayer;
  if (currentLayer < 1) currentLayer = 1;
}

void Land::SelectVerticesInRect(IDirect3DDevice8* device, int keep, float left, float top, float right,
                                float bottom) {
  if (device == nullptr) return;
  selectionCount = std::clamp(keep, 0, SelectionInUse());
  std::vector<bool> taken(points.size(), false);
  for (int i = 0; i < selectionCount; ++i) {
    const LandSelection& s = selection[static_cast<size_t>(i)];
    if (s.column >= 0 && s.column < width && s.row >= 0 && s.row < height)
      taken[static_cast<size_t>(s.row) * width + s.column] = true;
  }
  const D3DXMATRIX m = WorldViewProjection(device);
  float halfW = 0, halfH = 0;
  HalfViewport(device, &halfW, &halfH);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const size_t index = static_cast<size_t>(r) * width + c;
      D3DXVECTOR4 clip;
      D3DXVec3Transform(&clip, &points[index].position, &m);
      if (!(clip.z > 0) || taken[index]) continue;
      const float sx0 = ((clip.x - kRectBoxHalf) / clip.w + 1) * halfW;
      const float sx1 = ((clip.x + kRectBoxHalf) / clip.w + 1) * halfW;
      const float sy0 = (1 - (clip.y - kRectBoxHalf) / clip.w) * halfH;  // the box's lower edge
      const float sy1 = (1 - (clip.y + kRectBoxHalf) / clip.w) * halfH;  // its upper edge
      if (!(sx0 > left && sx1 < right && sy1 > top && sy0 < bottom)) continue;
      if (static_cast<size_t>(selectionCount) >= selection.size()) return;
      selection[static_cast<size_t>(selectionCount++)] = PickedItem(c, r);
      taken[index] = true;
    }
  }
}

// Each cell is tested as two triangles split along its main diagonal, whichever diagonal the
// mesh draws; hits behind the camera do not count.
void Land::PickVertex(IDirect3DDevice8* device, float mx, float my) {
  if (device == nullptr || width < 2 || height < 2 || selection.empty()) return;
  D3DXMATRIX view, projection, inverse;
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  if (D3DXMatrixInverse(&inverse, nullptr, &view) == nullptr) return;
  const D3DXVECTOR3 d((2 * mx - 1) / projection._11, -(2 * my - 1) / projection._22, 1);
  const D3DXVECTOR3 direction(d.x * inverse._11 + d.y * inverse._21 + d.z * inverse._31,
                              d.x * inverse._12 + d.y * inverse._22 + d.z * inverse._32,
                              d.x * inverse._13 + d.y * inverse._23 + d.z * inverse._33);
  const D3DXVECTOR3 origin(inverse._41, inverse._42, inverse._43);

  selectionCount = 0;
  float best = 0;
  auto consider = [&](float t, int c, int r) {
    if (!(t >= 0) || (selectionCount != 0 && !(t < best))) return;
    selection[0] = PickedItem(c, r);
    selectionCount = 1;
    best = t;
  };
  for (int c = 0; c + 1 < width; ++c) {
    for (int r = 0; r + 1 < height; ++r) {
      const D3DXVECTOR3 p00 = Point(c, r).position, p01 = Point(c, r + 1).position;
      const D3DXVECTOR3 p11 = Point(c + 1, r + 1).position, p10 = Point(c + 1, r).position;
      float t = 0;
      if (RayHitsTriangle(origin, direction, p00, p01, p11, &t)) consider(t, c, r);
      if (IntersectRayTriangle(origin, direction, p00, p11, p10, &t)) consider(t, c, r);
    }
  }
  if (selectionCount != 0) {
    ApplyBrush();
    return;
  }

  // The picked point is a cell's (c, r) corner, which the last column and row are not: they are
  // picked by their screen boxes instead.
  const D3DXMATRIX m = WorldViewProjection(device);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      if (c != width - 1 && r != height - 1) continue;
      D3DXVECTOR4 clip;
      D3DXVec3Transform(&clip, &Point(c, r).position, &m);
      if (ScreenBoxHolds(clip, kEdgeBoxHalf, 0.5f, 0.5f, mx, my) &&
          static_cast<size_t>(selectionCount) < selection.size())
        selection[static_cast<size_t>(selectionCount++)] = PickedItem(c, r);
    }
  }
}

void Land::ApplyBrush() {
  const int32_t usable = std::min(brushCount, static_cast<int32_t>(brushes.size()));
  if (SelectionInUse() < 1 || currentBrush < 0 || currentBrush >= usable) return;
  const LandBrush& brush = brushes[static_cast<size_t>(currentBrush)];
  if (brush.size < 1 || brush.cells.size() != static_cast<size_t>(brush.size) * static_cast<size_t>(brush.size))
    return;
  const int cc = selection[0].column, cr = selection[0].row;
  selectionCount = 0;
  for (int i = 0; i < brush.size; ++i) {
    for (int j = 0; j < brush.size; ++j) {
      const int c = cc + i - brush.halfSize, r = cr + j - brush.halfSize;
      if (c < 0 || c >= width || r < 0 || r >= height) continue;
      if (static_cast<size_t>(selectionCount) >= selection.size()) return;
      const LandBrushCell& cell = brush.cells[static_cast<size_t>(i) + static_cast<size_t>(j) * brush.size];
      selection[static_cast<size_t>(selectionCount++)] = {c, r, cell.flag, cell.weight};
    }
  }
}

void Land::LiftSegmentAboveTerrain(float x0, float* y0, float z0, float x1, float* y1, float z1) const {
  if (y0 == nullptr || y1 == nullptr || width < 2 || height < 2 ||
      points.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return;
  Segment s = {x0, *y0, z0, x1, *y1, z1};
  if (s.x1 < s.x0) s = {x1, *y1, z1, x0, *y0, z0};  // the column scan runs towards +x
  const float lift = s.x0 == s.x1 ? LiftAcrossRows(*this, s) : LiftAcrossColumns(*this, s);
  *y0 += lift;
  *y1 += lift;
}

// An edit can send a layer more blended copies than its list was made for at load; such a
// list is made again at the size it needs now, on the device of the black layer's opaque list
// (which every terrain with buffers has). When that fails, the old list stays and the build
// writes what fits.
void Land::GrowBlendedLists() {
  if (layerCount < 1 || layerBuffers[0].opaqueBuffer == nullptr) return;
  std::vector<int32_t> opaque, blended;
  CountLayerTriangles(&opaque, &blended);
  IDirect3DDevice8* device = nullptr;
  for (int i = 0; i < layerCount; ++i) {
    LayerBuffers& buffers = layerBuffers[i];
    if (blended[i] <= buffers.blendedCapacity) continue;
    if (device == nullptr && layerBuffers[0].opaqueBuffer->GetDevice(&device) != D3D_OK) return;
    const uint64_t bytes = uint64_t(blended[i]) * 3u * sizeof(LitVertex);
    IDirect3DVertexBuffer8* grown = nullptr;
    if (bytes > UINT32_MAX ||
        device->CreateVertexBuffer(static_cast<UINT>(bytes), kBufferUsage, kLitVertexFvf, D3DPOOL_MANAGED, &grown) !=
            D3D_OK ||
        grown == nullptr)
      continue;
    if (buffers.blendedBuffer != nullptr) buffers.blendedBuffer->Release();
    buffers.blendedBuffer = grown;
    buffers.blendedCapacity = blended[i];
  }
  if (device != nullptr) device->Release();
}
