// CamTracks: the editor's operations on the tracks and the points of the current track.
#include <algorithm>
#include <cmath>

#include "BufferManager.h"
#include "CamTracks.h"
#include "EditGeometry.h"
#include "MathUtils.h"

namespace {

constexpr float kHandleReach = 7;  // world units from a new knot to its handles
constexpr float kNewKnotSpeed = 0.75f;
constexpr float kMaxPause = 100, kMaxSpeed = 35;
constexpr float kPickBoxHalf = 2;  // clip units around a point
constexpr float kFarthest = 500000;  // clip z beyond which nothing is picked

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return Vec3Length(a - b); }

// The point the follower first stops on: pause 0, speed 0.75, no target.
TrackPoint NewKnot(const D3DXVECTOR3& at) {
  TrackPoint knot;
  knot.position = at;
  knot.speed = kNewKnotSpeed;
  return knot;
}

// A new track in a slot that keeps its strip's buffer id.
void ResetTrack(CamTrack* track) {
  const BufferId strip = track->vertexBufferId;
  *track = CamTrack{};
  track->vertexBufferId = strip;
}

// A track closed again on its first knot: its last point takes the first one's place and its
// last in-handle goes in line with the first out-handle, `reach` from the closing knot.
void Reclose(CamTrack* track, float reach) {
  const int n = track->pointCount;
  TrackPoint* p = track->points;
  p[n - 1].position = p[0].position;
  p[n - 2].position = p[n - 1].position + UnitOrZero(p[0].position - p[1].position) * reach;
}

}  // namespace

CamTrack* CamTracks::CurrentTrack() {
  if (currentTrack < 0 || currentTrack >= trackCount || currentTrack >= kMaxTracks) return nullptr;
  return &tracks[currentTrack];
}

int CamTracks::SelectedKnot() const {
  if (currentTrack < 0 || currentTrack >= trackCount || currentTrack >= kMaxTracks) return -1;
  const CamTrack& track = tracks[currentTrack];
  const int s = track.selectedPoint;
  return s >= 0 && s < track.pointCount && s % 3 == 0 ? s : -1;
}

// --- Points of the current track ------------------------------------------------------------

void CamTracks::SelectNextPoint() {
  CamTrack* track = CurrentTrack();
  if (track == nullptr || track->pointCount == 0) return;
  const int n = track->pointCount;
  const int end = track->closed != 0 && n > 1 ? n - 1 : n;  // a loop's last point is its first
  const int next = track->selectedPoint < 0 ? 0 : track->selectedPoint + 1;
  track->selectedPoint = next >= end ? 0 : next;
}

void CamTracks::SelectPreviousPoint() {
  CamTrack* track = CurrentTrack();
  if (track == nullptr || track->pointCount == 0) return;
  const int n = track->pointCount;
  const int end = track->closed != 0 && n > 1 ? n - 1 : n;
  const int previous = std::min(track->selectedPoint, end) - 1;
  track->selectedPoint = previous < 0 ? end - 1 : previous;
}

void CamTracks::SmoothHandle(CamTrack* track, int h) {
  TrackPoint* p = track->points;
  KeepOppositeHandleInLine(
      h, track->pointCount, track->closed != 0, [&](int i) { return p[i].position; },
      [&](int i, const D3DXVECTOR3& to) { p[i].position = to; });
}

// The selected point by delta, or to exactly `to` when given (on a loop knot 0's closing twin
// too); a knot carries its handles, a handle swings its partner.
void CamTracks::ShiftSelectedPoint(D3DXVECTOR3 delta, const D3DXVECTOR3* to) {
  CamTrack* track = CurrentTrack();
  if (track == nullptr) return;
  const int n = track->pointCount, s = track->selectedPoint;
  if (s < 0 || s >= n) return;
  TrackPoint* p = track->points;
  if (to != nullptr) delta = *to - p[s].position;
  int moved[5];
  const int count = CarriedPoints(s, n, track->closed != 0, moved);
  for (int k = 0; k < count; ++k) p[moved[k]].position += delta;
  if (to != nullptr) {
    p[s].position = *to;
    if (s == 0 && track->closed != 0 && n > 1) p[n - 1].position = *to;
  }
  if (s % 3 != 0) SmoothHandle(track, s);
  if (n > 1) BuildCurveVertices();
}

