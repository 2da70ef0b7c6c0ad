// SceneMap: the editor's operations on the placed instances and the model slots.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "EditGeometry.h"
#include "MathUtils.h"
#include "SceneMap.h"

namespace {

// Carries out the editor's changes to the placed instances and the model slots, all through two
// shared indices, selectedInstance and currentModel. An edit of the selection goes through
// Selected() and does nothing when that gives null. Choosing an instance also makes its model
// current, so the next AddInstance places the same model. Moving an instance or changing its start
// segment recomputes trackOffset through FollowStartKnot, because the frame code subtracts that
// offset from the ride's point when it draws a rider. Both arrays stay packed: a deletion closes
// the gap and adjusts the indices that pointed past it.
constexpr float kMinSize = 0.05f;
constexpr float kNewSize = 15;
constexpr float kInFront = 7;  // world units between the camera and a placed instance
constexpr float kMinAnimationSpeed = 0.05f, kMaxAnimationSpeed = 15;
constexpr float kHalfViewAngle = 0.5759587f;  // radians: 33 degrees
constexpr float kMaxSteps = 1.0e6f;  // steps beyond this many make no difference

// The point kInFront units along the camera's direction (cos p cos y, sin p, cos p sin y).
D3DXVECTOR3 InFrontOfCamera(float x, float y, float z, float yaw, float pitch) {
  const float cy = std::cos(yaw * kDegreesToRadians), sy = std::sin(yaw * kDegreesToRadians);
  const float cp = std::cos(pitch * kDegreesToRadians), sp = std::sin(pitch * kDegreesToRadians);
  // With yaw 90 and pitch 0 the result is (x, y, z + 7), so yaw 90 looks along +z; GetFocusPose
  // relies on this.
  return D3DXVECTOR3(x + kInFront * cp * cy, y + kInFront * sp, z + kInFront * cp * sy);
}

// trunc(d) as a count of steps; 0 for NaN.
int Steps(float d) {
  // This test must come first: std::clamp passes NaN through, and converting NaN to int is
  // undefined.
  if (std::isnan(d)) return 0;
  return static_cast<int>(std::clamp(d, -kMaxSteps, kMaxSteps));
}

D3DXMATRIX IdentityMatrix() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

}  // namespace

MapInstance* SceneMap::Selected() {
  if (selectedInstance < 0 || selectedInstance >= instanceCount || selectedInstance >= kMaxMapInstances) return nullptr;
  return &instances[selectedInstance];
}

bool SceneMap::HasTrack(const MapInstance& n) const {
  return tracks != nullptr && n.track >= 0 && n.track < tracks->trackCount && n.track < kMaxTracks;
}

// On false, *knot is left unwritten, so callers must test the result before using it.
bool SceneMap::StartKnot(const MapInstance& n, D3DXVECTOR3* knot) const {
  if (!HasTrack(n)) return false;
  const CamTrack& track = tracks->tracks[n.track];
  // Neighbouring segments share an end knot and start three points apart: segment 2 starts at
  // point 6.
  const int k = 3 * n.startSegment;
  if (n.startSegment < 0 || k >= track.pointCount) return false;
  *knot = track.points[k].position;
  return true;
}

// Keeps a ride that begins at the start knot drawn at the instance's own position: position x 10
// and knot x 14 give offset 4, and 14 - 4 is 10 again. Without a valid knot the old offset stays.
void SceneMap::FollowStartKnot(MapInstance* n) {
  D3DXVECTOR3 knot;
  if (StartKnot(*n, &knot)) n->trackOffset = knot - n->position;
}

// --- The selected instance --------------------------------------------------------------------

void SceneMap::ResizeSelected(float d) {
  MapInstance* n = Selected();
  if (n == nullptr) return;
  n->size += d;
  // Only a size at or below zero is replaced: 1 resized by -3 becomes 0.05, while a positive 0.02
  // is kept.
  if (n->size <= 0) n->size = kMinSize;
}

void SceneMap::MoveSelected(float dx, float dy, float dz) {
  MapInstance* n = Selected();
  if (n == nullptr) return;
  n->position += D3DXVECTOR3(dx, -dy, dz);  // the screen's y runs down
  FollowStartKnot(n);
}

void SceneMap::RotateSelected(float ax, float ay, float az) {
  MapInstance* n = Selected();
  if (n == nullptr) return;
  D3DXMATRIX rx, ry, rz;
  D3DXMatrixRotationX(&rx, ax * kDegreesToRadians);
  D3DXMatrixRotationY(&ry, ay * kDegreesToRadians);
  D3DXMatrixRotationZ(&rz, az * kDegreesToRadians);
  // The turns go onto the stored rotation in the order x, y, z. Rotations do not commute, so
  // another order would give another pose for the same angles.
  MatrixMultiply(&n->rotation, &n->rotation, &rx);
  MatrixMultiply(&n->rotation, &n->rotation, &ry);
  MatrixMultiply(&n->rotation, &n->rotation, &rz);
}

