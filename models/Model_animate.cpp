// Model: the ESA reader, the bone poses by key interpolation and the CPU skinning.
//
// Everything is single precision in the order written here: poses are compared bit for bit.
#include <cmath>
#include <cstdio>
#include <utility>

#include "BufferManager.h"
#include "DataReader.h"
#include "Model.h"

namespace {

constexpr uint16_t kVersion = 0x0300;
constexpr size_t kPositionKeyBytes = 16;
constexpr size_t kRotationKeyBytes = 20;

struct ParsedTrack {
  std::vector<PositionKey> positions;
  std::vector<RotationKey> rotations;
};

bool ReadTrack(ByteReader& in, ParsedTrack* track) {
  int32_t count = 0;
  if (!in.ReadI32(&count) || !in.Fits(count, kPositionKeyBytes)) return false;
  track->positions.resize(static_cast<size_t>(count));
  for (PositionKey& key : track->positions)
    if (!in.ReadI32(&key.time) || !in.ReadFloat(&key.x) || !in.ReadFloat(&key.y) || !in.ReadFloat(&key.z))
      return false;
  if (!in.ReadI32(&count) || !in.Fits(count, kRotationKeyBytes)) return false;
  track->rotations.resize(static_cast<size_t>(count));
  for (RotationKey& key : track->rotations) {
    D3DXQUATERNION& q = key.rotation;
    if (!in.ReadI32(&key.time) || !in.ReadFloat(&q.x) || !in.ReadFloat(&q.y) || !in.ReadFloat(&q.z) ||
        !in.ReadFloat(&q.w))
      return false;
  }
  return true;
}

// The share t of the way from key k to key k + 1, from those keys' times; two keys at the same
// time give 0.
template <typename Key>
float KeyFraction(const std::vector<Key>& keys, size_t k, float time) {
  const int64_t span = int64_t(keys[k + 1].time) - int64_t(keys[k].time);
  if (span == 0) return 0.0f;
  return (time - static_cast<float>(keys[k].time)) / static_cast<float>(span);
}

// The bone's translation at key k and fraction t; past its last key a track holds that key,
// and an empty track gives none.
D3DXVECTOR3 TranslationAt(const std::vector<PositionKey>& keys, size_t k, float t) {
  if (k + 1 < keys.size()) {
    const PositionKey& a = keys[k];
    const PositionKey& b = keys[k + 1];
    return D3DXVECTOR3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
  }
  if (keys.empty()) return D3DXVECTOR3(0, 0, 0);
  return D3DXVECTOR3(keys.back().x, keys.back().y, keys.back().z);
}

D3DXQUATERNION RotationAt(const std::vector<RotationKey>& keys, size_t k, float t) {
  D3DXQUATERNION q(0, 0, 0, 1);
  if (k + 1 < keys.size())
    D3DXQuaternionSlerp(&q, &keys[k].rotation, &keys[k + 1].rotation, t);
  else if (!keys.empty())
    q = keys.back().rotation;
  return q;
}

bool IsZero(const D3DXVECTOR3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

HRESULT Model::LoadAnimation(const char* fileName, uint8_t* data, uint32_t size) {
  LoaderInput input(fileName, data, size);
  if (!input.ok()) {
    std::fputs("Couldn't open the model file.\n", stderr);
    return E_FAIL;
  }
  ByteReader in = input.Reader();
  int32_t fileLength = 0, fileInterval = 0;
  // A length or interval of 0 or less would wrap the clock forever or divide by zero.
  if (!in.ReadTagAndVersion("esa", kVersion) || !in.ReadI32(&fileLength) || !in.ReadI32(&fileInterval) ||
      fileLength <= 0 || fileInterval <= 0)
    return E_FAIL;
  std::vector<ParsedTrack> tracks(bones.size());
  for (ParsedTrack& track : tracks)
    if (!ReadTrack(in, &track)) return E_FAIL;

  animLength = fileLength;
  keyInterval = fileInterval;
  for (size_t i = 0; i < bones.size(); ++i) {
    ModelBone& bone = bones[i];
    bone.positionKeys = std::move(tracks[i].positions);
    bone.rotationKeys = std::move(tracks[i].rotations);
    bone.positionKeyCount = static_cast<int32_t>(bone.positionKeys.size());
    bone.rotationKeyCount = static_cast<int32_t>(bone.rotationKeys.size());
  }
  animationLoaded = 1;
  animTime = 0;
  return 0;
}

float Model::WrapClock(float time, int32_t length) {
  if (!std::isfinite(time)) return 0.0f;
  const float span = static_cast<float>(length);
  // fmod takes off every whole length at once, so a huge clock cannot loop; a clock on a
  // multiple of the length comes to rest on the length, as subtracting it one by one would.
  if (time > span) {
    const float rest = std::fmod(time, span);
    return rest == 0.0f ? span : rest;
  }
  if (time < 0.0f) {
    const float rest = std::fmod(time, span) + span;
    return rest >= span ? 0.0f : rest;
  }
  return time;
}

void Model::Animate(float dt) {
  if (animationLoaded == 0 || boneCount == 0) return;
  animTime = WrapClock(animTime + dt, animLength);
  PoseBones();
  for (ModelMesh& mesh : meshes) SkinMesh(mesh);
}

void Model::PoseBones() {
  // Both tracks of a bone use the key index and the fraction of the position keys (of the
  // rotation keys where the position track does not reach that far).
  const size_t k = static_cast<size_t>(animTime / static_cast<float>(keyInterval));
  for (ModelBone& bone : bones) {
    float t = 0.0f;
    if (k + 1 < bone.positionKeys.size())
      t = KeyFraction(bone.positionKeys, k, animTime);
    else if (k + 1 < bone.rotationKeys.size())
      t = KeyFraction(bone.rotationKeys, k, animTime);
    const D3DXQUATERNION q = RotationAt(bone.rotationKeys, k, t);
    D3DXMatrixRotationQuaternion(&bone.matrix, &q);
    const D3DXVECTOR3 translation = TranslationAt(bone.positionKeys, k, t);
    bone.matrix._41 = translation.x;
    bone.matrix._42 = translation.y;
    bone.matrix._43 = translation.z;
  }
}

void Model::SkinMesh(ModelMesh& mesh) {
  auto* vertex = static_cast<ModelVertex*>(g_bufferManager.LockVertexBuffer(mesh.vertexBuffer));
  for (SkinPoint& point : mesh.points) {
    D3DXVECTOR3 s(0, 0, 0);
    for (const BoneInfluence& influence : point.influences) {
      D3DXVECTOR3 p;
      D3DXVec3TransformCoord(&p, &influence.offset, &bones[static_cast<size_t>(influence.bone)].matrix);
      s = D3DXVECTOR3(s.x + influence.weight * p.x, s.y + influence.weight * p.y, s.z + influence.weight * p.z);
    }
    // Normals follow their first influence only, unweighted and not normalised.
    for (SkinNormal& normal : point.normals) {
      normal.skinnedNormal = D3DXVECTOR3(0, 0, 0);
      if (!normal.influences.empty()) {
        const BoneInfluence& first = normal.influences[0];
        D3DXVec3TransformNormal(&normal.skinnedNormal, &first.offset, &bones[static_cast<size_t>(first.bone)].matrix);
      }
      const D3DXVECTOR3& n = normal.skinnedNormal;
      normal.tangent = D3DXVECTOR3(0, n.z, -n.y);  // (-1, 0, 0) x normal
    }
    if (vertex == nullptr) continue;
    for (const VertexCombo& combo : point.combos) {
      const SkinNormal& normal = point.normals[static_cast<size_t>(combo.normalIndex)];
      if (!IsZero(s)) vertex->position = s;
      if (!IsZero(normal.skinnedNormal)) {
        vertex->normal = normal.skinnedNormal;
        vertex->tangent = normal.tangent;
      }
      ++vertex;
    }
  }
  if (vertex != nullptr) g_bufferManager.UnlockVertexBuffer(mesh.vertexBuffer);
}
