/*
 * Builds control points for curve segments laid end to end: each third point is a knot shared by
 * two neighbours, with two handles between. The camera track addresses its knots by index (0, 3,
 * 6, 9), so inserting a point shifts them.
 */
#include "TrackFixtures.h"

namespace models_test {

using scenefiles::Track;
using scenefiles::TrackPoint;
using scenefiles::Vec3;

std::vector<TrackPoint> StraightSegment(Vec3 a, Vec3 b, float speed) {
  std::vector<TrackPoint> points;
  // float(i) keeps the division from truncating: the factors are 0, 1/3, 2/3 and 1.
  for (int i = 0; i < 4; ++i) points.push_back({a + float(i) / 3 * (b - a), false, {}, speed, 0});
  return points;
}

std::vector<Track> CurvedTracks() {
  Track camera;
  const Vec3 p[10] = {{0, 0, 0},   {4, 0.5f, 3},  {7, 1.5f, 6},  {10, 2, 5},  {13, 2.5f, 4},
                      {16, 5, 0},  {18, 6, -4},   {20, 7, -8},   {24, 4, -1}, {25, 3, 2}};
  for (const Vec3& point : p) camera.points.push_back({point, false, {}, 0, 0});
  camera.points[0].speed = 1.0f;
  camera.points[3].speed = 2.5f;
  camera.points[3].pause = 1.5f;
  camera.points[6].speed = 0.5f;
  camera.points[6].hasTarget = true;
  camera.points[6].target = {30, 10, 10};
  camera.points[9].speed = 1.5f;
  Track loop;
  loop.closed = loop.objectTrack = true;
  const float k = 10 * 0.5523f;  // handles that make a near-circle of four segments
  const Vec3 c{0, 5, 0};
  const Vec3 knots[4] = {{10, 0, 0}, {0, 0, 10}, {-10, 0, 0}, {0, 0, -10}};
  const Vec3 tangents[4] = {{0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}};
  for (int s = 0; s < 4; ++s) {
    const Vec3 a = c + knots[s], b = c + knots[(s + 1) % 4];
    loop.points.push_back({a, false, {}, 2, 0});
    loop.points.push_back({a + k * tangents[s], false, {}, 2, 0});
    // Tangents point onward, so this handle steps back from b: for s = 0 it is (5.523, 5, 10).
    loop.points.push_back({b - k * tangents[(s + 1) % 4], false, {}, 2, 0});
  }
  // Repeating the first point closes the loop at 13 points, 4 * 3 + 1.
  loop.points.push_back(loop.points[0]);
  return {camera, loop};
}

}  // namespace models_test
