// The ESA key-frame animation of an EMD model, and its writer.
//
// Layout (little-endian, packed): "esa\0", u16 version 0x0300, i32 length, i32 key interval,
// then one track per bone of the model, in the model's bone order (the file has no bone count):
// i32 n, n position keys (i32 time, x, y, z), i32 m, m rotation keys (i32 time, x, y, z, w).
//
// What the saver relies on (CheckEsa tests it against the model's bone count):
// - length > 0 and key interval > 0, times in milliseconds (the map runs the clock in ms);
// - keys at 0, interval, 2 x interval, ... and the last one at the length; key k of the
//   rotation track belongs to key k of the position track (the rotation times are not read);
// - a key's matrix is the quaternion's rotation with the position as its translation row: the
//   bone's absolute model-space transform, no hierarchy applied by the saver.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ModelMath.h"

namespace modelwriter {

struct PositionKey {
  int32_t time = 0;
  Vec3 position;
};

struct RotationKey {
  int32_t time = 0;
  Quat rotation;
};

struct BoneTrack {
  std::vector<PositionKey> positions;
  std::vector<RotationKey> rotations;
};

struct EsaFile {
  uint16_t version = 0x0300;
  int32_t length = 0;
  int32_t keyInterval = 0;
  std::vector<BoneTrack> tracks;  // one per bone
};

std::vector<uint8_t> WriteEsa(const EsaFile& file);

// Empty when the file suits a model of boneCount bones; else the first broken rule.
std::string CheckEsa(const EsaFile& file, size_t boneCount);

// Keys at 0, interval, ... and at length for every bone: pose(time, bone) gives the bone's
// model-space matrix (rotation and translation only) at that time in milliseconds.
EsaFile SampleAnimation(int32_t length, int32_t keyInterval, size_t boneCount,
                        const std::function<Matrix(int32_t time, size_t bone)>& pose);

}  // namespace modelwriter
