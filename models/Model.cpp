// Model: construction, placement (scale, rotation, position, world matrix) and bounds.
#include "Model.h"

#include <cmath>

#include "MathUtils.h"

namespace {

D3DXMATRIX Identity() { return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }

// The three angle rotations, each the transpose of the D3DX rotation by the same angle.
D3DXMATRIX AngleRotationX(float degrees) {
  // With row vectors, 90 degrees takes (0, 1, 0) to (0, 0, -1), the opposite sense to RotateX.
  const float r = degrees * kDegreesToRadians;
  const float c = std::cos(r), s = std::sin(r);
  return D3DXMATRIX(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
}

D3DXMATRIX AngleRotationY(float degrees) {
  const float r = degrees * kDegreesToRadians;
  const float c = std::cos(r), s = std::sin(r);
  return D3DXMATRIX(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
}

D3DXMATRIX AngleRotationZ(float degrees) {
  const float r = degrees * kDegreesToRadians;
  const float c = std::cos(r), s = std::sin(r);
  return D3DXMATRIX(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

// Vectors are rows, so a acts first and c last.
D3DXMATRIX Product(const D3DXMATRIX& a, const D3DXMATRIX& b, const D3DXMATRIX& c) {
  D3DXMATRIX out;
  MatrixMultiply(&out, &a, &b);
  MatrixMultiply(&out, &out, &c);
  return out;
}

D3DXVECTOR3 Min3(D3DXVECTOR3 a, D3DXVECTOR3 b) {
  return D3DXVECTOR3(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}

D3DXVECTOR3 Max3(D3DXVECTOR3 a, D3DXVECTOR3 b) {
  return D3DXVECTOR3(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

}  // namespace

Model::Model() : rotation(Identity()), scaleMatrix(Identity()), world(Identity()) {}

void Model::SetPosition(float x, float y, float z) {
  position = D3DXVECTOR3(x, y, z);
  UpdateWorldMatrix();
}

void Model::Move(float dx, float dy, float dz) {
  position = D3DXVECTOR3(position.x + dx, position.y + dy, position.z + dz);
  UpdateWorldMatrix();
}

void Model::SetScale(float sx, float sy, float sz) {
  scale = D3DXVECTOR3(sx, sy, sz);
  UpdateScaleMatrix();
  UpdateWorldMatrix();
}

// Divides by the unscaled box, so repeated calls do not build up: an extent of 4 and a size of 10
// give 2.5 whatever the scale was before. The boxes must have been computed first.
float Model::ScaleToSize(float size, float extent) {
  // A flat box, or a model never loaded, has nothing to divide by: it keeps its size.
  const float s = extent != 0.0f ? size / extent : 1.0f;
  SetScale(s, s, s);
  return s;
}

float Model::ScaleToSizeX(float size) { return ScaleToSize(size, boxMax.x - boxMin.x); }
float Model::ScaleToSizeY(float size) { return ScaleToSize(size, boxMax.y - boxMin.y); }
float Model::ScaleToSizeZ(float size) { return ScaleToSize(size, boxMax.z - boxMin.z); }

void Model::SetRotationAngles(float ax, float ay, float az) {
  angles = D3DXVECTOR3(ax, ay, az);
  BuildRotationFromAngles();
  UpdateWorldMatrix();
}

// Order 0 turns about x, then y, then z. This changes only the rotation; a direct caller must
// follow it with UpdateWorldMatrix, as SetRotationAngles does.
HRESULT Model::BuildRotationFromAngles() {
  const D3DXMATRIX rx = AngleRotationX(angles.x), ry = AngleRotationY(angles.y), rz = AngleRotationZ(angles.z);
  switch (rotationOrder) {
    case 0: rotation = Product(rx, ry, rz); break;
    case 1: rotation = Product(rx, rz, ry); break;
    case 2: rotation = Product(ry, rx, rz); break;
    case 3: rotation = Product(ry, rz, rx); break;
    case 4: rotation = Product(rz, rx, ry); break;
    case 5: rotation = Product(rz, ry, rx); break;
    default: break;  // another order leaves the rotation as it was
  }
  return 0;
}

void Model::SetRotationMatrix(D3DXMATRIX matrix) {
  rotation = matrix;
  // Translation comes from position alone; any left in this row would be added to it in the world
  // matrix.
  rotation._41 = rotation._42 = rotation._43 = 0.0f;
  UpdateWorldMatrix();
}

// The single-axis turns use the D3DX matrices and apply after the current rotation.
void Model::RotateX(float degrees) {
  D3DXMATRIX r;
  D3DXMatrixRotationX(&r, degrees * kDegreesToRadians);
  // The turn goes into the matrix only and angles keeps its values, so a later SetRotationAngles
  // discards it. The same holds for the other two axes.
  MatrixMultiply(&rotation, &rotation, &r);
  UpdateWorldMatrix();
}

void Model::RotateY(float degrees) {
  D3DXMATRIX r;
  D3DXMatrixRotationY(&r, degrees * kDegreesToRadians);
  MatrixMultiply(&rotation, &rotation, &r);
  UpdateWorldMatrix();
}

void Model::RotateZ(float degrees) {
  D3DXMATRIX r;
  D3DXMatrixRotationZ(&r, degrees * kDegreesToRadians);
  MatrixMultiply(&rotation, &rotation, &r);
  UpdateWorldMatrix();
}

// The bottom row moves the scaled box centre to the origin, so that rotation turns the model about
// its centre. With a box from 2 to 6 in x and a scale of 3, m.x is 4 and the offset -12: the edges
// land at -6 and 6, matching the half extents. It reads the model box, so it must run again
// whenever that box changes, and before UpdateWorldMatrix.
void Model::UpdateScaleMatrix() {
  const D3DXVECTOR3 h((boxMax.x - boxMin.x) / 2.0f, (boxMax.y - boxMin.y) / 2.0f, (boxMax.z - boxMin.z) / 2.0f);
  const D3DXVECTOR3 m(boxMin.x + h.x, boxMin.y + h.y, boxMin.z + h.z);
  scaleMatrix = D3DXMATRIX(scale.x, 0, 0, 0, 0, scale.y, 0, 0, 0, 0, scale.z, 0, -m.x * scale.x, -m.y * scale.y,
                           -m.z * scale.z, 1);
  halfExtents = D3DXVECTOR3(h.x * scale.x, h.y * scale.y, h.z * scale.z);
  negHalfExtents = D3DXVECTOR3(-halfExtents.x, -halfExtents.y, -halfExtents.z);
  const float unscaled = Vec3Length(h);
  // No box (a model never loaded): the ratio stays 1 rather than 0 / 0.
  sizeRatio = unscaled != 0.0f ? Vec3Length(halfExtents) / unscaled : 1.0f;
}

void Model::UpdateWorldMatrix() {
  // The scale matrix already carries the centring offset, so it must come first. Adding position
  // to the bottom row afterwards equals multiplying by a translation last, and puts the box centre
  // exactly at position.
  MatrixMultiply(&world, &scaleMatrix, &rotation);
  world._41 += position.x;
  world._42 += position.y;
  world._43 += position.z;
}

// Leaves the scale and world matrices alone: they still use the old box until UpdateScaleMatrix
// and then UpdateWorldMatrix are called.
HRESULT Model::ComputeBoundingBoxes() {
  if (meshCount == 0) return E_FAIL;
  bool first = true;
  for (ModelMesh& mesh : meshes) {
    // A mesh without points keeps its own box and must not pull the model's box towards the
    // origin. If no mesh has points, the model's box stays as it was and the result is still 0.
    if (mesh.points.empty()) continue;
    // Starting from a real point, not from zero, keeps the box tight for a mesh that lies wholly
    // to one side of the origin.
    mesh.boxMax = mesh.boxMin = mesh.points[0].position;
    for (const SkinPoint& point : mesh.points) {
      mesh.boxMax = Max3(mesh.boxMax, point.position);
      mesh.boxMin = Min3(mesh.boxMin, point.position);
    }
    const D3DXVECTOR3 half((mesh.boxMax.x - mesh.boxMin.x) / 2.0f, (mesh.boxMax.y - mesh.boxMin.y) / 2.0f,
                           (mesh.boxMax.z - mesh.boxMin.z) / 2.0f);
    mesh.centre = D3DXVECTOR3(mesh.boxMin.x + half.x, mesh.boxMin.y + half.y, mesh.boxMin.z + half.z);
    // Half the box diagonal, so the sphere about the centre encloses the whole box: half sizes 1,
    // 2 and 2 give a radius of 3.
    mesh.radius = Vec3Length(D3DXVECTOR3(mesh.boxMax.x - mesh.centre.x, mesh.boxMax.y - mesh.centre.y,
                                         mesh.boxMax.z - mesh.centre.z));
    // The first mesh with points replaces the model's box, so that bounds from an earlier call
    // cannot widen the new ones.
    if (first) {
      boxMax = mesh.boxMax;
      boxMin = mesh.boxMin;
      first = false;
    }
    boxMax = Max3(boxMax, mesh.boxMax);
    boxMin = Min3(boxMin, mesh.boxMin);
  }
  return 0;
}

void Model::ComputeMeshWorldCorners(float* corners) {
  if (corners == nullptr) return;
  // Runs to meshCount, which must not exceed the size of meshes; corners needs room for 24 floats
  // for each mesh counted.
  for (int i = 0; i < meshCount; ++i) {
    const ModelMesh& mesh = meshes[static_cast<size_t>(i)];
    const BoxBounds b = TransformBoxBounds(
        {mesh.boxMin.x, mesh.boxMax.x, mesh.boxMin.y, mesh.boxMax.y, mesh.boxMin.z, mesh.boxMax.z}, world);
    float* out = corners + 24 * i;
    for (int c = 0; c < 8; ++c) {
      // Each bit of c picks the low bound on one axis and a clear bit the high one: corner 0 is
      // (x1, y1, z1) and corner 5 is (x0, y1, z0). Code that reads the corners by index depends on
      // this order.
      out[3 * c + 0] = (c & 1) ? b.x0 : b.x1;
      out[3 * c + 1] = (c & 2) ? b.y0 : b.y1;
      out[3 * c + 2] = (c & 4) ? b.z0 : b.z1;
    }
  }
}

void Model::ClearMaterials() {
  materials.clear();
  // The count is stored apart from the list, so the two must be cleared together.
  materialCount = 0;
}

void Model::Reset() {
  texturing = boxCulling = frustumCulling = 1;
  // Only the pointer is dropped; the corners belong to the caller.
  cornerArray = nullptr;
  position = angles = D3DXVECTOR3(0, 0, 0);
  meshes.clear();
  materials.clear();
  meshCount = 0;
  materialCount = 0;
}
