/*
 * Writes a scene's list of models and their placed instances as bytes, and checks such a scene
 * against its limits and the tracks it refers to. WriteEmp checks nothing, so CheckEmp has to be
 * called separately, with the track file that the instances ride on.
 */
#include "EmpWriter.h"

#include "WriterBytes.h"

namespace modelwriter {

std::vector<uint8_t> WriteEmp(const EmpFile& file) {
  std::vector<uint8_t> out;
  PutInt(out, int64_t(file.models.size()));
  for (const EmpModel& model : file.models) {
    out.insert(out.end(), model.model.begin(), model.model.end());
    out.push_back(0);
    out.insert(out.end(), model.animation.begin(), model.animation.end());
    out.push_back(0);
  }
  PutInt(out, int64_t(file.instances.size()));
  // Instances have no field tags or lengths, so the order of these calls is the format.
  for (const EmpInstance& n : file.instances) {
    PutVec3(out, n.position);
    PutFloat(out, n.size);
    for (const auto& row : n.rotation.m)
      for (float v : row) PutFloat(out, v);
    for (float v : {n.fogStart, n.fogEnd, n.maxDistance, n.animationTime}) PutFloat(out, v);
    PutInt(out, n.reserved);
    PutInt(out, n.orientationMode);
    PutFloat(out, n.animationSpeed);
    PutVec3(out, n.trackOffset);
    for (int32_t v : {n.track, n.startSegment, n.followedOnly, n.sphereMapped, n.modelIndex}) PutInt(out, v);
  }
  return out;
}

std::string CheckEmp(const EmpFile& file, const EvdFile& tracks) {
  if (file.models.size() > 50) return "more than 50 models";
  if (file.instances.size() > 200) return "more than 200 instances";
  for (const EmpModel& model : file.models)
    if (model.model.size() > 99 || model.animation.size() > 99) return "name '" + model.model + "' is too long";
  for (size_t i = 0; i < file.instances.size(); ++i) {
    const EmpInstance& n = file.instances[i];
    const std::string name = "instance " + std::to_string(i);
    if (n.modelIndex < 0 || size_t(n.modelIndex) >= file.models.size()) return name + " names no model";
    // -1 means no track, and startSegment is then not checked.
    if (n.track == -1) continue;
    if (n.track < 0 || size_t(n.track) >= tracks.tracks.size()) return name + " rides a track that does not exist";
    const size_t points = tracks.tracks[size_t(n.track)].points.size();
    // Neighbouring segments share an end point: 4 points make one segment and 7 make two. Fewer
    // than 4 make none, which also keeps points - 1 from wrapping round at 0.
    const size_t segments = points < 4 ? 0 : (points - 1) / 3;
    if (n.startSegment < 0 || size_t(n.startSegment) >= segments)
      return name + " starts on a segment that does not exist";
  }
  return "";
}

}  // namespace modelwriter