void CamTracks::SetSelectedPoint(float x, float y, float z) {
  const D3DXVECTOR3 to(x, y, z);
  ShiftSelectedPoint(D3DXVECTOR3(0, 0, 0), &to);
}

void CamTracks::MoveSelectedPoint(float dx, float dy, float dz) {
  ShiftSelectedPoint(D3DXVECTOR3(dx, dy, dz), nullptr);
}

// --- Knots ----------------------------------------------------------------------------------

void CamTracks::ToggleKnotTarget() {
  const int k = SelectedKnot();
  if (k < 0) return;
  BYTE& flag = tracks[currentTrack].points[k].hasTarget;
  flag = flag == 0 ? 1 : 0;
  BuildCurveVertices();
}

void CamTracks::SetKnotTarget(float x, float y, float z) {
  const int k = SelectedKnot();
  if (k < 0 || tracks[currentTrack].points[k].hasTarget == 0) return;
  tracks[currentTrack].points[k].target = D3DXVECTOR3(x, y, z);
  BuildCurveVertices();
}

// A loop's closing point keeps the pause and speed of knot 0.
void CamTracks::AdjustKnotPause(float d) {
  const int k = SelectedKnot();
  if (k < 0) return;
  CamTrack& track = tracks[currentTrack];
  track.points[k].pause = std::clamp(track.points[k].pause + d, 0.0f, kMaxPause);
  if (k == 0 && track.closed != 0) track.points[track.pointCount - 1].pause = track.points[0].pause;
}

void CamTracks::AdjustKnotSpeed(float d) {
  const int k = SelectedKnot();
  if (k < 0) return;
  SetKnotSpeed(tracks[currentTrack].points[k].speed + d);
}

void CamTracks::SetKnotSpeed(float v) {
  const int k = SelectedKnot();
  if (k < 0) return;
  CamTrack& track = tracks[currentTrack];
  track.points[k].speed = std::clamp(v, 0.0f, kMaxSpeed);
  if (k == 0 && track.closed != 0) track.points[track.pointCount - 1].speed = track.points[0].speed;
}

// The new knot goes after the selected one: between it and the next knot, its handles along the
// line from one to the other; or, after the last knot, at the end, its in-handle pointing back
// and the old last knot's new out-handle continuing that knot's in-handle.
void CamTracks::InsertKnot(float x, float y, float z) {
  const int s = SelectedKnot();
  CamTrack* track = CurrentTrack();
  if (trackCount == 0 || s < 0 || track == nullptr || track->pointCount + 3 > kMaxTrackPoints) return;
  const int n = track->pointCount;
  TrackPoint* p = track->points;
  const int ins = s == n - 1 ? n : s + 2;
  const bool atEnd = s + 3 >= n;  // no knot follows the selected one
  for (int i = n - 1; i >= ins; --i) p[i + 3] = p[i];
  for (int i = ins; i < ins + 3; ++i) p[i] = TrackPoint{};
  track->pointCount = static_cast<uint16_t>(n + 3);
  const D3DXVECTOR3 at(x, y, z);
  int knot;
  if (atEnd) {
    knot = ins + 2;
    p[ins + 1].position = at + UnitOrZero(p[ins - 1].position - at) * kHandleReach;
    // A track of one point has no in-handle to continue: the out-handle points at the new knot.
    const D3DXVECTOR3 along = ins >= 2 ? p[ins - 1].position - p[ins - 2].position : at - p[ins - 1].position;
    p[ins].position = p[ins - 1].position + UnitOrZero(along) * kHandleReach;
  } else {
    knot = ins + 1;
    const D3DXVECTOR3 dir = UnitOrZero(p[ins + 4].position - p[s].position);
    p[ins].position = at - dir * kHandleReach;
    p[ins + 2].position = at + dir * kHandleReach;
  }
  p[knot] = NewKnot(at);
  track->selectedPoint = knot;
  RebuildCurrentTrack();
}

