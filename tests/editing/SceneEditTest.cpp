// The scene map's and the tracks' editing operations: placed instances and model slots, points,
// knots and tracks, and picking both through a camera looking straight down.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "CamTracks.h"
#include "EditingFixtures.h"
#include "SceneMap.h"

namespace editing_test {
namespace {

// Points along +x, 10 apart; a loop's points go out and back, the last on the first.
void SetPoints(CamTrack* track, int n, bool loop = false) {
  // The count decides which points are knots: every third one from 0, with two handles between
  // neighbours. Useful counts are therefore 3k + 1, such as 4, 7 or 10. segmentCount is not set
  // here.
  track->pointCount = static_cast<uint16_t>(n);
  track->closed = loop ? 1 : 0;
  for (int i = 0; i < n; ++i) {
    TrackPoint& p = track->points[i];
    p.position = D3DXVECTOR3(10.0f * static_cast<float>(i), 1, 0);
    // Each point's speed differs from its neighbours' (1, 2, 3 and so on), so a test can tell
    // whether a speed was copied from another point.
    p.speed = 1.0f + static_cast<float>(i);
  }
  if (!loop) return;
  // Entry 6 repeats entry 0, which closes a loop of seven. With n = 10 the shape starts again at
  // point 7 and point 9 lands on entry 2, so such a caller must put the last point on the first
  // itself.
  const D3DXVECTOR3 shape[7] = {{0, 0, 0}, {10, 0, 5}, {20, 0, 5}, {30, 0, 0}, {20, 0, -5}, {10, 0, -5}, {0, 0, 0}};
  for (int i = 0; i < n; ++i) track->points[i].position = shape[i % 7];
}

// currentTrack keeps the value a new CamTracks gives it; the tests with one track edit track 0
// through it.
std::unique_ptr<CamTracks> TracksOf(int count, int points, bool loop = false) {
  auto tracks = std::make_unique<CamTracks>();
  tracks->trackCount = count;
  for (int t = 0; t < count; ++t) SetPoints(&tracks->tracks[t], points, loop);
  return tracks;
}

// These are copies, so a list taken before an edit still holds the old places after it.
std::vector<D3DXVECTOR3> Positions(const CamTrack& track) {
  std::vector<D3DXVECTOR3> out;
  for (int i = 0; i < track.pointCount; ++i) out.push_back(track.points[i].position);
  return out;
}

float Length(const D3DXVECTOR3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// a, the knot and b on one line, a and b on opposite sides of it.
void ExpectInLine(const D3DXVECTOR3& a, const D3DXVECTOR3& knot, const D3DXVECTOR3& b) {
  // The cross product vanishes when the three points are collinear, and the positive dot product
  // rules out both handles on one side. With handles at x = -2 and 12 around a knot at 5, both
  // differences are (7, 0, 0) and the dot product is 49. A handle lying on its knot fails the
  // second check.
  const D3DXVECTOR3 u = knot - a, w = b - knot;
  D3DXVECTOR3 cross;
  D3DXVec3Cross(&cross, &u, &w);
  EXPECT_NEAR(Length(cross), 0, 1e-3);
  EXPECT_GT(D3DXVec3Dot(&u, &w), 0);
}

// A loop of seven points closed on its first knot: the last point on the first with its speed,
// the last in-handle `reach` from it and in line with the first out-handle.
void ExpectClosedOnItsFirstKnot(const CamTrack& track, float reach) {
  // The indices are fixed, so the track must have seven points. Position and speed must match
  // exactly, while the handle's length has a tolerance because it is recomputed.
  const TrackPoint* p = track.points;
  EXPECT_EQ(p[6].position, p[0].position);
  EXPECT_EQ(p[6].speed, p[0].speed);
  EXPECT_NEAR(Length(p[5].position - p[6].position), reach, 1e-4);
  ExpectInLine(p[5].position, p[0].position, p[1].position);
}

// A map of `count` instances at x = 10 i, of models i % 3, with three model slots.
std::unique_ptr<SceneMap> MapOf(int count, CamTracks* tracks = nullptr) {
  // The map keeps a plain pointer to the tracks and does not own them, so the tests declare the
  // tracks first and they outlive the map.
  auto map = std::make_unique<SceneMap>();
  map->tracks = tracks;
  map->modelCount = 3;
  // The numbered names let a test recognise a slot's contents after they have moved to another
  // slot.
  for (int m = 0; m < 3; ++m) std::snprintf(map->models[m].modelName, kMapNameSize, "model%d.emd", m);
  map->instanceCount = count;
  for (int i = 0; i < count; ++i) {
    MapInstance& n = map->instances[i];
    n.position = D3DXVECTOR3(10.0f * static_cast<float>(i), 0, 0);
    n.size = 2;
    n.modelIndex = i % 3;
    // A track of -1 means the instance follows none, and a selectedInstance of -1 means nothing is
    // selected.
    n.track = -1;
    n.animationSpeed = 1;
    D3DXMatrixIdentity(&n.rotation);
  }
  map->selectedInstance = 0;
  return map;
}

// --- Instances ---------------------------------------------------------------------------------

TEST(SceneMapEditing, ResizeMoveAndRotateTheSelection) {
  auto tracks = TracksOf(2, 7);
  auto map = MapOf(3, tracks.get());
  map->selectedInstance = 1;
  MapInstance& n = map->instances[1];
  // Taking 2 from a size of 2 would leave nothing, so the result is the smallest size, 0.05.
  map->ResizeSelected(-2);
  EXPECT_EQ(n.size, 0.05f);
  map->MoveSelected(0, 1, 0);
  EXPECT_EQ(n.position, D3DXVECTOR3(10, -1, 0)) << "the y delta is subtracted";
  n.track = 1;
  n.startSegment = 1;  // the start knot is point 3 of track 1, at (30, 1, 0)
  // The move takes the instance from (10, -1, 0) to (11, -1, 2). The offset is the start knot less
  // that position: (30, 1, 0) - (11, -1, 2) = (19, 2, -2).
  map->MoveSelected(1, 0, 2);
  EXPECT_EQ(n.trackOffset, D3DXVECTOR3(30 - 11, 1 - -1, 0 - 2));
  // x then y: the y axis turns onto +z, then onto +x.
  map->RotateSelected(90, 90, 0);
  // With row vectors the second row is where the y axis ends up. The order shows here: turning
  // about y first would leave the axis on +z, giving (0, 0, 1) instead of (1, 0, 0).
  EXPECT_NEAR(n.rotation._21, 1, 1e-6);
  EXPECT_NEAR(n.rotation._22, 0, 1e-6);
  EXPECT_NEAR(n.rotation._23, 0, 1e-6);
  map->selectedInstance = -1;
  map->ResizeSelected(5);
  EXPECT_EQ(n.size, 0.05f) << "nothing without a selection";
}

TEST(SceneMapEditing, StepsBetweenTheObjectTracksOnly) {
  // Only tracks 2 and 5 of the eight can be reached.
  auto tracks = TracksOf(8, 7);
  tracks->tracks[2].objectTrack = tracks->tracks[5].objectTrack = 1;
  auto map = MapOf(1, tracks.get());
  MapInstance& n = map->instances[0];
  struct Step {
    int from;
    float d;
    int to;
  };
  // The results fit a step repeated round the eight tracks until it meets an object track. From 5
  // by 1 it passes 6, 7, 0 and 1 to reach 2; from 2 by 7 it passes 1, 0, 7 and 6 to reach 5. 1e9
  // is a multiple of 8, so that step comes straight back to 2.
  const Step steps[] = {{5, 1, 2}, {5, -1, 2}, {2, -1, 5}, {2, 3, 5}, {0, 1, 2}, {2, 7, 5}, {2, 1e9f, 2}};
  for (const Step& s : steps) {
    n.track = s.from;
    // Both start at 1 so that the reset to 0 shows, even for the step that ends on the track it
    // began on.
    n.startSegment = n.segment = 1;
    map->StepSelectedTrack(s.d);
    EXPECT_EQ(n.track, s.to) << "from " << s.from << " by " << s.d;
    EXPECT_EQ(n.startSegment, 0);
    EXPECT_EQ(n.segment, 0);
  }
  // With no object track left the search has to end by itself and leave the binding alone.
  tracks->tracks[2].objectTrack = tracks->tracks[5].objectTrack = 0;
  n.track = 3;
  map->StepSelectedTrack(1);
  EXPECT_EQ(n.track, 3) << "no object track to go to";
}

TEST(SceneMapEditing, StartSegmentsWrapAndTheOffsetFollows) {
  auto tracks = TracksOf(2, 10);  // three segments, start knots at x = 0, 30, 60
  SetPoints(&tracks->tracks[1], 2);  // no whole segment
  auto map = MapOf(1, tracks.get());
  MapInstance& n = map->instances[0];
  n.track = 0;
  const int want[] = {1, 2, 0, 2};
  const float by[] = {1, 1, 1, -1};
  for (int i = 0; i < 4; ++i) {
    // Segment s starts at point 3s, so with the instance at x = 0 the offsets run 30, 60, 0 and
    // then 60 again after the step back from 0.
    map->StepSelectedStartSegment(by[i]);
    EXPECT_EQ(n.startSegment, want[i]);
    EXPECT_EQ(n.trackOffset.x, 30.0f * static_cast<float>(want[i]) - n.position.x);
  }
  // startSegment is still 2 from the loop, and a track without a whole segment gives no count to
  // wrap by, so the result must be 0 and not 1.
  n.track = 1;
  map->StepSelectedStartSegment(-1);
  EXPECT_EQ(n.startSegment, 0);
}

TEST(SceneMapEditing, AddDuplicateAndDeleteInstances) {
  auto map = MapOf(2);
  map->currentModel = 2;
  map->instances[2].fogStart = 5;  // left in the slot the new instance takes
  // With both angles 0 the view runs along +x, so the new instance stands at 1 + 7 = 8.
  map->AddInstance(1, 2, 3, 0, 0);
  ASSERT_EQ(map->instanceCount, 3);
  EXPECT_EQ(map->selectedInstance, 2);
  const MapInstance& added = map->instances[2];
  EXPECT_NEAR(added.position.x, 8, 1e-5) << "7 units along the view";
  EXPECT_NEAR(added.position.y, 2, 1e-5);
  EXPECT_EQ(added.size, 15.0f);
  EXPECT_EQ(added.modelIndex, 2);
  EXPECT_EQ(added.track, -1);
  EXPECT_EQ(added.maxDistance, -1.0f);
  // AddInstance does not clear the whole slot: the fog start that was already there survives.
  EXPECT_EQ(added.fogStart, 5.0f);
  map->AddInstance(0, 0, 0, 90, 90);
  EXPECT_NEAR(map->instances[3].position.y, 7, 1e-5) << "looking straight up";

  // Four instances exist by now, so the copy goes to index 4. It takes the position but starts its
  // animation from 0.
  map->selectedInstance = 1;
  map->instances[1].animationTime = 40;
  map->DuplicateSelected();
  EXPECT_EQ(map->selectedInstance, 4);
  EXPECT_EQ(map->instances[4].position, map->instances[1].position);
  EXPECT_EQ(map->instances[4].animationTime, 0.0f);

  map->selectedInstance = 1;
  map->DeleteSelected();
  EXPECT_EQ(map->instanceCount, 4);
  EXPECT_EQ(map->selectedInstance, 1);
  EXPECT_EQ(map->instances[1].size, 15.0f) << "the later ones moved down";
  map->selectedInstance = 3;
  map->DeleteSelected();
  EXPECT_EQ(map->selectedInstance, 2) << "the last one went: the new last is selected";

  // A full table turns both calls away, and the selection stays where it was as well.
  auto full = MapOf(kMaxMapInstances);
  full->AddInstance(0, 0, 0, 0, 0);
  full->DuplicateSelected();
  EXPECT_EQ(full->instanceCount, kMaxMapInstances);
  EXPECT_EQ(full->selectedInstance, 0);
}

TEST(SceneMapEditing, SelectionAndModelsWrap) {
  auto map = MapOf(3);
  map->selectedInstance = 2;
  map->SelectNext();
  EXPECT_EQ(map->selectedInstance, 0);
  map->SelectPrevious();
  // Stepping the selection also makes the selected instance's model the current one: instance 2
  // uses model 2.
  EXPECT_EQ(map->selectedInstance, 2);
  EXPECT_EQ(map->currentModel, 2);
  map->selectedInstance = -1;
  map->SelectNext();
  EXPECT_EQ(map->selectedInstance, -1);
  map->currentModel = 2;
  map->NextModel();
  EXPECT_EQ(map->currentModel, 0);
  map->PreviousModel();
  EXPECT_EQ(map->currentModel, 2);
  map->RemoveModelAnimation();
  EXPECT_STREQ(map->models[2].animationName, "none");
  map->selectedInstance = 1;
  // The speed of 1 is held to the range 0.05 to 15, whatever the size of the change.
  map->AdjustSelectedAnimationSpeed(100);
  EXPECT_EQ(map->instances[1].animationSpeed, 15.0f);
  map->AdjustSelectedAnimationSpeed(-100);
  EXPECT_EQ(map->instances[1].animationSpeed, 0.05f);
  map->ToggleSelectedFollowedOnly();
  EXPECT_EQ(map->instances[1].followedOnly, 1);
  // The pitch starts at 1 so that the 0 expected below proves it was written.
  float x = 0, y = 0, z = 0, yaw = 0, pitch = 1;
  map->GetFocusPose(&x, &y, &z, &yaw, &pitch);
  EXPECT_EQ(x, 10.0f);
  // Size 2 times 1.5 is 3, and divided by the tangent, about 0.649, it gives a pose some 4.62
  // units on the -z side of the instance.
  EXPECT_NEAR(z, -2 * 1.5f / std::tan(0.5759587f), 1e-5);
  EXPECT_EQ(yaw, 90.0f);
  EXPECT_EQ(pitch, 0.0f);
}

TEST(SceneMapEditing, BindingATrackTakesTheFirstObjectTrack) {
  auto tracks = TracksOf(3, 4);
  tracks->tracks[1].objectTrack = 1;
  tracks->tracks[1].points[0].position = D3DXVECTOR3(5, 6, 7);
  auto map = MapOf(1, tracks.get());
  MapInstance& n = map->instances[0];
  // Set beforehand to show that binding a track clears it.
  n.followedOnly = 1;
  map->ToggleSelectedTrack();
  EXPECT_EQ(n.track, 1);
  EXPECT_EQ(n.trackOffset, D3DXVECTOR3(5, 6, 7));
  EXPECT_EQ(n.followedOnly, 0);
  // Baking moves the offset into the position and zeroes it, so the sum of the two, which is the
  // track's first knot, does not change.
  map->BakeSelectedTrackOffset();
  EXPECT_EQ(n.position, D3DXVECTOR3(5, 6, 7));
  EXPECT_EQ(n.trackOffset, D3DXVECTOR3(0, 0, 0));
  map->ToggleSelectedTrack();
  EXPECT_EQ(n.track, -1);
  tracks->trackCount = 0;
  map->ToggleSelectedTrack();
  EXPECT_EQ(n.track, -1) << "no track to bind";
}

TEST(SceneMapEditing, DeletingAModelTakesItsInstances) {
  auto map = MapOf(2);
  // Three consecutive instances of model 1 between one of model 0 and one of model 2.
  const int models[6] = {0, 1, 1, 1, 2, 0};
  map->instanceCount = 6;
  // Each size equals the instance's first index, which identifies the survivors. The three
  // neighbours of model 1 catch a loop that steps on after a removal and so passes over the one
  // that moved down.
  for (int i = 0; i < 6; ++i) {
    map->instances[i].modelIndex = models[i];
    map->instances[i].size = static_cast<float>(i);
  }
  map->currentModel = 1;
  map->DeleteModel();
  EXPECT_EQ(map->modelCount, 2);
  EXPECT_STREQ(map->models[1].modelName, "model2.emd");
  EXPECT_EQ(map->models[2].modelName[0], '\0') << "the vacated slot is empty";
  ASSERT_EQ(map->instanceCount, 3);
  EXPECT_EQ(map->instances[0].size, 0.0f);
  EXPECT_EQ(map->instances[1].size, 4.0f);
  // Its model was 2; indices above the deleted slot drop by one to follow their models down.
  EXPECT_EQ(map->instances[1].modelIndex, 1);
  EXPECT_EQ(map->instances[2].modelIndex, 0);
  // The selection is dropped although instance 0, which was selected, is still there.
  EXPECT_EQ(map->selectedInstance, -1);
  map->currentModel = 1;
  map->DeleteModel();  // the last slot: the current model stays one that exists
  EXPECT_EQ(map->currentModel, 0);
  EXPECT_EQ(map->instanceCount, 2);
}

// --- Points and knots --------------------------------------------------------------------------

TEST(CamTracksEditing, PointSelectionPassesOverALoopsClosingPoint) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "loop" : "open");
    auto tracks = TracksOf(1, 7, loop);
    CamTrack& track = tracks->tracks[0];
    // The open track has seven points to step through and the loop six, and both wrap at their own
    // end.
    const int last = loop ? 5 : 6;  // a loop's point 6 is its point 0
    track.selectedPoint = last;
    tracks->SelectNextPoint();
    EXPECT_EQ(track.selectedPoint, 0);
    tracks->SelectPreviousPoint();
    EXPECT_EQ(track.selectedPoint, last);
  }
}

