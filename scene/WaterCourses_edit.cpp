// Water courses: the editor's mouse handling, point moves and widths.
#include "EditGeometry.h"
#include "WaterCourses.h"

namespace {

constexpr float kMouseStep = 0.25f;  // world units per unit of mouse motion
constexpr float kWheelStep = 0.005f;  // half-width per unit of wheel motion
constexpr float kPickBoxHalf = 2;  // clip units around a point

D3DXVECTOR3 At(const WaterCoursePoint& p) { return D3DXVECTOR3(p.x, p.y, p.z); }

}  // namespace

void WaterCourses::MoveSelectedPoint(float dx, float dy, float dz) {
  rebuildCount = 2;
  WaterCourse* course = SelectedCourse();
  if (course == nullptr) return;
  const int p = course->pointCount < kMaxCoursePoints ? course->pointCount : kMaxCoursePoints;
  const int s = course->selectedPoint;
  if (s < 0 || s >= p) return;
  int moved[5];
  const int count = CarriedPoints(s, p, course->closed != 0, moved);
  for (int k = 0; k < count; ++k) {
    WaterCoursePoint& point = course->points[moved[k]];
    point.x += dx;
    point.y += dy;
    point.z += dz;
  }
  WaterCoursePoint* points = course->points;
  KeepOppositeHandleInLine(
      s, p, course->closed != 0, [&](int i) { return At(points[i]); },
      [&](int i, const D3DXVECTOR3& to) {
        points[i].x = to.x;
        points[i].y = to.y;
        points[i].z = to.z;
      });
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