void CamTracks::DeleteSelectedKnot() {
  const int s = SelectedKnot();
  if (s < 0) return;
  CamTrack& track = tracks[currentTrack];
  const int n = track.pointCount;
  const bool closed = track.closed != 0;
  if (closed ? n <= 7 : n <= 1) return;
  int first = s - 1;
  if (first < 0) first = 0;
  if (first == n - 2) first = n - 3;
  if (first < 0 || first + 3 > n) return;  // fewer than three points to take
  std::copy(track.points + first + 3, track.points + n, track.points + first);
  std::fill(track.points + n - 3, track.points + n, TrackPoint{});
  track.pointCount = static_cast<uint16_t>(n - 3);
  const int left = track.pointCount;
  if (track.selectedPoint >= left) track.selectedPoint = left - 1;
  if (first == 0 && closed) {
    const float reach = Distance(track.points[left - 2].position, track.points[left - 1].position);
    Reclose(&track, reach);
    track.points[left - 1] = track.points[0];  // with its pause and speed
  }
  RebuildCurrentTrack();
}

void CamTracks::PickPoint(IDirect3DDevice8* device, float mouseX, float mouseY) {
  CamTrack* track = CurrentTrack();
  if (device == nullptr || track == nullptr) return;
  const D3DXMATRIX m = WorldViewProjection(device);
  float halfW = 0, halfH = 0;
  HalfViewport(device, &halfW, &halfH);
  track->selectedPoint = -1;
  float best = kFarthest;
  const int end = track->closed != 0 ? track->pointCount - 1 : track->pointCount;
  for (int i = 0; i < end; ++i) {
    D3DXVECTOR4 c;
    D3DXVec3Transform(&c, &track->points[i].position, &m);
    if (!ScreenBoxHolds(c, kPickBoxHalf, halfW, halfH, mouseX, mouseY) || !(c.z < best)) continue;
    track->selectedPoint = i;
    best = c.z;
  }
}

// --- Tracks ---------------------------------------------------------------------------------

void CamTracks::NextTrack() {
  if (trackCount <= 0) return;
  currentTrack = currentTrack < 0 || currentTrack + 1 >= trackCount ? 0 : currentTrack + 1;
  RebuildCurrentTrack();
}

void CamTracks::PreviousTrack() {
  if (trackCount <= 0) return;
  currentTrack = currentTrack - 1 < 0 || currentTrack - 1 >= trackCount ? trackCount - 1 : currentTrack - 1;
  RebuildCurrentTrack();
}

void CamTracks::AddTrack(float x, float y, float z) {
  if (trackCount < 0 || trackCount >= kMaxTracks) return;
  currentTrack = trackCount++;
  CamTrack& track = tracks[currentTrack];
  ResetTrack(&track);
  track.pointCount = 1;
  track.points[0] = NewKnot(D3DXVECTOR3(x, y, z));
  RebuildCurrentTrack();
}

// Each slot keeps its own strip: the track that moves in is drawn into it again, so no two
// slots ever share a buffer.
void CamTracks::DeleteTrack() {
  if (trackCount <= 0 || trackCount > kMaxTracks || currentTrack < 0 || currentTrack >= trackCount) return;
  const int removed = currentTrack;
  for (int t = removed; t + 1 < trackCount; ++t) {
    const BufferId strip = tracks[t].vertexBufferId;
    tracks[t] = tracks[t + 1];
    tracks[t].vertexBufferId = strip;
    currentTrack = t;
    RebuildCurrentTrack();
  }
  --trackCount;
  CamTrack& vacated = tracks[trackCount];
  ResetTrack(&vacated);
  if (vacated.vertexBufferId != kNoBuffer)
    g_bufferManager.CreateVertexBuffer(&vacated.vertexBufferId, kLitVertexFvf, 0);  // its memory goes
  currentTrack = std::max(0, std::min(removed, trackCount - 1));
  RebuildCurrentTrack();
}

void CamTracks::ToggleObjectTrack() {
  CamTrack* track = CurrentTrack();
  if (track != nullptr) track->objectTrack = track->objectTrack == 0 ? 1 : 0;
}

void CamTracks::ToggleStationaryCamera() {
  CamTrack* track = CurrentTrack();
  if (track != nullptr) track->stationaryCamera = track->stationaryCamera == 0 ? 1 : 0;
}

void CamTracks::ToggleClosed() {
  CamTrack* track = CurrentTrack();
  if (track == nullptr || track->pointCount <= 4) return;
  track->closed = track->closed == 0 ? 1 : 0;
  if (track->closed != 0) {
    const int n = track->pointCount;
    Reclose(track, Distance(track->points[n - 2].position, track->points[n - 1].position));
    track->points[n - 1].speed = track->points[0].speed;
  }
  BuildCurveVertices();
}