TEST(CamTracksEditing, InsertingAKnotAtTheEndOrBetweenTwo) {
  auto tracks = TracksOf(1, 4);
  CamTrack& track = tracks->tracks[0];
  track.selectedPoint = 3;
  // Three points are appended: the old knot's out-handle (4), the new knot's in-handle (5) and the
  // new knot (6), which becomes selected.
  tracks->InsertKnot(30, 1, 40);
  ASSERT_EQ(track.pointCount, 7);
  EXPECT_EQ(track.selectedPoint, 6);
  const TrackPoint& knot = track.points[6];
  EXPECT_EQ(knot.position, D3DXVECTOR3(30, 1, 40));
  EXPECT_EQ(knot.speed, 0.75f);
  EXPECT_EQ(knot.pause, 0.0f);
  EXPECT_EQ(knot.hasTarget, 0);
  EXPECT_NEAR(Length(track.points[5].position - knot.position), 7, 1e-4);
  ExpectInLine(track.points[5].position, knot.position, D3DXVECTOR3(30, 1, 47));  // towards the old knot
  // The old in-handle is at x = 20 and the knot at 30, so the line carries on for 7 units to 37.
  EXPECT_NEAR(track.points[4].position.x, 37, 1e-4) << "the old knot's new out-handle continues its in-handle";
  EXPECT_EQ(track.segmentCount, 2);

  track.selectedPoint = 0;
  // Between two knots the new points take indices 2, 3 and 4, and what followed moves up by three.
  tracks->InsertKnot(5, 1, 0);
  ASSERT_EQ(track.pointCount, 10);
  EXPECT_EQ(track.selectedPoint, 3);
  EXPECT_EQ(track.points[3].position, D3DXVECTOR3(5, 1, 0));
  EXPECT_NEAR(track.points[2].position.x, -2, 1e-4) << "7 units back towards knot 0";
  EXPECT_NEAR(track.points[4].position.x, 12, 1e-4);
  EXPECT_EQ(track.points[6].position, D3DXVECTOR3(30, 1, 0)) << "the old knot 3 moved up";

  auto single = TracksOf(1, 1);
  single->tracks[0].selectedPoint = 0;
  // A lone knot has no in-handle whose line could be continued, so its out-handle takes the
  // direction of the new knot.
  single->InsertKnot(0, 1, 20);
  ASSERT_EQ(single->tracks[0].pointCount, 4);
  EXPECT_NEAR(single->tracks[0].points[1].position.z, 7, 1e-4) << "the out-handle points at the new knot";

  // Three more points would exceed the limit by one.
  auto full = TracksOf(1, kMaxTrackPoints - 2);
  full->tracks[0].selectedPoint = 0;
  full->InsertKnot(0, 0, 0);
  EXPECT_EQ(full->tracks[0].pointCount, kMaxTrackPoints - 2) << "no room for three more";
}

