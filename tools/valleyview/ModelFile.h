// Just enough of an EMD model for the check renders: its triangles in the bind pose with their
// normals, texture coordinates and texture names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TrackFile.h"

namespace valleyview {

struct ModelCorner {
  scenefiles::Vec3 position, normal;
  float u = 0, v = 0;
};

struct ModelTriangle {
  ModelCorner corners[3];
  int material = -1;
};

struct ModelShape {
  std::vector<std::string> textures;  // texture0 of each material, under "Texture\"
  std::vector<ModelTriangle> triangles;
  scenefiles::Vec3 boxMin, boxMax;
};

// False when the bytes are no EMD file this reader understands.
bool ReadModel(const std::vector<uint8_t>& bytes, ModelShape* shape);

}  // namespace valleyview
