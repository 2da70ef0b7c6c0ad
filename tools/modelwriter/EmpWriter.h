// "Data/Map.emp": the scene's placed models, and its writer.
//
// Layout (little-endian, packed): i32 model count; per model its EMD file name and its ESA
// animation's name ("none" for none), each NUL-terminated, under archive 453's "Models\"; i32
// instance count; per instance 140 bytes: position, size, rotation (16 floats, row by row),
// fogStart, fogEnd, maxDistance, animationTime, reserved, orientationMode, animationSpeed,
// trackOffset, track, startSegment, followedOnly, sphereMapped, modelIndex.
//
// What the saver relies on (CheckEmp tests it):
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

#include <cstdint>
#include <string>
#include <vector>

#include "EvdWriter.h"
#include "ModelMath.h"

namespace modelwriter {

struct EmpModel {
  std::string model;
  std::string animation = "none";
};

struct EmpInstance {
  Vec3 position;
  float size = 1;
  Matrix rotation;
  float fogStart = -1, fogEnd = -1, maxDistance = -1, animationTime = 0;
  int32_t reserved = 0, orientationMode = 0;
  float animationSpeed = 1;
  Vec3 trackOffset;
  int32_t track = -1, startSegment = 0, followedOnly = 0, sphereMapped = 0, modelIndex = 0;
};

struct EmpFile {
  std::vector<EmpModel> models;
  std::vector<EmpInstance> instances;
};

std::vector<uint8_t> WriteEmp(const EmpFile& file);
// Empty when the file keeps the rules above for these tracks; else the first broken one.
std::string CheckEmp(const EmpFile& file, const EvdFile& tracks);

}  // namespace modelwriter