TEST(CamTracksEditing, DeletingAKnotTakesTwoHandlesAndClosesALoopAgain) {
  auto tracks = TracksOf(1, 4);
  CamTrack& track = tracks->tracks[0];
  track.selectedPoint = 0;
  // Deleting knot 0 of an open track takes its out-handle and the next knot's in-handle with it,
  // which leaves the old knot 3 alone.
  tracks->DeleteSelectedKnot();
  ASSERT_EQ(track.pointCount, 1);
  EXPECT_EQ(track.points[0].position, D3DXVECTOR3(30, 1, 0));
  EXPECT_EQ(track.selectedPoint, 0);

  SetPoints(&track, 7, true);
  track.selectedPoint = 0;
  tracks->DeleteSelectedKnot();
  EXPECT_EQ(track.pointCount, 7) << "a loop keeps at least two segments";

  SetPoints(&track, 10, true);  // out and back once and a half: the last point on the first
  // The whole point is copied, speed included. It must come before the length is measured: from
  // (10, 0, 5) to (0, 0, 0) is about 11.18, while the uncopied point would give 10.
  track.points[9] = track.points[0];
  track.selectedPoint = 0;
  const float inHandle = Length(track.points[8].position - track.points[9].position);
  tracks->DeleteSelectedKnot();
  ASSERT_EQ(track.pointCount, 7);
  ExpectClosedOnItsFirstKnot(track, inHandle);
}

