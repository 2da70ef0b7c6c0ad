// The motion paths of the scene and the one follower that moves along them.
//
// A track is a chain of cubic Bézier segments: points 3s are knots, the two points between two
// knots their handles; segment s runs through points 3s..3s+3. The camera flies the tracks
// whose objectTrack is clear, placed models ride the others (SceneMap), and a stationaryCamera
// track has the camera stand on a knot's target and watch a point moving along it. Every track
// keeps each segment's arc length (150 equal-parameter chords) and a line-strip buffer of 58
// LitVertex per segment for the editor's drawing.
//
// The follower (position, heading, progress) is part of this object, so there is one: the
// camera and every riding model borrow it in turn, copying their progress in before Advance
// and out after it. Units: world units; the time unit is the caller's dt (the scene passes
// elapsed milliseconds x 0.01); angles in degrees, yaw about the vertical in [0, 360), pitch
// upwards, the heading's direction (cos pitch cos yaw, sin pitch, cos pitch sin yaw).
//
// Capacities: 50 tracks of 150 points. Loading checks the data against them and against its
// size: tracks past 50 are not read; a track the follower could not follow (more than 150
// points, no whole segment, a segment of no length) keeps its place, so the indices of the
// others stand, but has no points. Damaged data changes nothing and gives E_FAIL.
//
// Single thread: the render thread.
#pragma once

#include <cstdint>

#include <windows.h>
#include <d3d8.h>

#include <d3dx8math.h>

#include "Model.h"
#include "TextureSlot.h"

constexpr int kMaxTracks = 50;
constexpr int kMaxTrackPoints = 150;
constexpr int kCurveVerticesPerSegment = 58;  // handles, target line and 50 curve samples
constexpr int kArcChords = 150;  // chords of equal parameter step per segment, for its length

struct TrackPoint {
  D3DXVECTOR3 position{0, 0, 0};
  float pause = 0;  // time units the follower waits here (knots only)
  BYTE hasTarget = 0;  // a look-at target (knots only)
  D3DXVECTOR3 target{0, 0, 0};  // valid with hasTarget
  float speed = 0;  // world units per time unit (knots only)
};

struct CamTrack {
  int32_t selectedPoint = 0;  // the editor's selection, -1 none
  BYTE closed = 0;  // the last point repeats the first: a loop
  uint16_t pointCount = 0;  // points in use, 0..150
  TrackPoint points[kMaxTrackPoints];
  float segmentLength[kMaxTrackPoints] = {};  // arc length per segment, computed
  BufferId vertexBufferId = kNoBuffer;  // the line strip, -1 until built
  int32_t segmentCount = 0;  // (pointCount - 1) / 3, set when the strip is built
  BYTE objectTrack = 0;  // carries placed models, no camera flight
  BYTE stationaryCamera = 0;  // the camera stands on a knot's target and watches
};

class CamTracks {
 public:
  CamTracks();

  // ---- Files (CamTracks_io.cpp) ----
  // The binary form from buffer (size bytes; malloc'ed, taken over and freed here) or, with no
  // buffer, from the file at path; then every track's strip is rebuilt. The device is unused.
  // 0, or E_FAIL with every track as it was for a file that cannot be read or damaged data.
  HRESULT Load(IDirect3DDevice8* device, const char* path, uint8_t* buffer, uint32_t size);
  // E_FAIL when the file cannot be written.
  HRESULT Save(const char* path) const;
  HRESULT LoadText(const char* path);
  HRESULT SaveText(const char* path) const;

  // ---- Curves (CamTracks.cpp) ----
  // The current track's segmentCount, its strip (re)made and filled; nothing for fewer than 2
  // points, and no buffer for a track without a whole segment.
  void RebuildCurrentTrack();
  // Refills the current track's strip and recomputes its segment lengths.
  void BuildCurveVertices();
  // The editor's drawing of the current track and its points.
  void RenderTrack(IDirect3DDevice8* device);
  // The track exists and has at least one segment, so the follower can move along it. A shot
  // or a ride on any other track would stand still for ever: callers choosing tracks (the
  // camera's playlist) take only these.
  bool Followable(int track) const;

