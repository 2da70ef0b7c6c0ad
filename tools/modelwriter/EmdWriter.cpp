/*
 * Turns a model's records into file bytes and, separately, checks the rules that those records
 * must keep. WriteEmd walks materials, bones and meshes in file order, and the Put functions
 * append to one shared vector, so the order of their calls is the file layout. CheckEmd walks the
 * same tree and passes up the first broken rule as text, where an empty string means none was
 * found. Neither calls the other, so a caller that wants a valid file must run CheckEmd itself
 * before writing.
 */
#include "EmdWriter.h"

#include <cmath>
#include <set>
#include <tuple>

#include "WriterBytes.h"

namespace modelwriter {
namespace {

constexpr size_t kMaxBoneNameLength = 63;
constexpr size_t kMaxTextureNameLength = 127;
constexpr size_t kMaxMeshVertices = 65536;

// No length is written: the NUL alone ends the string, so an empty one takes one byte.
void PutString(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

// Writes no count. PutPoint writes it once for the point, and the lists of the point's normals
// must have that same length.
void PutInfluences(std::vector<uint8_t>& out, const std::vector<Influence>& influences) {
  for (const Influence& influence : influences) {
    PutInt(out, influence.bone);
    PutFloat(out, influence.weight);
    PutVec3(out, influence.offset);
  }
}

void PutMaterial(std::vector<uint8_t>& out, const Material& material) {
  PutVec3(out, material.ambient);
  PutVec3(out, material.diffuse);
  PutVec3(out, material.specular);
  PutFloat(out, material.power);
  PutInt(out, material.wrapU);
  PutInt(out, material.wrapV);
  PutString(out, material.texture0);
  PutString(out, material.texture1);
}

// The order of the fields is fixed and nothing is padded. A point with one influence, one normal
// and one UV set of one pair takes 12 + 4 + 20 + 4 + (12 + 20) + 4 + 4 + 8 = 88 bytes.
void PutPoint(std::vector<uint8_t>& out, const Point& point) {
  PutVec3(out, point.position);
  PutInt(out, int64_t(point.influences.size()));
  PutInfluences(out, point.influences);
  PutInt(out, int64_t(point.normals.size()));
  for (const PointNormal& normal : point.normals) {
    PutVec3(out, normal.normal);
    PutInfluences(out, normal.influences);
  }
  PutInt(out, int64_t(point.uvSets.size()));
  for (const std::vector<Vec2>& set : point.uvSets) {
    PutInt(out, int64_t(set.size()));
    for (const Vec2& uv : set) {
      PutFloat(out, uv.u);
      PutFloat(out, uv.v);
    }
  }
}

void PutTriples(std::vector<uint8_t>& out, const std::vector<Triple>& triples) {
  for (const Triple& triple : triples)
    for (int32_t index : triple) PutInt(out, index);
}

// The face count is taken from points and written once for all the triple lists. A normal list or
// UV channel of another length would shift everything after it, which is why CheckGroup compares
// the lengths.
void PutGroup(std::vector<uint8_t>& out, const FaceGroup& group) {
  PutInt(out, group.material);
  PutInt(out, int64_t(group.points.size()));
  PutTriples(out, group.points);
  PutTriples(out, group.normals);
  PutInt(out, int64_t(group.uvChannels.size()));
  for (const std::vector<Triple>& channel : group.uvChannels) PutTriples(out, channel);
}

void PutMesh(std::vector<uint8_t>& out, const Mesh& mesh) {
  PutString(out, mesh.name);
  PutInt(out, int64_t(mesh.points.size()));
  for (const Point& point : mesh.points) PutPoint(out, point);
  PutInt(out, int64_t(mesh.groups.size()));
  for (const FaceGroup& group : mesh.groups) PutGroup(out, group);
}

bool InRange(int32_t index, size_t size) { return index >= 0 && size_t(index) < size; }

// The corner's UV index in channel c, or -1 when the point has no such set.
int32_t CornerUv(const FaceGroup& group, const Point& point, size_t channel, size_t face, int corner) {
  // -1 is never a valid index, so a corner without UVs stays distinct from one that uses pair 0.
  // The size tests also let CountVertices run on a mesh that CheckGroup has not passed.
  if (point.uvSets.size() <= channel || group.uvChannels.size() <= channel) return -1;
  if (group.uvChannels[channel].size() <= face) return -1;
  return group.uvChannels[channel][face][corner];
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Weights need only be finite: neither their range nor their sum is tested.
std::string CheckInfluences(const std::vector<Influence>& influences, size_t boneCount) {
  for (const Influence& influence : influences) {
    if (!InRange(influence.bone, boneCount)) return "an influence names a bone that does not exist";
    if (!std::isfinite(influence.weight) || !Finite(influence.offset)) return "an influence is not a finite number";
  }
  return "";
}

// A NaN or infinite coordinate would put the vertex anywhere on screen, and the saver's box,
// by which it scales the model, would no longer hold the model.
std::string CheckPointNumbers(const Point& point) {
  if (!Finite(point.position)) return "a point's position is not a finite number";
  for (const PointNormal& normal : point.normals)
    if (!Finite(normal.normal)) return "a normal is not a finite number";
  for (const std::vector<Vec2>& set : point.uvSets)
    for (const Vec2& uv : set)
      if (!std::isfinite(uv.u) || !std::isfinite(uv.v)) return "a texture coordinate is not a finite number";
  return "";
}

std::string CheckPoint(const Point& point, size_t boneCount) {
  std::string error = CheckPointNumbers(point);
  if (!error.empty()) return error;
  error = CheckInfluences(point.influences, boneCount);
  if (!error.empty()) return error;
  for (const PointNormal& normal : point.normals) {
    // The file holds no influence count for a normal. With two influences on the point and one on
    // the normal, a reader would take the next 20 bytes for the second one and lose its place.
    if (normal.influences.size() != point.influences.size())
      return "a normal has not as many influences as its point";
    error = CheckInfluences(normal.influences, boneCount);
    if (!error.empty()) return error;
  }
  return "";
}

std::string CheckGroup(const FaceGroup& group, const Mesh& mesh, size_t materialCount) {
  // -1 stands for no material and is the only negative value allowed.
  if (group.material != -1 && !InRange(group.material, materialCount)) return "a group names no material";
  const size_t faces = group.points.size();
  if (group.normals.size() != faces) return "a group has not one normal triple per face";
  for (const std::vector<Triple>& channel : group.uvChannels)
    if (channel.size() != faces) return "a UV channel has not one triple per face";
  for (size_t face = 0; face < faces; ++face)
    for (int corner = 0; corner < 3; ++corner) {
      const int32_t p = group.points[face][corner];
      // This test must come before the point is fetched. The normal and UV indices count within
      // that point's own lists, so they can be checked only once the point is known.
      if (!InRange(p, mesh.points.size())) return "a face names a point that does not exist";
      const Point& point = mesh.points[size_t(p)];
      if (!InRange(group.normals[face][corner], point.normals.size())) return "a face names a missing normal";
      // Channels beyond the point's own UV sets are not checked, because CornerUv gives -1 for
      // them whatever index the group holds. With two channels and a point that has one set, only
      // channel 0 is tested.
      for (size_t c = 0; c < group.uvChannels.size() && c < point.uvSets.size(); ++c)
        if (!InRange(group.uvChannels[c][face][corner], point.uvSets[c].size())) return "a face names a missing UV";
    }
  return "";
}

std::string CheckMesh(const Mesh& mesh, size_t materialCount, size_t boneCount) {
  if (mesh.name.size() > kMaxBoneNameLength) return "mesh name '" + mesh.name + "' is too long";
  for (const Point& point : mesh.points) {
    const std::string error = CheckPoint(point, boneCount);
    if (!error.empty()) return "mesh '" + mesh.name + "': " + error;
  }
  for (const FaceGroup& group : mesh.groups) {
    const std::string error = CheckGroup(group, mesh, materialCount);
    if (!error.empty()) return "mesh '" + mesh.name + "': " + error;
  }
  // Exactly 65,536 vertices still pass. The count runs after the group checks, so each corner's
  // indices are known to be valid by then.
  if (CountVertices(mesh) > kMaxMeshVertices) return "mesh '" + mesh.name + "' has more than 65,536 vertices";
  return "";
}

}  // namespace

std::vector<uint8_t> WriteEmd(const EmdFile& file) {
  std::vector<uint8_t> out = {'e', 'm', 'd', 0};
  tools::Put16(out, file.version);
  // This count has only 16 bits, unlike the 32-bit counts of bones and meshes below, hence the
  // limit of 65,535 in CheckEmd.
  tools::Put16(out, uint32_t(file.materials.size()));
  tools::Put16(out, 0);
  for (const Material& material : file.materials) PutMaterial(out, material);
  PutInt(out, int64_t(file.bones.size()));
  for (const Bone& bone : file.bones) {
    PutString(out, bone.name);
    PutInt(out, bone.value);
  }
  PutInt(out, int64_t(file.meshes.size()));
  for (const Mesh& mesh : file.meshes) PutMesh(out, mesh);
  return out;
}

// Collects the corners in a set, so repeated ones count once and points that no face uses do not
// count. Two triangles sharing an edge give 4 vertices when normals and UVs agree at the shared
// corners, but 6 when both shared corners have different normals.
size_t CountVertices(const Mesh& mesh) {
  // One vertex per distinct corner; only channels 0 and 1 tell vertices apart.
  std::set<std::tuple<int32_t, int32_t, int32_t, int32_t>> combos;
  for (const FaceGroup& group : mesh.groups)
    for (size_t face = 0; face < group.points.size() && face < group.normals.size(); ++face)
      for (int corner = 0; corner < 3; ++corner) {
        const int32_t p = group.points[face][corner];
        // Corners with a bad point index are skipped, as their point cannot be read. CheckGroup is
        // what reports them.
        if (!InRange(p, mesh.points.size())) continue;
        const Point& point = mesh.points[size_t(p)];
        combos.insert({p, group.normals[face][corner], CornerUv(group, point, 0, face, corner),
                       CornerUv(group, point, 1, face, corner)});
      }
  return combos.size();
}

std::string CheckEmd(const EmdFile& file) {
  if (file.materials.size() > 0xFFFF) return "more than 65,535 materials";
  for (const Material& material : file.materials)
    if (material.texture0.size() > kMaxTextureNameLength || material.texture1.size() > kMaxTextureNameLength)
      return "texture name '" + material.texture0 + "' is too long";
  for (const Bone& bone : file.bones)
    if (bone.name.size() > kMaxBoneNameLength) return "bone name '" + bone.name + "' is too long";
  for (const Mesh& mesh : file.meshes) {
    // Meshes refer to the file-wide materials and bones by index, so the two list sizes are handed
    // down as the bounds.
    const std::string error = CheckMesh(mesh, file.materials.size(), file.bones.size());
    if (!error.empty()) return error;
  }
  return "";
}

}  // namespace modelwriter
