// Water courses: the editor's mouse handling, point moves and widths.
#include "EditGeometry.h"
#include "WaterCourses.h"

namespace {

constexpr float kMouseStep = 0.25f;  // world units per unit of mouse motion
constexpr float kWheelStep = 0.005f;  // half-width per unit of wheel motion
constexpr float kPickBoxHalf = 2;  // clip units around a point

D3DXVECTOR3 At(const WaterCoursePoint& p) { return D3DXVECTOR3(p.x, p.y, p.z); }

// The partner handle swung into line through the knot along from - to (its half-width stays).
void SwingAway(WaterCoursePoint* points, int partner, int knot, int from, int to) {
  const D3DXVECTOR3 swung = SwungHandle(At(points[partner]), At(points[knot]), At(points[from]) - At(points[to]));
  points[partner].x = swung.x;
  points[partner].y = swung.y;
  points[partner].z = swung.z;
}

// The handle on the other side of the knot shared with handle s follows it; only points that
// exist are touched.
void KeepHandlesInLine(WaterCourse* course, int s, int p) {
  WaterCoursePoint* points = course->points;
  const bool closed = course->closed != 0;
  if (s % 3 == 2 && s != p - 2) {
    if (s + 2 < p) SwingAway(points, s + 2, s + 1, s + 1, s);
  } else if (s == p - 2 && closed) {
    SwingAway(points, 1, 0, s + 1, s);
  } else if (s % 3 == 1 && s / 3 != 0) {
    SwingAway(points, s - 2, s - 1, s - 1, s);
  } else if (s == 1 && closed) {
    SwingAway(points, p - 2, p - 1, 0, 1);
  }
}

}  // namespace

void WaterCourses::MoveSelectedPoint(float dx, float dy, float dz) {
  rebuildCount = 2;
  WaterCourse* course = SelectedCourse();
  if (course == nullptr) return;
  const int p = course->pointCount < kMaxCoursePoints ? course->pointCount : kMaxCoursePoints;
  const int s = course->selectedPoint;
  if (s < 0 || s >= p) return;
  // The point, and for a knot the handles it carries (on a closed course knot 0 also carries
  // the closing knot and its in-handle); each once.
  int moved[5] = {s};
  int count = 1;
  auto carry = [&](int i) {
    if (i < 0 || i >= p) return;
    for (int k = 0; k < count; ++k)
      if (moved[k] == i) return;
    moved[count++] = i;
  };
  if (s % 3 == 0 && p > 1) {
    const int lastKnot = (p - 1) / 3;
    if (s / 3 != 0) carry(s - 1);
    if (s / 3 != lastKnot) carry(s + 1);
    if (s == 0 && course->closed != 0) {
      carry(p - 1);
      carry(p - 2);
    }
  }
  for (int k = 0; k < count; ++k) {
    WaterCoursePoint& point = course->points[moved[k]];
    point.x += dx;
    point.y += dy;
    point.z += dz;
  }
  if (p > 1) KeepHandlesInLine(course, s, p);
}

void WaterCourses::AdjustSelectedWidth(float delta) {
  rebuildCount = 2;
  WaterCourse* course = SelectedCourse();
  if (course == nullptr) return;
  const int s = course->selectedPoint;
  if (s < 0 || s >= course->pointCount || s >= kMaxCoursePoints || s % 3 != 0) return;
  float& width = course->points[s].halfWidth;
  width += delta;
  if (width < kMinCourseHalfWidth) width = kMinCourseHalfWidth;
}

void WaterCourses::HandleMouse(IDirect3DDevice8* device, int32_t dx, int32_t dy, int32_t wheel, BYTE button, int32_t,
                               float mouseX, float mouseY) {
  WaterCourse* course = SelectedCourse();
  if (editMode == 0 || course == nullptr) return;
  if (course->selectedPoint != -1) {
    const float mx = moveX != 0 && dx != 0 ? static_cast<float>(dx) * kMouseStep : 0;
    const float my = moveY != 0 && dy != 0 ? static_cast<float>(dy) * kMouseStep : 0;
    const float mz = moveZ != 0 && dx != 0 ? static_cast<float>(dx) * kMouseStep : 0;  // z follows dx too
    if (mx != 0 || my != 0 || mz != 0) MoveSelectedPoint(mx, my, mz);
    if (editWidth != 0 && wheel != 0) AdjustSelectedWidth(static_cast<float>(wheel) * kWheelStep);
  }
  if (button != 0) PickPoint(device, course, mouseX, mouseY);
}

// The last point in index order whose box holds the cursor wins; the closing point of a closed
// course is the first point and cannot be picked itself.
void WaterCourses::PickPoint(IDirect3DDevice8* device, WaterCourse* course, float mouseX, float mouseY) {
  if (device == nullptr) return;
  const D3DXMATRIX m = WorldViewProjection(device);
  course->selectedPoint = -1;
  const int p = course->pointCount < kMaxCoursePoints ? course->pointCount : kMaxCoursePoints;
  for (int j = 0; j < p; ++j) {
    if (course->closed != 0 && j == p - 1) continue;
    D3DXVECTOR4 c;
    const D3DXVECTOR3 at = At(course->builtPoints[j]);
    D3DXVec3Transform(&c, &at, &m);
    if (ScreenBoxHolds(c, kPickBoxHalf, 0.5f, 0.5f, mouseX, mouseY)) course->selectedPoint = j;
  }
}