  // ---- The follower (CamTracks_follow.cpp) ----
  // On the start knot of segment `segment` of `track`, heading along the curve or at the knot's
  // target. A track that cannot be followed leaves the follower where it is.
  void StartTrack(int track, int segment);
  // One step of dt time units; returns 0. Waits out a knot's pause, moves at the knots'
  // speeds along the arc length and turns the heading; `finished` is 1 after the step that
  // passed the track's end (the follower goes on at segment 0). Nothing moves on a track that
  // cannot be followed.
  int Advance(float dt);
  void SetFollowerState(int track, int segment, float distance, float yaw, float pitch);

  // ---- Editing (CamTracks_edit.cpp; nothing in the saver calls these) ----
  // On the current track and its selectedPoint; operations on a selection do nothing without
  // one. A knot is a point whose index is divisible by 3; a closed track's last point is its
  // first, kept in step by the editing. Tracks never grow beyond 50 tracks of 150 points.
  void SelectNextPoint();  // wrapping; a closed track's last point is passed over
  void SelectPreviousPoint();
  void NextTrack();  // currentTrack + 1 or - 1, wrapping; the new current track is rebuilt
  void PreviousTrack();
  // A new current track of one point at (x, y, z): speed 0.75, no pause, no target.
  void AddTrack(float x, float y, float z);
  // Later tracks move down one place (each keeps its slot's strip); currentTrack stays, within
  // the tracks left.
  void DeleteTrack();
  void ToggleObjectTrack();
  void ToggleStationaryCamera();
  // For more than 4 points: opens the track, or closes it with its last point on the first
  // (taking its speed) and the last in-handle in line with the first out-handle.
  void ToggleClosed();
  void ToggleKnotTarget();
  void SetKnotTarget(float x, float y, float z);  // for a knot with a target
  void AdjustKnotPause(float d);  // within 0 .. 100; knot 0 of a loop passes it to the last point
  void AdjustKnotSpeed(float d);  // within 0 .. 35, the same way
  void SetKnotSpeed(float v);
  // The selected point to (x, y, z) or by (dx, dy, dz): a knot carries its handles, a handle
  // swings the opposite handle of its knot into line, keeping that one's length.
  void SetSelectedPoint(float x, float y, float z);
  void MoveSelectedPoint(float dx, float dy, float dz);
  // After the selected knot: a new knot at (x, y, z) with handles 7 units either side (at the
  // end of the track, its in-handle towards the old last knot); the new knot is selected.
  void InsertKnot(float x, float y, float z);
  // The selected knot and two handles go (an open track of more than 1 point, a closed one of
  // more than 7); a loop that lost its first knot is closed again.
  void DeleteSelectedKnot();
  // Selects the nearest point whose pick box holds the mouse, in pixels of the viewport; -1
  // for none. A closed track's last point is not picked.
  void PickPoint(IDirect3DDevice8* device, float mouseX, float mouseY);
  void EmptyTrackPass() {}

  BYTE useTargets = 1;  // look at a knot's target when it has one
  float speed = 0.75f;  // current speed, rewritten by every moving Advance
  float distance = 0;  // travelled into the current segment
  float turnRate = 0.125f;  // share of the heading's gap closed per time unit
  BYTE drawPoints = 1;  // the editor drawing marks the points
  int32_t segment = 0;
  int32_t trackCount = 0;  // 0..50
  int32_t currentTrack = 0;
  CamTrack tracks[kMaxTracks];
  float yaw = 0;  // degrees, [0, 360)
  float pitch = 0;  // degrees, upwards
  int32_t highlightedAxis = 0;  // on the selected marker (editor)
  Model marker;  // drawn at the points by the editor drawing; nothing loads it here
  int32_t highlightTrack = 0;  // the editor draws the track lit in magenta
  D3DXVECTOR3 position{0, 0, 0};  // the follower's point
  float pauseTimer = 0;  // pause still to wait
  int32_t finished = 0;

 private:
  const CamTrack* Current() const;
  CamTrack* CurrentTrack();
  int SelectedKnot() const;
  void SmoothHandle(CamTrack* track, int h);
  void ShiftSelectedPoint(D3DXVECTOR3 delta, const D3DXVECTOR3* to);
};

// Arc length of segment s of a track (its 150 chords), the sums the follower walks again.
float SegmentArcLength(const CamTrack& track, int s);
// The four control points of segment s.
void SegmentControlPoints(const CamTrack& track, int s, D3DXVECTOR3 points[4]);
