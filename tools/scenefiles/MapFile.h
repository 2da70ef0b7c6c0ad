// "Data/Map.emp": the scene map, the model files and their placed instances.
//
// Layout (little-endian, packed): i32 model count; per model its EMD file name and its ESA
// animation's name ("none" for none), each NUL-terminated, under archive 453's "Models\"; i32
// instance count; per instance 140 bytes: position, size, rotation (16 floats, row by row),
// fogStart, fogEnd, maxDistance, animationTime, reserved, orientationMode, animationSpeed,
// trackOffset, track, startSegment, followedOnly, sphereMapped, modelIndex.
//
// What the saver relies on (CheckMap tests it):
// - at most 50 models with names of at most 99 characters, at most 200 instances;
// - modelIndex names a model; track is -1 or a track that exists, startSegment one of its
//   segments;
// - size is the model's height in the scene (the model is scaled by its box height and stands
//   with its box centre at position); the rotation's upper 3 x 3 turns it;
// - fogStart -1: no fog range of its own; maxDistance -1: no distance limit; animationTime is
//   the clock's start in ms, animationSpeed its rate (1 normal);
// - a rider is drawn at the track's point less trackOffset (trackOffset = start knot - position
//   keeps a flock in shape); orientationMode 1 keeps its base height;
// - followedOnly instances are camera subjects, shown only during their shot; sphereMapped
//   ones reflect "Texture\spheremap2.bmp".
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
// Empty when the map keeps the rules above for these tracks; else the first broken one.
std::string CheckMap(const SceneMapData& map, const std::vector<Track>& tracks);

}  // namespace scenefiles