TEST(CamTracksEditing, KnotsCarryHandlesAndHandlesSwingTheirPartners) {
  auto tracks = TracksOf(1, 7, true);
  CamTrack& loop = tracks->tracks[0];
  const std::vector<D3DXVECTOR3> start = Positions(loop);
  loop.selectedPoint = 0;
  // Knot 0 carries its out-handle 1, and through the closing point 6 also the last in-handle 5.
  tracks->MoveSelectedPoint(0, 2, 0);
  for (int i : {0, 1, 5, 6}) EXPECT_EQ(loop.points[i].position.y, 2.0f) << i;
  for (int i : {2, 3, 4}) EXPECT_EQ(loop.points[i].position.y, 0.0f) << i;
  tracks->SetSelectedPoint(-3, 4, 1);
  EXPECT_EQ(loop.points[0].position, D3DXVECTOR3(-3, 4, 1));
  EXPECT_EQ(loop.points[6].position, D3DXVECTOR3(-3, 4, 1)) << "the closing point lies on the first";
  // The handle shifts by as much as its knot, here -3 in x, from 10 to 7.
  EXPECT_NEAR(loop.points[1].position.x, start[1].x - 3, 1e-5);

  loop.selectedPoint = 2;
  // Point 2 is the in-handle of knot 3 and point 4 its out-handle. Moving one turns the other
  // about the knot but keeps its length.
  const float partner = Length(loop.points[4].position - loop.points[3].position);
  tracks->SetSelectedPoint(20, 9, 9);
  EXPECT_NEAR(Length(loop.points[4].position - loop.points[3].position), partner, 1e-4);
  ExpectInLine(loop.points[2].position, loop.points[3].position, loop.points[4].position);

  loop.selectedPoint = 1;  // the loop's first out-handle swings its last in-handle
  tracks->MoveSelectedPoint(0, 0, 3);
  // Point 6 lies on point 0, so it serves as the knot between the two handles.
  ExpectInLine(loop.points[1].position, loop.points[6].position, loop.points[5].position);
}

