// Water courses: the band and the editor's lines of each course, built along its curve.
#include <cmath>

#include "BufferManager.h"
#include "MathUtils.h"
#include "WaterCourses.h"

namespace {

constexpr DWORD kYellow = 0xffffff00;
constexpr DWORD kWhite = 0xffffffff;
constexpr DWORD kClear = 0x00ffffff;  // white, fully transparent
constexpr int kLineCurveSamples = 50;
constexpr float kRadiansToDegrees = 57.29578f;

D3DXVECTOR3 Position(const WaterCoursePoint& p) { return D3DXVECTOR3(p.x, p.y, p.z); }

void SegmentPoints(const WaterCourse& course, int s, D3DXVECTOR3 P[4]) {
  for (int k = 0; k < 4; ++k) P[k] = Position(course.points[3 * s + k]);
}

LitVertex LineVertex(const D3DXVECTOR3& p, DWORD colour) {
  return LitVertex(p, D3DXVECTOR3(0, 0, 0), 0, 0, colour);
}

// The heading of the step d from cur back to prev (at), in degrees within [0, 360). A step of
// no length, or no longer than the rounding of coordinates of at's size (samples of a segment
// whose points coincide), has no direction of its own and keeps `heading`.
float StepHeading(const D3DXVECTOR3& d, float length, const D3DXVECTOR3& at, float heading) {
  const float rounding = 1e-5f * (std::fabs(at.x) + std::fabs(at.y) + std::fabs(at.z));
  if (!(length > rounding) || !std::isfinite(length)) return heading;
  const float h = std::atan2(d.z / length, d.x / length) * kRadiansToDegrees;
  return h < 0 ? h + 360 : h;
}

// The band's two vertices across the curve at `at`: left (heading + 90 degrees) with v = 1,
// right (heading - 90) with v = 0, level with the curve.
void WritePair(LitVertex* out, const D3DXVECTOR3& at, float heading, float halfWidth, float u, DWORD colour) {
  const float left = (heading + 90) * kDegreesToRadians, right = (heading - 90) * kDegreesToRadians;
  const D3DXVECTOR3 a(at.x + std::cos(left) * halfWidth, at.y, at.z + std::sin(left) * halfWidth);
  const D3DXVECTOR3 b(at.x + std::cos(right) * halfWidth, at.y, at.z + std::sin(right) * halfWidth);
  out[0] = LitVertex(a, D3DXVECTOR3(0, 0, 0), u, 1, colour);
  out[1] = LitVertex(b, D3DXVECTOR3(0, 0, 0), u, 0, colour);
}

}  // namespace

void WriteCourseLines(const WaterCourse& course, LitVertex* lines) {
  const int segments = (course.pointCount - 1) / 3;
  for (int s = 0; s < segments; ++s) {
    D3DXVECTOR3 P[4];
    SegmentPoints(course, s, P);
    LitVertex* out = lines + kCourseLineVerticesPerSegment * s;
    const D3DXVECTOR3 head[5] = {P[0], P[1], P[0], P[0], P[0]};
    for (const D3DXVECTOR3& p : head) *out++ = LineVertex(p, kYellow);
    for (int k = 0; k < kLineCurveSamples; ++k)
      *out++ = LineVertex(BezierPoint(1.0f - static_cast<float>(k) / (kLineCurveSamples - 1), P), kWhite);
    const D3DXVECTOR3 tail[3] = {P[3], P[2], P[3]};
    for (const D3DXVECTOR3& p : tail) *out++ = LineVertex(p, kYellow);
  }
}

// The band starts at each segment's first knot and samples the curve N - 1 times; every pair
// stands at the sample before the step it is oriented by. The fading alpha of an open course's
// last segment runs from 255 at its first pair to trunc(255 / (N - 1)) at its last.
int WriteCourseBand(const WaterCourse& course, int samplesPerSegment, LitVertex* strip) {
  const int N = samplesPerSegment;
  const int segments = (course.pointCount - 1) / 3;
  if (course.pointCount < 4 || N < 2) return 0;
  const float steps = static_cast<float>(N - 1);
  float length = 0, heading = 0;
  int pairs = 0;
  LitVertex first[2];
  D3DXVECTOR3 prev(0, 0, 0);
  for (int s = 0; s < segments; ++s) {
    D3DXVECTOR3 P[4];
    SegmentPoints(course, s, P);
    const float w0 = course.points[3 * s].halfWidth, w3 = course.points[3 * s + 3].halfWidth;
    const bool fading = s == segments - 1 && course.closed == 0;
    prev = P[0];
    for (int k = 1; k < N; ++k) {
      const float share = static_cast<float>(k) / steps;
      const D3DXVECTOR3 cur = BezierPoint(1.0f - share, P);
      const D3DXVECTOR3 d = prev - cur;
      const float step = Vec3Length(d);
      heading = StepHeading(d, step, prev, heading);
      const float w = w0 + share * (w3 - w0);
      const DWORD alpha = fading ? static_cast<DWORD>((1.0f - static_cast<float>(k - 1) / steps) * 255.0f) : 255;
      LitVertex* out = strip + 2 * pairs;
      WritePair(out, prev, heading, w, length / course.textureLength, alpha << 24 | 0x00ffffff);
      if (s == 0 && k == 1) first[0] = out[0], first[1] = out[1];
      ++pairs;
      length += step;
      prev = cur;
    }
  }
  LitVertex* out = strip + 2 * pairs;
  const float u = length / course.textureLength;
  if (course.closed != 0) {
    out[0] = first[0], out[1] = first[1];
    out[0].u = out[1].u = u;
    out[0].colour = out[1].colour = kWhite;
  } else {
    WritePair(out, prev, heading, course.points[3 * segments].halfWidth, u, kClear);
  }
  return pairs + 1;
}

void WaterCourses::BuildCourseGeometry(int index) {
  if (index < 0 || index >= CoursesInUse()) return;
  WaterCourse& course = courses[index];
  const int segments = (course.pointCount - 1) / 3;
  if (course.pointCount < 4 || course.pointCount > kMaxCoursePoints || samplesPerSegment < 2) return;
  course.segmentCount = segments;
  course.stripPairCount = 0;
  g_bufferManager.CreateVertexBuffer(&course.lineBuffer, kLitVertexFvf,
                                     static_cast<UINT>(CourseLineVertices(segments)));
  g_bufferManager.CreateVertexBuffer(&course.stripBuffer, kLitVertexFvf,
                                     static_cast<UINT>(CourseStripVertices(segments, samplesPerSegment)));
  auto* lines = static_cast<LitVertex*>(g_bufferManager.LockVertexBuffer(course.lineBuffer));
  auto* strip = static_cast<LitVertex*>(g_bufferManager.LockVertexBuffer(course.stripBuffer));
  for (int p = 0; p <= 3 * segments; ++p) course.builtPoints[p] = course.points[p];
  if (lines != nullptr && strip != nullptr) {
    WriteCourseLines(course, lines);
    course.stripPairCount = WriteCourseBand(course, samplesPerSegment, strip);
  }
  if (lines != nullptr) g_bufferManager.UnlockVertexBuffer(course.lineBuffer);
  if (strip != nullptr) g_bufferManager.UnlockVertexBuffer(course.stripBuffer);
}
