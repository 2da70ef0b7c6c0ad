/*
 * Collects triangles into a mesh whose points, normals and texture coordinates are shared wherever
 * they are exactly equal. Each corner is looked up or added as a point first, then its normal and
 * coordinate are looked up within that point, and the resulting indices go to the face group of
 * the material. Skin weights and bone offsets are fixed when a point is first made, so the bind
 * pose and skin must be set before the triangles that use them.
 */
#include "MeshBuilder.h"

#include <utility>

namespace modelwriter {
namespace {

std::vector<SkinWeight> Normalised(std::vector<SkinWeight> weights) {
  float sum = 0;
  for (const SkinWeight& w : weights) sum += w.weight;
  // Weights without a positive sum become an empty list, which means not skinned, instead of being
  // divided by zero.
  if (sum <= 0) return {};
  for (SkinWeight& w : weights) w.weight /= sum;
  return weights;
}

}  // namespace

MeshBuilder::MeshBuilder(std::string name) { mesh_.name = std::move(name); }

void MeshBuilder::SetBindPose(std::vector<Matrix> bones) {
  bindInverse_.clear();
  for (const Matrix& bone : bones) bindInverse_.push_back(InverseAffine(bone));
}

void MeshBuilder::SetSkin(std::vector<SkinWeight> weights) {
  skin_ = Normalised(std::move(weights));
  // WeightsAt prefers the function whenever one is set, so it has to go for the fixed weights to
  // take effect.
  skinFunction_ = nullptr;
}

void MeshBuilder::SetSkinFunction(std::function<std::vector<SkinWeight>(Vec3 position)> weights) {
  skinFunction_ = std::move(weights);
  skin_.clear();
}

std::vector<SkinWeight> MeshBuilder::WeightsAt(Vec3 position) const {
  return skinFunction_ ? Normalised(skinFunction_(position)) : skin_;
}

std::vector<Influence> MeshBuilder::Influences(const std::vector<SkinWeight>& weights, Vec3 v, bool isNormal) const {
  std::vector<Influence> influences;
  for (const SkinWeight& w : weights) {
    const bool known = w.bone >= 0 && size_t(w.bone) < bindInverse_.size();
    const Matrix inverse = known ? bindInverse_[size_t(w.bone)] : Matrix{};
    influences.push_back({w.bone, w.weight, isNormal ? TransformNormal(v, inverse) : TransformPoint(v, inverse)});
  }
  return influences;
}

int32_t MeshBuilder::PointFor(Vec3 position) {
  const std::vector<SkinWeight> weights = WeightsAt(position);
  std::vector<std::pair<int32_t, float>> skinKey;
  // The key holds normalised weights in their given order: weights 1, 1 and 2, 2 on the same two
  // bones share a point, while the same bones listed in another order make a new one.
  for (const SkinWeight& w : weights) skinKey.push_back({w.bone, w.weight});
  const PointKey key{position.x, position.y, position.z, skinKey};
  const auto found = points_.find(key);
  if (found != points_.end()) return found->second;
  Point point;
  point.position = position;
  point.influences = Influences(weights, position, false);
  point.uvSets.resize(1);
  const int32_t index = int32_t(mesh_.points.size());
  mesh_.points.push_back(std::move(point));
  points_.emplace(key, index);
  return index;
}

int32_t MeshBuilder::NormalFor(Point& point, Vec3 normal) {
  for (size_t i = 0; i < point.normals.size(); ++i)
    if (point.normals[i].normal == normal) return int32_t(i);
  PointNormal entry;
  entry.normal = normal;
  std::vector<SkinWeight> weights;
  // The point's weights are already normalised, so the normal follows the same bones without
  // asking the skin function again.
  for (const Influence& influence : point.influences) weights.push_back({influence.bone, influence.weight});
  entry.influences = Influences(weights, normal, true);
  point.normals.push_back(std::move(entry));
  return int32_t(point.normals.size() - 1);
}

int32_t MeshBuilder::UvFor(Point& point, Vec2 uv) {
  std::vector<Vec2>& set = point.uvSets[0];
  for (size_t i = 0; i < set.size(); ++i)
    if (set[i].u == uv.u && set[i].v == uv.v) return int32_t(i);
  set.push_back(uv);
  return int32_t(set.size() - 1);
}

FaceGroup& MeshBuilder::GroupFor(int32_t material) {
  const auto found = groups_.find(material);
  if (found != groups_.end()) return mesh_.groups[found->second];
  // An index is kept because adding a group can move the others in memory; for the same reason a
  // returned reference holds only until the next new group.
  groups_.emplace(material, mesh_.groups.size());
  mesh_.groups.emplace_back();
  mesh_.groups.back().material = material;
  mesh_.groups.back().uvChannels.resize(1);
  return mesh_.groups.back();
}

void MeshBuilder::AddTriangle(int32_t material, const Corner& a, const Corner& b, const Corner& c) {
  const Vec3 face = Cross(b.position - a.position, c.position - a.position);
  if (Length(face) == 0) return;
  // Clockwise fronts: in the saver's left-handed frame (b - a) x (c - a) points out of the front.
  const bool flip = Dot(face, a.normal + b.normal + c.normal) < 0;
  // Swapping b and c reverses the winding. With a (0,0,0), b (1,0,0), c (0,1,0) the cross product
  // is (0,0,1); normals of (0,0,-1) give a dot product of -3, so the order becomes a, c, b.
  const Corner* corners[3] = {&a, flip ? &c : &b, flip ? &b : &c};
  Triple points{}, normals{}, uvs{};
  for (int i = 0; i < 3; ++i) {
    points[i] = PointFor(corners[i]->position);
    // This reference lasts for one corner only, as the next PointFor may grow the vector.
    Point& point = mesh_.points[size_t(points[i])];
    normals[i] = NormalFor(point, Normalize(corners[i]->normal));
    uvs[i] = UvFor(point, corners[i]->uv);
  }
  FaceGroup& group = GroupFor(material);
  group.points.push_back(points);
  group.normals.push_back(normals);
  group.uvChannels[0].push_back(uvs);
}

void MeshBuilder::AddQuad(int32_t material, const Corner& a, const Corner& b, const Corner& c, const Corner& d) {
  // Each half is turned and tested for area separately, so a quad with two neighbouring corners at
  // one position still yields its other triangle.
  AddTriangle(material, a, b, c);
  AddTriangle(material, a, c, d);
}

}  // namespace modelwriter
