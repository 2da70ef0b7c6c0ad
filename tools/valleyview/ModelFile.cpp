/*
 * Turns the bytes of an EMD file into a flat list of triangles whose corners carry their own
 * copies of position, normal and texture coordinates. One reader walks the bytes strictly
 * forwards, so fields that are not kept must still be read to reach the next one. Each mesh fills
 * a temporary point list, and the face groups after it index into that list. The caller's shape is
 * filled as the walk goes on, so after a false result it may hold part of a model.
 */
#include "ModelFile.h"

#include <algorithm>

#include "ByteIo.h"

namespace valleyview {
namespace {

using scenefiles::ByteReader;
using scenefiles::Vec3;

// Separate statements fix the order of the reads as x, y, z.
Vec3 ReadVec(ByteReader& in) {
  Vec3 v;
  v.x = in.F32();
  v.y = in.F32();
  v.z = in.F32();
  return v;
}

struct Point {
  Vec3 position;
  std::vector<Vec3> normals;
  std::vector<std::vector<std::pair<float, float>>> uvSets;
};

// A count of zero or less skips nothing, and a failed reader ends the loop whatever the count
// says.
void SkipInfluences(ByteReader& in, int32_t count) {
  for (int32_t i = 0; in.Ok() && i < count; ++i) in.I32(), in.F32(), ReadVec(in);
}

}  // namespace

bool ReadModel(const std::vector<uint8_t>& bytes, ModelShape* shape) {
  ByteReader in(bytes);
  *shape = ModelShape();
  // The size test comes first so that the four bytes can be indexed; ten bytes cover the magic and
  // the three 16-bit fields after it.
  if (bytes.size() < 10 || bytes[0] != 'e' || bytes[1] != 'm' || bytes[2] != 'd' || bytes[3] != 0) return false;
  in.I32();  // "emd\0"
  in.U16();  // version
  const uint32_t materials = in.U16();
  in.U16();
  for (uint32_t m = 0; in.Ok() && m < materials; ++m) {
    for (int i = 0; i < 10; ++i) in.F32();
    in.I32(), in.I32();
    shape->textures.push_back(in.CString(127));
    in.CString(127);
  }
  const int32_t bones = in.I32();
  for (int32_t b = 0; in.Ok() && b < bones; ++b) in.CString(63), in.I32();
  const int32_t meshes = in.I32();
  bool first = true;
  for (int32_t mesh = 0; in.Ok() && mesh < meshes; ++mesh) {
    in.CString(63);
    std::vector<Point> points(size_t(std::max(in.I32(), 0)));
    for (Point& p : points) {
      p.position = ReadVec(in);
      // This count is stored once per point and holds for the position and for each of its
      // normals.
      const int32_t influences = in.I32();
      SkipInfluences(in, influences);
      p.normals.resize(size_t(std::max(in.I32(), 0)));
      for (Vec3& n : p.normals) n = ReadVec(in), SkipInfluences(in, influences);
      p.uvSets.resize(size_t(std::max(in.I32(), 0)));
      for (auto& set : p.uvSets) {
        set.resize(size_t(std::max(in.I32(), 0)));
        for (auto& uv : set) uv.first = in.F32(), uv.second = in.F32();
      }
      if (!in.Ok()) return false;
      // The first point of the model seeds both corners, otherwise the box would also stretch to
      // its starting value.
      if (first) shape->boxMin = shape->boxMax = p.position, first = false;
      shape->boxMin = {std::min(shape->boxMin.x, p.position.x), std::min(shape->boxMin.y, p.position.y), std::min(shape->boxMin.z, p.position.z)};
      shape->boxMax = {std::max(shape->boxMax.x, p.position.x), std::max(shape->boxMax.y, p.position.y), std::max(shape->boxMax.z, p.position.z)};
    }
    const int32_t groups = in.I32();
    for (int32_t g = 0; in.Ok() && g < groups; ++g) {
      const int32_t material = in.I32(), faces = in.I32();
      if (faces < 0) return false;
      // The -1 stays when the group has no channels, and such corners keep u and v at 0.
      std::vector<int32_t> pointIndex(size_t(faces) * 3), normalIndex(size_t(faces) * 3), uvIndex(size_t(faces) * 3, -1);
      for (int32_t& i : pointIndex) i = in.I32();
      for (int32_t& i : normalIndex) i = in.I32();
      const int32_t channels = in.I32();
      for (int32_t c = 0; in.Ok() && c < channels; ++c)
        for (size_t k = 0; k < uvIndex.size(); ++k) {
          const int32_t i = in.I32();
          // Later channels are read only to move past them.
          if (c == 0) uvIndex[k] = i;
        }
      if (!in.Ok()) return false;
      for (int32_t f = 0; f < faces; ++f) {
        ModelTriangle t;
        t.material = material;
        for (int k = 0; k < 3; ++k) {
          // Corner 1 of face 2 is entry 2 * 3 + 1 = 7.
          const size_t at = size_t(f) * 3 + size_t(k);
          if (pointIndex[at] < 0 || size_t(pointIndex[at]) >= points.size()) return false;
          const Point& p = points[size_t(pointIndex[at])];
          ModelCorner& c = t.corners[k];
          c.position = p.position;
          // A normal or texture index out of range leaves the corner's default, while a bad point
          // index above rejects the model.
          if (normalIndex[at] >= 0 && size_t(normalIndex[at]) < p.normals.size()) c.normal = p.normals[size_t(normalIndex[at])];
          if (!p.uvSets.empty() && uvIndex[at] >= 0 && size_t(uvIndex[at]) < p.uvSets[0].size())
            c.u = p.uvSets[0][size_t(uvIndex[at])].first, c.v = p.uvSets[0][size_t(uvIndex[at])].second;
        }
        shape->triangles.push_back(t);
      }
    }
  }
  // The loops over materials, bones, meshes and groups just stop when the reader fails, so that
  // failure is reported here.
  return in.Ok();
}

}  // namespace valleyview
