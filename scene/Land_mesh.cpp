// Meshing the terrain grid into the layers' triangle lists.
//
// Every cell (c, r) splits into two triangles, along the main diagonal where c + r is even
// and along the cross diagonal where it is odd (or everywhere with forceOneDiagonal). A
// triangle whose corners share the layer of its reference corner is opaque in that layer. A
// mixed one becomes: a copy in the reference layer's blended list with alpha 255 at the corners
// of that layer and 0 elsewhere; the same triangle in layer 0's opaque list as the black base;
// and, for each other corner of another layer, in vertex order, a copy in that corner's
// blended list with alpha 255 at that corner only. Drawn additively over the base, the layers'
// weights sum to one at every pixel.
//
// A terrain without named layers has every point in layer 0, so all its triangles are opaque
// in layer 0 and every cell is meshed like any other.
#include <cmath>

#include "Land.h"
#include "LandCorners.h"
#include "MathUtils.h"

namespace {

// One list a triangle goes to, with its alphas in vertex order.
struct TriangleCopy {
  int32_t layer;
  bool blended;
  BYTE alpha[3];
};
constexpr int kMaxCopies = 4;  // blended reference, black base, two other corners

int SortTriangle(const Land& land, Land::TriangleKind kind, int c, int r, TriangleCopy out[kMaxCopies]) {
  int32_t layer[3];
  for (int k = 0; k < 3; ++k) layer[k] = land.Point(c + kCellCorners[kind][k].dc, r + kCellCorners[kind][k].dr).layer;
  const int ref = kReferenceCorner[kind];
  BYTE flag[3];
  for (int k = 0; k < 3; ++k) flag[k] = layer[k] == layer[ref] ? 255 : 0;
  if (flag[0] & flag[1] & flag[2]) {
    out[0] = {layer[ref], false, {255, 255, 255}};
    return 1;
  }
  int n = 0;
  out[n++] = {layer[ref], true, {flag[0], flag[1], flag[2]}};
  out[n++] = {0, false, {flag[0], flag[1], flag[2]}};
  for (int k = 0; k < 3; ++k) {
    if (flag[k] != 0) continue;
    TriangleCopy own = {layer[k], true, {0, 0, 0}};
    own.alpha[k] = 255;
    out[n++] = own;
  }
  return n;
}

// visit(kind, c, r, copy) for every copy of every triangle, rows outer, columns inner.
template <typename Visit>
void ForEachTriangleCopy(const Land& land, Visit visit) {
  for (int r = 0; r + 1 < land.height; ++r) {
    for (int c = 0; c + 1 < land.width; ++c) {
      const Land::TriangleKind first = land.FirstKindOfCell(c, r);
      for (int t = 0; t < 2; ++t) {
        const auto kind = static_cast<Land::TriangleKind>(first + t);
        TriangleCopy copies[kMaxCopies];
        const int n = SortTriangle(land, kind, c, r, copies);
        for (int i = 0; i < n; ++i) visit(kind, c, r, copies[i]);
      }
    }
  }
}

// The buffers of every layer locked for writing, unlocked again on destruction. A list whose
// buffer is missing or cannot be locked takes no triangles.
class LockedLists {
 public:
  explicit LockedLists(const Land& land) : land_(land) {
    for (int i = 0; i < land.layerCount; ++i) {
      opaque_[i] = Lock(land.layerBuffers[i].opaqueBuffer);
      blended_[i] = Lock(land.layerBuffers[i].blendedBuffer);
    }
  }
  ~LockedLists() {
    for (int i = 0; i < land_.layerCount; ++i) {
      if (opaque_[i] != nullptr) land_.layerBuffers[i].opaqueBuffer->Unlock();
      if (blended_[i] != nullptr) land_.layerBuffers[i].blendedBuffer->Unlock();
    }
  }
  LockedLists(const LockedLists&) = delete;
  LockedLists& operator=(const LockedLists&) = delete;