TEST(CamTracksEditing, KnotSettingsAndClosing) {
  auto tracks = TracksOf(1, 7);
  CamTrack& track = tracks->tracks[0];
  track.selectedPoint = 3;
  // Pause is limited to 100 and speed to the range 0 to 35; values beyond are cut to the limit,
  // not refused.
  tracks->AdjustKnotPause(150);
  EXPECT_EQ(track.points[3].pause, 100.0f);
  tracks->AdjustKnotSpeed(-50);
  EXPECT_EQ(track.points[3].speed, 0.0f);
  tracks->SetKnotSpeed(40);
  EXPECT_EQ(track.points[3].speed, 35.0f);
  tracks->SetKnotTarget(1, 2, 3);
  EXPECT_EQ(track.points[3].target, D3DXVECTOR3(0, 0, 0)) << "no target to set yet";
  tracks->ToggleKnotTarget();
  tracks->SetKnotTarget(1, 2, 3);
  EXPECT_EQ(track.points[3].hasTarget, 1);
  EXPECT_EQ(track.points[3].target, D3DXVECTOR3(1, 2, 3));
  track.selectedPoint = 4;  // a handle
  tracks->SetKnotSpeed(9);
  // Handles have no settings of their own, so the speed stays at the 5 that SetPoints gave point
  // 4.
  EXPECT_EQ(track.points[4].speed, 5.0f);

  // Measured before closing, because that moves the last point from x = 60 to 0. The in-handle
  // keeps its length of 10 and goes to x = -10, opposite the out-handle at 10.
  const float reach = Length(track.points[5].position - track.points[6].position);
  tracks->ToggleClosed();
  EXPECT_EQ(track.closed, 1);
  ExpectClosedOnItsFirstKnot(track, reach);
  track.selectedPoint = 0;
  tracks->AdjustKnotPause(4);
  EXPECT_EQ(track.points[6].pause, 4.0f) << "knot 0 of a loop passes it on";
  tracks->ToggleClosed();
  EXPECT_EQ(track.closed, 0);

  // Four points make a single segment, and a loop needs at least two.
  SetPoints(&track, 4);
  tracks->ToggleClosed();
  EXPECT_EQ(track.closed, 0) << "too few points to close";
}

