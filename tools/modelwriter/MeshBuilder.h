// Builds an EMD mesh from triangles, the way a modelling tool would export it.
//
// Each corner gives a position, a normal and a texture coordinate. Corners at the same position
// (with the same skin) share one point; a point keeps each distinct normal and UV once, and the
// saver makes one vertex per distinct (point, normal, uv) it sees. A face is turned, if needed,
// so that its front (clockwise on screen, which the saver draws) faces the way its normals
// point: give outward normals and the corners in any order. Faces of no area are left out.
//
// Skinning: SetBindPose gives every bone's model-space matrix in the pose the corners are
// authored in; SetSkin (or SetSkinFunction) the bone weights of the corners added afterwards.
// The builder stores each influence's offset in the bone's frame, as the saver expects.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "EmdWriter.h"

namespace modelwriter {

struct Corner {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct SkinWeight {
  int32_t bone = 0;
  float weight = 1;
};

class MeshBuilder {
 public:
  explicit MeshBuilder(std::string name);

  // Model-space matrices of the bones (rotation and translation) in the authored pose.
  void SetBindPose(std::vector<Matrix> bones);
  // Weights of the corners added from now on (normalised to a sum of 1; empty: not skinned).
  void SetSkin(std::vector<SkinWeight> weights);
  // Weights by corner position instead, for smooth blends across a joint.
  void SetSkinFunction(std::function<std::vector<SkinWeight>(Vec3 position)> weights);

  void AddTriangle(int32_t material, const Corner& a, const Corner& b, const Corner& c);
  // a, b, c, d around the quad's edge (either direction); split along a-c.
  void AddQuad(int32_t material, const Corner& a, const Corner& b, const Corner& c, const Corner& d);

  const Mesh& mesh() const { return mesh_; }
  size_t VertexCount() const { return CountVertices(mesh_); }

 private:
  using PointKey = std::tuple<float, float, float, std::vector<std::pair<int32_t, float>>>;

  std::vector<SkinWeight> WeightsAt(Vec3 position) const;
  int32_t PointFor(Vec3 position);
  int32_t NormalFor(Point& point, Vec3 normal);
  static int32_t UvFor(Point& point, Vec2 uv);
  FaceGroup& GroupFor(int32_t material);
  std::vector<Influence> Influences(const std::vector<SkinWeight>& weights, Vec3 v, bool isNormal) const;

  Mesh mesh_;
  std::vector<Matrix> bindInverse_;
  std::vector<SkinWeight> skin_;
  std::function<std::vector<SkinWeight>(Vec3)> skinFunction_;
  std::map<PointKey, int32_t> points_;
  std::map<int32_t, size_t> groups_;  // material -> index in mesh_.groups
};

}  // namespace modelwriter
