/*
 * Samples a pose function into one key track per bone, checks such a file against a model's bone
 * count and packs it into bytes. Sampling and checking take their key times from the same helper,
 * so with a positive length and interval a sampled file has the key counts and position times the
 * check asks for. Writing does not run the check.
 */
#include "EsaWriter.h"


#include "WriterBytes.h"

namespace modelwriter {
namespace {

// Key times 0, interval, ... below length, then length itself.
std::vector<int32_t> KeyTimes(int32_t length, int32_t keyInterval) {
  std::vector<int32_t> times;
  if (length <= 0 || keyInterval <= 0) return times;
  // The 64-bit counter cannot overflow when the last step passes the int32 range. The strict
  // comparison leaves the length to the push below, so it appears once: length 100 with interval
  // 40 gives 0, 40, 80, 100, and with interval 50 it gives 0, 50, 100.
  for (int64_t t = 0; t < length; t += keyInterval) times.push_back(int32_t(t));
  times.push_back(length);
  return times;
}

}  // namespace

std::vector<uint8_t> WriteEsa(const EsaFile& file) {
  std::vector<uint8_t> out = {'e', 's', 'a', 0};
  tools::Put16(out, file.version);
  PutInt(out, file.length);
  PutInt(out, file.keyInterval);
  for (const BoneTrack& track : file.tracks) {
    PutInt(out, int64_t(track.positions.size()));
    for (const PositionKey& key : track.positions) {
      PutInt(out, key.time);
      PutVec3(out, key.position);
    }
    PutInt(out, int64_t(track.rotations.size()));
    for (const RotationKey& key : track.rotations) {
      PutInt(out, key.time);
      PutFloat(out, key.rotation.x);
      PutFloat(out, key.rotation.y);
      PutFloat(out, key.rotation.z);
      PutFloat(out, key.rotation.w);
    }
  }
  return out;
}

std::string CheckEsa(const EsaFile& file, size_t boneCount) {
  if (file.length <= 0 || file.keyInterval <= 0) return "length and key interval must be above 0";
  if (file.tracks.size() != boneCount) return "not one track per bone";
  const std::vector<int32_t> times = KeyTimes(file.length, file.keyInterval);
  for (const BoneTrack& track : file.tracks) {
    if (track.positions.size() != times.size() || track.rotations.size() != times.size())
      return "a track has not one key per key time";
    for (size_t k = 0; k < times.size(); ++k)
      if (track.positions[k].time != times[k]) return "a position key is not at its key time";
  }
  return "";
}

EsaFile SampleAnimation(int32_t length, int32_t keyInterval, size_t boneCount,
                        const std::function<Matrix(int32_t time, size_t bone)>& pose) {
  EsaFile file;
  file.length = length;
  file.keyInterval = keyInterval;
  file.tracks.resize(boneCount);
  for (size_t bone = 0; bone < boneCount; ++bone) {
    BoneTrack& track = file.tracks[bone];
    for (int32_t time : KeyTimes(length, keyInterval)) {
      const Matrix m = pose(time, bone);
      Quat q = QuatFromRotation(m);
      // Neighbouring keys on the same hemisphere, so every key pair blends the short way.
      if (!track.rotations.empty()) {
        const Quat& last = track.rotations.back().rotation;
        // q and -q are the same rotation, but QuatFromRotation returns w >= 0, so its sign jumps
        // when a turn passes 180 degrees. About y, 170 degrees gives y 0.996, w 0.087 and 190
        // degrees gives y -0.996, w 0.087; their dot product is about -0.98, so the second is
        // negated.
        if (q.x * last.x + q.y * last.y + q.z * last.z + q.w * last.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
      }
      track.positions.push_back({time, TranslationOf(m)});
      track.rotations.push_back({time, q});
    }
  }
  return file;
}

}  // namespace modelwriter