// --- Tracks ------------------------------------------------------------------------------------

class TrackListEditing : public EditingDeviceTest {};

TEST_F(TrackListEditing, AddAndDeleteKeepEachSlotsStrip) {
  auto tracks = TracksOf(3, 4);
  for (int t = 0; t < 3; ++t) {
    // RebuildCurrentTrack works on the current track, so each slot must be made current to get its
    // strip.
    tracks->currentTrack = t;
    tracks->RebuildCurrentTrack();
    tracks->tracks[t].objectTrack = t == 2 ? 1 : 0;
  }
  // Buffer ids belong to the slots, not to the tracks: deleting track 1 moves the data of track 2
  // down but leaves every id in place, and AddTrack takes over the one waiting in slot 2.
  const BufferId strips[3] = {tracks->tracks[0].vertexBufferId, tracks->tracks[1].vertexBufferId,
                              tracks->tracks[2].vertexBufferId};
  tracks->currentTrack = 1;
  tracks->DeleteTrack();
  EXPECT_EQ(tracks->trackCount, 2);
  EXPECT_EQ(tracks->currentTrack, 1);
  EXPECT_EQ(tracks->tracks[1].objectTrack, 1) << "track 2 moved down";
  EXPECT_EQ(tracks->tracks[1].vertexBufferId, strips[1]);
  EXPECT_EQ(tracks->tracks[2].vertexBufferId, strips[2]);
  EXPECT_EQ(tracks->tracks[2].objectTrack, 0) << "the vacated slot is empty";

  tracks->AddTrack(1, 2, 3);
  EXPECT_EQ(tracks->trackCount, 3);
  EXPECT_EQ(tracks->currentTrack, 2);
  const CamTrack& added = tracks->tracks[2];
  EXPECT_EQ(added.pointCount, 1);
  EXPECT_EQ(added.points[0].position, D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(added.points[0].speed, 0.75f);
  EXPECT_EQ(added.vertexBufferId, strips[2]);
  EXPECT_EQ(added.selectedPoint, 0) << "its one point is selected";
  tracks->NextTrack();
  EXPECT_EQ(tracks->currentTrack, 0);
  tracks->PreviousTrack();
  EXPECT_EQ(tracks->currentTrack, 2);

  tracks->currentTrack = 2;
  tracks->DeleteTrack();
  EXPECT_EQ(tracks->currentTrack, 1) << "limited to the tracks left";
  auto full = TracksOf(kMaxTracks, 1);
  full->AddTrack(0, 0, 0);
  EXPECT_EQ(full->trackCount, kMaxTracks);
}

// The camera 100 above the origin looking down: a point (x, y, z) shows at pixel
// 32 + 32 x / (100 - y), 32 - 32 z / (100 - y) of the 64 x 64 viewport.
class EditorPicking : public EditingDeviceTest {
 protected:
  void SetUp() override {
    EditingDeviceTest::SetUp();
    // The base fixture may leave no device, and then there is no camera to set.
    if (device_ != nullptr) LookDown(device_, 0, 100, 0);
  }
};

TEST_F(EditorPicking, InstancesPickTheLastCandidateAndPointsTheNearest) {
  auto map = MapOf(3);
  // MapOf leaves the pick radius alone, so a test that picks instances sets it.
  for (int i = 0; i < 3; ++i) map->instances[i].pickRadius = 2;
  map->instances[1].position = D3DXVECTOR3(20, 0, 0);  // on top of instance 2
  // Instances 1 and 2 both stand at x = 20, which shows at pixel 32 + 32 * 20 / 100 = 38.4.
  map->PickInstance(device_, 32 + 32 * 0.2f, 32);
  EXPECT_EQ(map->selectedInstance, 2);
  EXPECT_EQ(map->currentModel, 2);
  // This pixel looks at about (-94, 0, 94), far from every instance, so the miss clears the
  // selection.
  map->PickInstance(device_, 2, 2);
  EXPECT_EQ(map->selectedInstance, -1);

  auto tracks = TracksOf(1, 7, true);
  CamTrack& loop = tracks->tracks[0];
  // It shows at the same pixel as knot 0 but is 50 units from the camera instead of 100.
  loop.points[2].position = D3DXVECTOR3(0, 50, 0);  // above knot 0, nearer the camera
  tracks->PickPoint(device_, 32, 32);
  EXPECT_EQ(loop.selectedPoint, 2);
  loop.points[2].position = D3DXVECTOR3(20, 0, 5);
  // Points 0 and 6 now coincide at equal distance, so nearness cannot decide between them.
  tracks->PickPoint(device_, 32, 32);
  EXPECT_EQ(loop.selectedPoint, 0) << "not the closing point on top of it";
}

}  // namespace
}  // namespace editing_test
