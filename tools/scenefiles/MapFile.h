// "Data/Map.emp": the scene map, the model files and their placed instances.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "TrackFile.h"

namespace scenefiles {

struct MapModel {
  std::string mesh;       // file under "Models\"
  std::string animation;  // ESA file under "Models\", or a name no entry has ("none")
};

struct MapInstance {
  Vec3 position;  // where the box centre stands; a rider is drawn at its track point - trackOffset
  float size = 0;  // the model's height after scaling
  std::array<float, 16> rotation = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row by row
  float fogStart = -1, fogEnd = -1;  // -1: no fog override
  float maxDistance = -1;            // -1: no distance cut
  float animationTime = 0;           // start phase, ms
  int32_t reserved = 0;
  int32_t orientationMode = 0;  // 1: a rider keeps its base height
  float animationSpeed = 1;
  Vec3 trackOffset;
  int32_t track = -1;
  int32_t startSegment = 0;
  int32_t followedOnly = 0;  // a camera subject, drawn only during its shot
  int32_t sphereMapped = 0;
  int32_t modelIndex = 0;
};

struct SceneMapData {
  static constexpr int kMaxModels = 50;
  static constexpr int kMaxInstances = 200;
  static constexpr size_t kMaxNameLength = 99;

  std::vector<MapModel> models;
  std::vector<MapInstance> instances;
};

std::vector<uint8_t> WriteMap(const SceneMapData& map);
// At most 50 models with names of at most 99 characters and 200 instances of 140 bytes, every
// model index in range, nothing after the records. Track indices are checked against the tracks
// by the caller.
bool ReadMap(const std::vector<uint8_t>& bytes, SceneMapData* map, std::string* error);

}  // namespace scenefiles