  LitVertex* List(int layer, bool blended) const { return blended ? blended_[layer] : opaque_[layer]; }

 private:
  static LitVertex* Lock(IDirect3DVertexBuffer8* buffer) {
    BYTE* data = nullptr;
    if (buffer == nullptr || buffer->Lock(0, 0, &data, 0) != D3D_OK) return nullptr;
    return reinterpret_cast<LitVertex*>(data);
  }

  const Land& land_;
  LitVertex* opaque_[Land::kMaxLayers] = {};
  LitVertex* blended_[Land::kMaxLayers] = {};
};

}  // namespace

Land::TriangleKind Land::FirstKindOfCell(int c, int r) const {
  return ((c + r) % 2 != 0 || forceOneDiagonal != 0) ? kKindC : kKindA;
}

void Land::CountLayerTriangles(std::vector<int32_t>* opaque, std::vector<int32_t>* blended) const {
  opaque->assign(kMaxLayers, 0);
  blended->assign(kMaxLayers, 0);
  ForEachTriangleCopy(*this, [&](TriangleKind, int, int, const TriangleCopy& copy) {
    ++(copy.blended ? *blended : *opaque)[copy.layer];
  });
}

void Land::BuildMesh() {
  GrowBlendedLists();
  for (LayerBuffers& buffers : layerBuffers) buffers.opaqueTriangles = buffers.blendedTriangles = 0;
  // Each point's normal once, rather than once for every vertex at it.
  std::vector<D3DXVECTOR3> normals(points.size());
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      D3DXVECTOR3& n = normals[static_cast<size_t>(r) * width + c];
      ComputeVertexNormal(c, r, &n.x, &n.y, &n.z);
    }
  const LockedLists lists(*this);
  ForEachTriangleCopy(*this, [&](TriangleKind kind, int c, int r, const TriangleCopy& copy) {
    LayerBuffers& buffers = layerBuffers[copy.layer];
    int32_t& count = copy.blended ? buffers.blendedTriangles : buffers.opaqueTriangles;
    const int32_t capacity = copy.blended ? buffers.blendedCapacity : buffers.opaqueCapacity;
    LitVertex* list = lists.List(copy.layer, copy.blended);
    if (list == nullptr || count >= capacity) return;
    EmitTriangle(kind, list + 3 * static_cast<size_t>(count), c, r, copy.alpha, normals.data());
    ++count;
  });
}

// --- Vertices ---------------------------------------------------------------------------------

LitVertex Land::CornerVertex(int c, int r, DWORD colour, float u, float v, const D3DXVECTOR3* normals) const {
  if (normals != nullptr)
    return LitVertex(Point(c, r).position, normals[static_cast<size_t>(r) * width + c], u, v, colour);
  float nx, ny, nz;
  ComputeVertexNormal(c, r, &nx, &ny, &nz);
  return LitVertex(Point(c, r).position, Vec3Set(nx, ny, nz), u, v, colour);
}

// The layer textures repeat every tilePeriod cells: u runs from 1 down to 0 over the rows, v
// from 0 up to 1 over the columns. The quotients are taken in double and rounded once, so a
// third of the way gives 0.6666667, not 0.6666666.
void Land::EmitTriangle(TriangleKind kind, LitVertex* out, int c, int r, const BYTE alpha[3],
                        const D3DXVECTOR3* normals) const {
  const int period = tilePeriod > 0 ? tilePeriod : 1;
  for (int k = 0; k < 3; ++k) {
    const CornerOffset corner = kCellCorners[kind][k];
    const DWORD b = Point(c + corner.dc, r + corner.dr).brightness;
    const DWORD colour = DWORD{alpha[k]} << 24 | b << 16 | b << 8 | b;
    const float u = static_cast<float>(1.0 - double(r % period + corner.dr) / period);
    const float v = static_cast<float>(double(c % period + corner.dc) / period);
    out[k] = CornerVertex(c + corner.dc, r + corner.dr, colour, u, v, normals);
  }
}

