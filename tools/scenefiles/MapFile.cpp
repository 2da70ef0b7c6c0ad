/*
 * Writes, reads and validates the scene map. WriteMap and ReadMap mirror each other field by
 * field, so a change to the order or width of a field has to be made in both, along with the
 * record size ReadMap tests. ReadMap judges what the bytes alone can show; CheckMap works on the
 * map in memory and also needs the tracks, since only they tell whether a ride is possible.
 */
#include "MapFile.h"

#include "ByteIo.h"

namespace scenefiles {

// Tests no limits itself: a map with more than 50 models or 200 instances still gives bytes, but
// ReadMap rejects them.
std::vector<uint8_t> WriteMap(const SceneMapData& map) {
  ByteWriter out;
  out.I32(int32_t(map.models.size()));
  for (const MapModel& model : map.models) {
    out.CString(model.mesh);
    out.CString(model.animation);
  }
  out.I32(int32_t(map.instances.size()));
  for (const MapInstance& m : map.instances) {
    out.F32(m.position.x);
    out.F32(m.position.y);
    out.F32(m.position.z);
    out.F32(m.size);
    for (float v : m.rotation) out.F32(v);
    out.F32(m.fogStart);
    out.F32(m.fogEnd);
    out.F32(m.maxDistance);
    out.F32(m.animationTime);
    out.I32(m.reserved);
    out.I32(m.orientationMode);
    out.F32(m.animationSpeed);
    out.F32(m.trackOffset.x);
    out.F32(m.trackOffset.y);
    out.F32(m.trackOffset.z);
    out.I32(m.track);
    out.I32(m.startSegment);
    out.I32(m.followedOnly);
    out.I32(m.sphereMapped);
    out.I32(m.modelIndex);
  }
  return out.Take();
}

bool ReadMap(const std::vector<uint8_t>& bytes, SceneMapData* map, std::string* error) {
  ByteReader in(bytes);
  *map = SceneMapData();
  const int32_t models = in.I32();
  if (in.Ok() && (models < 0 || models > SceneMapData::kMaxModels)) in.Fail("model count " + std::to_string(models));
  for (int32_t i = 0; in.Ok() && i < models; ++i) {
    MapModel model;
    model.mesh = in.CString(SceneMapData::kMaxNameLength);
    model.animation = in.CString(SceneMapData::kMaxNameLength);
    map->models.push_back(model);
  }
  const int32_t instances = in.I32();
  if (in.Ok() && (instances < 0 || instances > SceneMapData::kMaxInstances))
    in.Fail("instance count " + std::to_string(instances));
  // A record is 35 fields of 4 bytes, 16 of them the rotation, so two instances need exactly 280
  // bytes here. A field added to the record changes the 140.
  if (in.Ok() && uint64_t(instances) * 140 != in.Remaining()) in.Fail("instance records do not fill the file");
  for (int32_t i = 0; in.Ok() && i < instances; ++i) {
    MapInstance m;
    m.position.x = in.F32();
    m.position.y = in.F32();
    m.position.z = in.F32();
    m.size = in.F32();
    for (float& v : m.rotation) v = in.F32();
    m.fogStart = in.F32();
    m.fogEnd = in.F32();
    m.maxDistance = in.F32();
    m.animationTime = in.F32();
    m.reserved = in.I32();
    m.orientationMode = in.I32();
    m.animationSpeed = in.F32();
    m.trackOffset.x = in.F32();
    m.trackOffset.y = in.F32();
    m.trackOffset.z = in.F32();
    m.track = in.I32();
    m.startSegment = in.I32();
    m.followedOnly = in.I32();
    m.sphereMapped = in.I32();
    m.modelIndex = in.I32();
    if (in.Ok() && (m.modelIndex < 0 || m.modelIndex >= models))
      in.Fail("instance " + std::to_string(i) + " names model " + std::to_string(m.modelIndex));
    // The record is appended even when its model index has just failed, so after a false return
    // the map can hold partial data and should not be used.
    map->instances.push_back(m);
  }
  in.ExpectEnd();
  if (!in.Ok()) *error = "Map.emp: " + in.Error();
  return in.Ok();
}

std::string CheckMap(const SceneMapData& map, const std::vector<Track>& tracks) {
  if (map.models.size() > size_t(SceneMapData::kMaxModels)) return "more than 50 models";
  if (map.instances.size() > size_t(SceneMapData::kMaxInstances)) return "more than 200 instances";
  for (const MapModel& model : map.models)
    if (model.mesh.size() > SceneMapData::kMaxNameLength || model.animation.size() > SceneMapData::kMaxNameLength)
      return "name '" + model.mesh + "' is too long";
  for (size_t i = 0; i < map.instances.size(); ++i) {
    const MapInstance& n = map.instances[i];
    const std::string name = "instance " + std::to_string(i);
    if (n.modelIndex < 0 || size_t(n.modelIndex) >= map.models.size()) return name + " names no model";
    // An instance without a track skips the remaining tests, so its startSegment may hold any
    // value.
    if (n.track == -1) continue;
    if (n.track < 0 || size_t(n.track) >= tracks.size()) return name + " rides a track that does not exist";
    const size_t points = tracks[size_t(n.track)].points.size();
    // Neighbouring segments share a knot: 7 points make 2 segments, and startSegment may be 0 or
    // 1. The guard for fewer than 4 points also keeps an empty track's unsigned size from wrapping
    // below zero.
    const size_t segments = points < 4 ? 0 : (points - 1) / 3;
    if (n.startSegment < 0 || size_t(n.startSegment) >= segments)
      return name + " starts on a segment that does not exist";
  }
  return "";
}

}  // namespace scenefiles