void SceneMap::PickInstance(IDirect3DDevice8* device, float mouseX, float mouseY) {
  if (device == nullptr) return;
  const D3DXMATRIX m = WorldViewProjection(device);
  float halfW = 0, halfH = 0;
  HalfViewport(device, &halfW, &halfH);
  selectedInstance = -1;
  for (int i = 0; i < instanceCount && i < kMaxMapInstances; ++i) {
    D3DXVECTOR4 c;
    D3DXVec3Transform(&c, &instances[i].position, &m);
    // There is no early exit, so where boxes overlap the highest index wins, whatever the depth.
    // pickRadius is the value RenderInstance last stored, and the test uses the base position,
    // even for a rider.
    if (ScreenBoxHolds(c, instances[i].pickRadius, halfW, halfH, mouseX, mouseY)) selectedInstance = i;
  }
  if (selectedInstance >= 0) currentModel = instances[selectedInstance].modelIndex;
}

// Going round the object tracks comes back after as many steps as there are of them (from a
// track that is not one, after one step more), so at most twice that many are taken.
void SceneMap::StepSelectedTrack(float d) {
  MapInstance* n = Selected();
  if (n == nullptr || !HasTrack(*n)) return;
  const int count = std::min(tracks->trackCount, kMaxTracks);
  int objectTracks = 0;
  for (int t = 0; t < count; ++t) objectTracks += tracks->tracks[t].objectTrack != 0 ? 1 : 0;
  // Without an object track the inner loop below would never end.
  if (objectTracks == 0) return;
  int steps = std::abs(Steps(d));
  // Whole rounds are dropped, but the first round is kept because a start off the object tracks
  // spends one step getting onto them. With 3 object tracks, 8 steps become 3 + 5 % 3 = 5, which
  // ends on the same track.
  if (steps > objectTracks) steps = objectTracks + (steps - objectTracks) % objectTracks;
  const int direction = d > 0 ? 1 : -1;
  for (int i = 0; i < steps; ++i) {
    // Adding count keeps the dividend from going negative on a backward step: from track 0 of 5,
    // (0 - 1 + 5) % 5 is 4.
    do n->track = (n->track + direction + count) % count;
    while (tracks->tracks[n->track].objectTrack == 0);
  }
  n->startSegment = 0;
  n->segment = 0;
}

void SceneMap::StepSelectedStartSegment(float d) {
  MapInstance* n = Selected();
  if (n == nullptr || !HasTrack(*n)) return;
  // 7 points make 2 segments, so last is 1; a track too short for a segment gives -1.
  const int last = (tracks->tracks[n->track].pointCount - 1) / 3 - 1;
  n->startSegment += Steps(d);
  // Overshoot goes to the opposite end and is not carried over: with last 1, both 2 and 6 become
  // 0, and -5 becomes 1.
  if (n->startSegment > last) n->startSegment = 0;
  if (n->startSegment < 0) n->startSegment = std::max(last, 0);  // a track without a segment starts at 0
  FollowStartKnot(n);
}

void SceneMap::AdjustSelectedAnimationSpeed(float d) {
  MapInstance* n = Selected();
  if (n != nullptr) n->animationSpeed = std::clamp(n->animationSpeed + d, kMinAnimationSpeed, kMaxAnimationSpeed);
}

void SceneMap::SelectNext() {
  if (Selected() == nullptr) return;
  selectedInstance = selectedInstance + 1 >= instanceCount ? 0 : selectedInstance + 1;
  currentModel = instances[selectedInstance].modelIndex;
}

void SceneMap::SelectPrevious() {
  if (Selected() == nullptr) return;
  selectedInstance = selectedInstance == 0 ? instanceCount - 1 : selectedInstance - 1;
  currentModel = instances[selectedInstance].modelIndex;
}

// The other fields keep what the slot holds (zero in a slot never used).
void SceneMap::AddInstance(float x, float y, float z, float yaw, float pitch) {
  if (instanceCount < 0 || instanceCount >= kMaxMapInstances) return;
  MapInstance& n = instances[instanceCount];
  n.position = InFrontOfCamera(x, y, z, yaw, pitch);
  n.size = kNewSize;
  n.rotation = IdentityMatrix();
  n.modelIndex = currentModel;
  n.reserved = 0;
  n.animationTime = 0;
  // -1 means no distance limit to RenderInstance, and in track it means a standing instance.
  n.maxDistance = -1;
  n.track = -1;
  n.animationSpeed = 1.0f;
  selectedInstance = instanceCount++;
}

void SceneMap::DuplicateSelected() {
  const MapInstance* n = Selected();
  if (n == nullptr || instanceCount >= kMaxMapInstances) return;
  instances[instanceCount] = *n;
  // The copy keeps the position, track and ride progress, so it lies exactly on the original until
  // moved; only its clock restarts.
  instances[instanceCount].animationTime = 0;
  selectedInstance = instanceCount++;
}