void Land::EmitTriangleUv(TriangleKind kind, LitVertex* out, int c, int r, float uA, float vA, float uB,
                          float vB) const {
  for (int k = 0; k < 3; ++k) {
    const CornerOffset corner = kCellCorners[kind][k];
    const DWORD b = Point(c + corner.dc, r + corner.dr).brightness;
    out[k] = CornerVertex(c + corner.dc, r + corner.dr, 0xFF000000u | b << 16 | b << 8 | b, corner.dc ? uB : uA,
                          corner.dr ? vB : vA, nullptr);
  }
}

void Land::EmitTriangleA(LitVertex* out, int c, int r, BYTE alpha0, BYTE alpha1, BYTE alpha2) const {
  const BYTE alpha[3] = {alpha0, alpha1, alpha2};
  EmitTriangle(kKindA, out, c, r, alpha, nullptr);
}
void Land::EmitTriangleB(LitVertex* out, int c, int r, BYTE alpha0, BYTE alpha1, BYTE alpha2) const {
  const BYTE alpha[3] = {alpha0, alpha1, alpha2};
  EmitTriangle(kKindB, out, c, r, alpha, nullptr);
}
void Land::EmitTriangleC(LitVertex* out, int c, int r, BYTE alpha0, BYTE alpha1, BYTE alpha2) const {
  const BYTE alpha[3] = {alpha0, alpha1, alpha2};
  EmitTriangle(kKindC, out, c, r, alpha, nullptr);
}
void Land::EmitTriangleD(LitVertex* out, int c, int r, BYTE alpha0, BYTE alpha1, BYTE alpha2) const {
  const BYTE alpha[3] = {alpha0, alpha1, alpha2};
  EmitTriangle(kKindD, out, c, r, alpha, nullptr);
}
void Land::EmitTriangleUvA(LitVertex* out, int c, int r, float uA, float vA, float uB, float vB) const {
  EmitTriangleUv(kKindA, out, c, r, uA, vA, uB, vB);
}
void Land::EmitTriangleUvB(LitVertex* out, int c, int r, float uA, float vA, float uB, float vB) const {
  EmitTriangleUv(kKindB, out, c, r, uA, vA, uB, vB);
}
void Land::EmitTriangleUvC(LitVertex* out, int c, int r, float uA, float vA, float uB, float vB) const {
  EmitTriangleUv(kKindC, out, c, r, uA, vA, uB, vB);
}
void Land::EmitTriangleUvD(LitVertex* out, int c, int r, float uA, float vA, float uB, float vB) const {
  EmitTriangleUv(kKindD, out, c, r, uA, vA, uB, vB);
}

// Rows run along -z, so with L and R the left and right neighbours and N and S the ones on the
// rows before and after, each pair's cross product points up on a flat terrain.
void Land::ComputeVertexNormal(int c, int r, float* nx, float* ny, float* nz) const {
  const D3DXVECTOR3 p = Point(c, r).position;
  auto offset = [&](int dc, int dr) { return Point(c + dc, r + dr).position - p; };
  D3DXVECTOR3 n(0, 0, 0);
  if (c > 0 && r > 0) n += Vec3Cross(offset(-1, 0), offset(0, -1));
  if (r > 0 && c + 1 < width) n += Vec3Cross(offset(0, -1), offset(1, 0));
  if (c + 1 < width && r + 1 < height) n += Vec3Cross(offset(1, 0), offset(0, 1));
  if (c > 0 && r + 1 < height) n += Vec3Cross(offset(0, 1), offset(-1, 0));
  const float length = Vec3Length(n);
  if (!(length > 0.0f) || !std::isfinite(length)) {
    *nx = 0.0f, *ny = 1.0f, *nz = 0.0f;
    return;
  }
  *nx = n.x / length;
  *ny = n.y / length;
  *nz = n.z / length;
}
