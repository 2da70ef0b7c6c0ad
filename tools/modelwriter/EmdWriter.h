// The EMD model file, record by record, and its writer.
//
// The records mirror the file: a model has materials, bones and meshes; a mesh has skinned
// points and face groups; a face corner names a point of the mesh, one of that point's normals
// and, per UV channel, one of the point's UV pairs. MeshBuilder (MeshBuilder.h) makes these
// records from triangles; tests that need odd or broken files fill them by hand.
//
// Layout (little-endian, packed): "emd\0", u16 version 0x0300, u16 material count, u16 0;
// materials (ambient, diffuse, specular rgb, power, wrapU, wrapV, two NUL-terminated texture
// names); i32 bone count and bones (NUL-terminated name, i32 value); i32 mesh count and meshes
// (name, i32 point count, points, i32 group count, groups). A point: position, i32 influence
// count I and I influences (i32 bone, weight, offset), i32 normal count and normals (the normal
// and exactly I influences of it), i32 UV-set count and sets (i32 pair count, pairs). A group:
// i32 material (-1 none), i32 face count F, F point-index triples, F normal-index triples, i32
// channel count and per channel F UV-index triples.
//
// What the saver relies on (CheckEmd tests all but the look):
// - Front faces are clockwise on screen (left-handed, culling of counter-clockwise faces).
// - A mesh has at most 65,536 distinct (point, normal, uv0, uv1) combinations.
// - Mesh and bone names have at most 63 characters, texture names at most 127.
// - Every position, normal, weight, offset and texture coordinate is a finite number.
// - A texture name whose last character is 'a', 'A', 's' or 'S' (".tga") makes its groups
//   alpha-blended in a second pass; ".jpg" and ".bmp" are opaque. Files live at Texture\<name>.
// - wrapU / wrapV: nonzero wraps, 0 mirrors.
// - The model turns about, and is placed by, the centre of its bind-pose box; the saver scales
//   it by its box height.
// - Skinned points: bone matrices are absolute model-space transforms taken straight from the
//   ESA keys, so an influence's offset is the bind position (or normal) in that bone's frame;
//   positions blend by weight, normals follow the first influence only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ModelMath.h"

namespace modelwriter {

struct Influence {
  int32_t bone = 0;
  float weight = 1;
  Vec3 offset;  // the point (or normal) in the bone's frame
};

struct PointNormal {
  Vec3 normal;
  std::vector<Influence> influences;  // exactly as many as the point has
};

struct Point {
  Vec3 position;
  std::vector<Influence> influences;
  std::vector<PointNormal> normals;
  std::vector<std::vector<Vec2>> uvSets;
};

using Triple = std::array<int32_t, 3>;

struct FaceGroup {
  int32_t material = -1;
  std::vector<Triple> points;   // per face, the corners' point indices
  std::vector<Triple> normals;  // per face, each corner's index into its point's normals
  std::vector<std::vector<Triple>> uvChannels;  // per channel and face, indices into UV set c
};

struct Mesh {
  std::string name;
  std::vector<Point> points;
  std::vector<FaceGroup> groups;
};

struct Material {
  Vec3 ambient{1, 1, 1}, diffuse{1, 1, 1}, specular{0, 0, 0};
  float power = 50;
  int32_t wrapU = 1, wrapV = 1;
  std::string texture0, texture1;
};

struct Bone {
  std::string name;
  int32_t value = 0;
};

struct EmdFile {
  uint16_t version = 0x0300;
  std::vector<Material> materials;
  std::vector<Bone> bones;
  std::vector<Mesh> meshes;
};

// The file's bytes, exactly as the records say (no checks: broken files can be written too).
std::vector<uint8_t> WriteEmd(const EmdFile& file);

// Empty when the file keeps every rule above that can be checked; else the first broken one.
std::string CheckEmd(const EmdFile& file);

// Distinct (point, normal, uv0, uv1) combinations of a mesh: its vertex count in the saver.
size_t CountVertices(const Mesh& mesh);

}  // namespace modelwriter