void SceneMap::DeleteSelected() {
  if (Selected() == nullptr) return;
  std::copy(instances + selectedInstance + 1, instances + instanceCount, instances + selectedInstance);
  --instanceCount;
  // The selection passes to the instance that moved into the gap, or to the new last one; deleting
  // the only instance leaves -1.
  if (selectedInstance >= instanceCount) selectedInstance = instanceCount - 1;
}

void SceneMap::MoveSelectedToCamera(float x, float y, float z, float yaw, float pitch) {
  MapInstance* n = Selected();
  if (n == nullptr) return;
  n->position = InFrontOfCamera(x, y, z, yaw, pitch);
  FollowStartKnot(n);
}

// Bound, the instance rides an object track (the first one), or the first track when there is
// none, from its start.
void SceneMap::ToggleSelectedTrack() {
  MapInstance* n = Selected();
  if (n == nullptr || tracks == nullptr || tracks->trackCount < 1) return;
  n->startSegment = 0;
  n->segment = 0;
  n->followedOnly = 0;
  if (n->track >= 0) {
    n->track = -1;
    return;
  }
  const int count = std::min(tracks->trackCount, kMaxTracks);
  n->track = 0;
  // Running downwards lets the lowest object track have the last word; track 0 stands if there is
  // none.
  for (int t = count - 1; t >= 0; --t)
    if (tracks->tracks[t].objectTrack != 0) n->track = t;
  FollowStartKnot(n);
}

void SceneMap::BakeSelectedTrackOffset() {
  MapInstance* n = Selected();
  if (n == nullptr || n->track == -1) return;
  // The position becomes the old position plus the offset, normally the start knot, and with a
  // zero offset the instance then rides on the track itself.
  n->position += n->trackOffset;
  n->trackOffset = D3DXVECTOR3(0, 0, 0);
}

void SceneMap::ToggleSelectedFollowedOnly() {
  MapInstance* n = Selected();
  if (n != nullptr) n->followedOnly = n->followedOnly == 0 ? 1 : 0;
}

// Without a selection the outputs are untouched, so the caller must set them beforehand. The pose
// looks along +z from a distance at which half the view spans 1.5 sizes: size 15 gives 22.5 / tan
// 33°, about 34.6 units.
void SceneMap::GetFocusPose(float* x, float* y, float* z, float* yaw, float* pitch) const {
  if (selectedInstance < 0 || selectedInstance >= instanceCount || selectedInstance >= kMaxMapInstances) return;
  const MapInstance& n = instances[selectedInstance];
  *x = n.position.x;
  *y = n.position.y;
  *z = n.position.z - n.size * 1.5f / std::tan(kHalfViewAngle);
  *yaw = 90;
  *pitch = 0;
}

// --- Model slots --------------------------------------------------------------------------------

void SceneMap::NextModel() {
  if (modelCount <= 0) return;
  currentModel = currentModel + 1 >= modelCount || currentModel < 0 ? 0 : currentModel + 1;
}

void SceneMap::PreviousModel() {
  if (modelCount <= 0) return;
  // An index outside the slots is brought back too: with 4 slots, both 0 and 9 lead to 3.
  currentModel = currentModel - 1 < 0 || currentModel - 1 >= modelCount ? modelCount - 1 : currentModel - 1;
}

void SceneMap::RemoveModelAnimation() {
  if (modelCount <= 0 || currentModel < 0 || currentModel >= modelCount || currentModel >= kMaxMapModels) return;
  MapModelSlot& slot = models[currentModel];
  slot.model.StopAnimation();
  // Save and SaveText write this name, so the removed animation does not return on reload.
  std::snprintf(slot.animationName, sizeof slot.animationName, "%s", "none");
}

// The instances of the removed slot go with it, and the others keep their models, so no
// instance is left naming a slot that is not loaded.
void SceneMap::DeleteModel() {
  if (modelCount <= 0 || modelCount > kMaxMapModels || currentModel < 0 || currentModel >= modelCount) return;
  for (int i = currentModel; i + 1 < modelCount; ++i) models[i] = models[i + 1];
  models[modelCount - 1] = MapModelSlot{};
  --modelCount;
  int kept = 0;
  for (int i = 0; i < instanceCount && i < kMaxMapInstances; ++i) {
    if (instances[i].modelIndex == currentModel) continue;
    // kept never exceeds i, so no instance is overwritten before it is read. Deleting slot 1 turns
    // model indices 0, 1, 2 into 0, 1.
    instances[kept] = instances[i];
    if (instances[kept].modelIndex > currentModel) --instances[kept].modelIndex;
    ++kept;
  }
  instanceCount = kept;
  selectedInstance = -1;
  // This comes last because the loop above still needs currentModel as the removed slot's index.
  // Removing the last of 3 slots gives 1; with no slots left it is 0.
  currentModel = std::min(currentModel, std::max(modelCount - 1, 0));
}
