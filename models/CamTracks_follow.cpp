// CamTracks: the follower. Single precision throughout and in this order: the walk along a
// segment repeats the arc-length sums exactly, so a distance equal to a segment's length ends
// on its last sample.
#include <cmath>

#include "CamTracks.h"
#include "MathUtils.h"

namespace {

constexpr float kMinimumSpeed = 0.01f;
constexpr float kIdleStep = 0.0001f;  // a step of 0 time still moves a little
constexpr float kLookParameter = 0.965f;  // StartTrack looks 3.5 % of the parameter ahead
constexpr float kLookAhead = 0.035f;  // Advance looks that share of a chord ahead
constexpr float kShortest = 1e-12f;  // shorter look directions give no heading

float ChordParameter(float chords) { return 1.0f - chords / static_cast<float>(kArcChords); }

D3DXVECTOR3 Minus(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return D3DXVECTOR3(a.x - b.x, a.y - b.y, a.z - b.z); }

// The heading of the unit direction d: pitch from asin (clamped: a rounded unit vector may
// reach just past 1), yaw in [0, 360) from atan2.
float PitchOf(const D3DXVECTOR3& d) {
  const float y = d.y > 1.0f ? 1.0f : d.y < -1.0f ? -1.0f : d.y;
  return std::asin(y) / kDegreesToRadians;
}

float YawOf(const D3DXVECTOR3& d) {
  float yaw = std::atan2(d.z, d.x) / kDegreesToRadians;
  if (yaw < 0.0f) yaw += 360.0f;
  if (yaw >= 360.0f) yaw -= 360.0f;
  return yaw;
}

// d / |d|, or false when it has no length to divide by.
bool Unit(D3DXVECTOR3* d) {
  const float length = Vec3Length(*d);
  if (!(length > kShortest)) return false;
  *d = D3DXVECTOR3(d->x / length, d->y / length, d->z / length);
  return true;
}

// The goal less the current yaw, brought into [-180, 180].
float YawDifference(float goal, float yaw) {
  float current = yaw;
  if (current > 360.0f) current -= 360.0f;
  if (current < 0.0f) current += 360.0f;
  float diff = goal - current;
  if (std::fabs(diff) > 540.0f) diff = std::fmod(diff, 360.0f);  // only a yaw copied in from nowhere
  while (diff > 180.0f) diff -= 360.0f;
  while (diff < -180.0f) diff += 360.0f;
  return diff;
}

}  // namespace

void CamTracks::StartTrack(int track, int startSegment) {
  currentTrack = track;
  finished = 0;
  distance = 0.0f;
  segment = startSegment;
  // Nothing to stand on: the follower stays as it is.
  if (!Followable(track) || startSegment < 0 || startSegment >= tracks[track].segmentCount) return;
  const CamTrack& t = tracks[track];
  const TrackPoint& knot = t.points[3 * startSegment];
  pauseTimer = knot.pause;
  D3DXVECTOR3 P[4];
  SegmentControlPoints(t, startSegment, P);
  D3DXVECTOR3 look;
  if (knot.hasTarget != 0 && useTargets != 0) {
    position = knot.position;
    look = knot.target;
  } else {
    position = BezierPoint(1.0f, P);
    look = BezierPoint(kLookParameter, P);
  }
  D3DXVECTOR3 d = Minus(look, position);
  if (!Unit(&d)) return;  // looking at itself: the heading stays
  pitch = PitchOf(d);
  yaw = YawOf(d);
}

int CamTracks::Advance(float dt) {
  finished = 0;
  if (!Followable(currentTrack) || segment < 0 || segment >= tracks[currentTrack].segmentCount) return 0;
  const CamTrack& track = tracks[currentTrack];
  if (dt == 0.0f) dt = kIdleStep;

  // Pause: the overshoot of the wait becomes this step's time.
  if (pauseTimer > 0.0f) {
    pauseTimer -= dt;
    if (pauseTimer < 0.0f) {
      dt = -pauseTimer;
      pauseTimer = 0.0f;
    }
  }

  // Movement at the knots' speeds blended by the share of the segment covered.
  if (pauseTimer == 0.0f) {
    if (!std::isfinite(distance)) distance = 0.0f;
    const float length = track.segmentLength[segment];
    const float startSpeed = track.points[3 * segment].speed, endSpeed = track.points[3 * segment + 3].speed;
    speed = (distance / length) * (endSpeed - startSpeed) + startSpeed;
    if (speed < kMinimumSpeed) speed = kMinimumSpeed;
    distance += dt * speed;
    int passed = 0;
    while (distance > track.segmentLength[segment]) {
      // A step of more than a whole lap takes the whole laps off at once.
      if (++passed > track.segmentCount) {
        float lap = 0.0f;
        for (int s = 0; s < track.segmentCount; ++s) lap += track.segmentLength[s];
        distance = std::fmod(distance, lap);
        passed = 0;
        if (!(distance > track.segmentLength[segment])) break;
      }
      distance -= track.segmentLength[segment];
      segment += 1;
      if (segment >= track.segmentCount) {
        segment = 0;
        finished = 1;
      }
      pauseTimer = track.points[3 * segment].pause;
    }
  }

  // Position: the arc-length table's chords walked again up to the distance.
  D3DXVECTOR3 P[4];
  SegmentControlPoints(track, segment, P);
  float walked = 0.0f, chord = 0.0f;
  D3DXVECTOR3 previous = BezierPoint(1.0f, P);
  int i = -1;
  while (walked < distance && i < kArcChords) {
    i += 1;
    const D3DXVECTOR3 p = BezierPoint(ChordParameter(static_cast<float>(i)), P);
    chord = Vec3Length(Minus(p, previous));
    walked += chord;
    previous = p;
  }
  if (i < 0) {
    position = P[0];  // distance 0: on the start knot
    return 0;
  }
  const float u = static_cast<float>(i - 1) + (distance - (walked - chord)) / chord;
  position = BezierPoint(ChordParameter(u), P);

  // Heading, turned a share k of the way towards the curve ahead (or the knot's target).
  if (walked == distance || chord == 0.0f) return 0;
  D3DXVECTOR3 d = Minus(BezierPoint(ChordParameter(u + kLookAhead), P), position);
  const TrackPoint& knot = track.points[3 * segment];
  if (knot.hasTarget != 0 && useTargets != 0) d = Minus(knot.target, position);
  if (!Unit(&d)) return 0;  // no direction: the heading stays
  const float k = dt * turnRate;
  const float pitchGoal = PitchOf(d);
  const float pitchDiff = pitchGoal - pitch;
  if (std::fabs(k * pitchDiff) < std::fabs(pitchDiff))
    pitch += k * pitchDiff;
  else
    pitch = pitchGoal;
  const float yawDiff = YawDifference(YawOf(d), yaw);
  if (std::fabs(yawDiff) * k <= std::fabs(yawDiff))
    yaw += yawDiff * k;
  else
    yaw += yawDiff;
  if (yaw >= 360.0f) yaw -= 360.0f;
  if (yaw < 0.0f) yaw += 360.0f;
  return 0;
}

void CamTracks::SetFollowerState(int track, int newSegment, float newDistance, float newYaw, float newPitch) {
  currentTrack = track;
  segment = newSegment;
  distance = newDistance;
  yaw = newYaw;
  pitch = newPitch;
}
