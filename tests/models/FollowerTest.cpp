// The track follower: a run of steps against an independent walk in double precision, and the
// cases the walk must get exactly right (the end of a segment, pauses, the end of a track,
// targets, the turn of the heading).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CamTracks.h"
#include "ModelTestSupport.h"
#include "TrackFixtures.h"

namespace models_test {
namespace {

using scenefiles::Track;

constexpr double kPi = 3.14159265358979323846;

struct Vec {
  double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Length(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The follower as the text describes it, in doubles: knot speeds blended over the arc length,
// pauses with their overshoot, the walk along 150 chords and the turn of the heading.
class ReferenceFollower {
 public:
  explicit ReferenceFollower(const Track& track) : track_(track) {
    segments_ = int(track.points.size() - 1) / 3;
    for (int s = 0; s < segments_; ++s) {
      double length = 0;
      Vec previous = At(s, 1);
      for (int k = 1; k <= 150; ++k) {
        const Vec p = At(s, 1 - k / 150.0);
        length += Length(p - previous);
        previous = p;
      }
      lengths_.push_back(length);
    }
  }

  void Start(int s) {
    segment_ = s;
    distance_ = 0;
    pause_ = track_.points[size_t(3 * s)].pause;
    position_ = At(s, 1);
    Turn(Direction(At(s, 0.965) - position_), 1.0);
  }

  void Advance(double dt, double turnRate) {
    finished_ = false;
    if (dt == 0) dt = 0.0001;
    if (pause_ > 0) {
      pause_ -= dt;
      if (pause_ < 0) {
        dt = -pause_;
        pause_ = 0;
      }
    }
    if (pause_ == 0) {
      const double a = Speed(3 * segment_), b = Speed(3 * segment_ + 3);
      speed_ = std::max(0.01, distance_ / lengths_[size_t(segment_)] * (b - a) + a);
      distance_ += dt * speed_;
      while (distance_ > lengths_[size_t(segment_)]) {
        distance_ -= lengths_[size_t(segment_)];
        if (++segment_ >= segments_) {
          segment_ = 0;
          finished_ = true;
        }
        pause_ = track_.points[size_t(3 * segment_)].pause;
      }
    }
    double walked = 0, chord = 0;
    int i = -1;
    Vec previous = At(segment_, 1);
    while (walked < distance_) {
      ++i;
      const Vec p = At(segment_, 1 - i / 150.0);
      chord = Length(p - previous);
      walked += chord;
      previous = p;
    }
    if (i < 0) {
      position_ = At(segment_, 1);
      return;
    }
    const double u = (i - 1) + (distance_ - (walked - chord)) / chord;
    position_ = At(segment_, 1 - u / 150);
    if (walked == distance_) return;
    const Track& t = track_;
    const auto& knot = t.points[size_t(3 * segment_)];
    Vec d = At(segment_, 1 - (u + 0.035) / 150) - position_;
    if (knot.hasTarget && useTargets) d = Vec{knot.target.x, knot.target.y, knot.target.z} - position_;
    Turn(Direction(d), dt * turnRate);
  }

  Vec position_{};
  double yaw_ = 0, pitch_ = 0, distance_ = 0;
  int segment_ = 0;
  bool finished_ = false, useTargets = true;

 private:
  double Speed(int point) const { return track_.points[size_t(point)].speed; }
  Vec At(int s, double t) const {
    const auto P = [&](int i) {
      const auto& p = track_.points[size_t(3 * s + i)].position;
      return Vec{p.x, p.y, p.z};
    };
    const double w0 = t * t * t, w1 = 3 * t * t * (1 - t), w2 = 3 * t * (1 - t) * (1 - t),
                 w3 = (1 - t) * (1 - t) * (1 - t);
    return {w0 * P(0).x + w1 * P(1).x + w2 * P(2).x + w3 * P(3).x,
            w0 * P(0).y + w1 * P(1).y + w2 * P(2).y + w3 * P(3).y,
            w0 * P(0).z + w1 * P(1).z + w2 * P(2).z + w3 * P(3).z};
  }
  static Vec Direction(Vec d) {
    const double l = Length(d);
    return {d.x / l, d.y / l, d.z / l};
  }
  // Turns the share k of the way to the direction d (k >= 1: all the way).
  void Turn(Vec d, double k) {
    const double pitchGoal = std::asin(d.y) * 180 / kPi;
    double yawGoal = std::atan2(d.z, d.x) * 180 / kPi;
    if (yawGoal < 0) yawGoal += 360;
    pitch_ = k < 1 ? pitch_ + k * (pitchGoal - pitch_) : pitchGoal;
    double diff = yawGoal - yaw_;
    while (diff > 180) diff -= 360;
    while (diff < -180) diff += 360;
    yaw_ += k < 1 ? k * diff : diff;
    if (yaw_ >= 360) yaw_ -= 360;
    if (yaw_ < 0) yaw_ += 360;
  }

  const Track& track_;
  std::vector<double> lengths_;
  int segments_ = 0;
  double pause_ = 0, speed_ = 0;
};

double Radians(double degrees) { return degrees * kPi / 180; }

// Degrees between two headings, the short way round.
double YawGap(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

class FollowerTest : public ModelDeviceTest {
 protected:
  std::unique_ptr<CamTracks> Load(const std::vector<Track>& file) {
    auto tracks = std::make_unique<CamTracks>();
    const std::vector<uint8_t> bytes = scenefiles::WriteTracks(file);
    EXPECT_EQ(tracks->Load(nullptr, "tracks", MallocCopy(bytes), uint32_t(bytes.size())), 0);
    return tracks;
  }
};

TEST_F(FollowerTest, StepsFollowAnIndependentWalk) {
  const std::vector<Track> file = CurvedTracks();
  auto follower = Load(file);
  ReferenceFollower reference(file[0]);
  follower->StartTrack(0, 0);
  reference.Start(0);
  EXPECT_NEAR(Radians(follower->yaw), Radians(reference.yaw_), 1e-4);
  EXPECT_NEAR(Radians(follower->pitch), Radians(reference.pitch_), 1e-4);
  // Frames of 16 to 40 ms; the run crosses the pause at knot 1 and the target of knot 2, and
  // passes the track's end.
  bool finishedOnce = false;
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    const float dt = 0.16f + 0.08f * float(step % 4);
    follower->Advance(dt);
    reference.Advance(dt, 0.125);
    ASSERT_EQ(follower->segment, reference.segment_);
    ASSERT_EQ(follower->finished != 0, reference.finished_);
    finishedOnce |= reference.finished_;
    ASSERT_NEAR(follower->distance, reference.distance_, 1e-4);
    ASSERT_NEAR(follower->position.x, reference.position_.x, 1e-4);
    ASSERT_NEAR(follower->position.y, reference.position_.y, 1e-4);
    ASSERT_NEAR(follower->position.z, reference.position_.z, 1e-4);
    // The heading looks a few hundredths of a chord ahead, a difference of near points that
    // single precision resolves to about 1e-4 degrees: angles are compared in radians.
    ASSERT_NEAR(Radians(follower->pitch), Radians(reference.pitch_), 1e-4);
    ASSERT_NEAR(Radians(follower->yaw), Radians(reference.yaw_), 1e-4);
  }
  EXPECT_TRUE(finishedOnce);
}

TEST_F(FollowerTest, ADistanceOfTheWholeSegmentEndsExactlyOnItsLastSample) {
  auto follower = Load(CurvedTracks());
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    follower->StartTrack(0, s);
    follower->pauseTimer = 5;  // waiting: the step only places the follower
    follower->SetFollowerState(0, s, follower->tracks[0].segmentLength[s], 0, 0);
    follower->Advance(0.1f);
    const D3DXVECTOR3& end = follower->tracks[0].points[3 * s + 3].position;
    EXPECT_EQ(follower->position.x, end.x);
    EXPECT_EQ(follower->position.y, end.y);
    EXPECT_EQ(follower->position.z, end.z);
  }
}

TEST_F(FollowerTest, APauseAtAKnotIsWaitedOutAndItsOvershootMoves) {
  auto follower = Load(CurvedTracks());
  for (const float dt : {0.5f, 0.6f}) {
    SCOPED_TRACE(dt);
    follower->StartTrack(0, 1);  // knot 3 waits 1.5
    const float yaw = follower->yaw, pitch = follower->pitch;
    for (int call = 0; call < 2; ++call) {
      follower->Advance(dt);
      EXPECT_EQ(follower->distance, 0.0f);
      EXPECT_EQ(follower->position.x, 10.0f) << "on the knot";
      EXPECT_EQ(follower->yaw, yaw);
      EXPECT_EQ(follower->pitch, pitch);
    }
    follower->Advance(dt);  // 1.5: exactly used up (dt 0.5), or 0.3 left over (dt 0.6)
    // The whole step moves when the wait ends on it exactly, else the overshoot; at knot speed 2.5.
    EXPECT_NEAR(follower->distance, (dt == 0.5f ? 0.5f : 0.3f) * 2.5f, 1e-5);
  }
}

TEST_F(FollowerTest, AClosedTrackWrapsAndSignalsTheEndOnce) {
  auto follower = Load(CurvedTracks());
  follower->StartTrack(1, 3);
  const float last = follower->tracks[1].segmentLength[3];
  follower->SetFollowerState(1, 3, last - 0.1f, follower->yaw, follower->pitch);
  follower->Advance(0.5f);  // 1 unit at speed 2: past the end
  EXPECT_EQ(follower->segment, 0);
  EXPECT_EQ(follower->finished, 1);
  EXPECT_NEAR(follower->distance, 0.9f, 1e-4);
  EXPECT_NEAR(follower->position.x, 10, 0.05f) << "just past the first knot";
  follower->Advance(0.5f);
  EXPECT_EQ(follower->finished, 0);
  // One step over more than a segment crosses several boundaries.
  follower->Advance(20.0f);
  EXPECT_EQ(follower->segment, 2);
  EXPECT_EQ(follower->finished, 0);
}

TEST_F(FollowerTest, TargetsTurnTheHeadingOnlyWhenUsed) {
  std::vector<Track> file = CurvedTracks();
  file[0].points[0].hasTarget = true;
  file[0].points[0].target = {0, 0, 10};  // due +z from the first knot
  auto follower = Load(file);
  follower->StartTrack(0, 0);
  EXPECT_FLOAT_EQ(follower->yaw, 90);
  EXPECT_FLOAT_EQ(follower->pitch, 0);
  follower->turnRate = 100;  // turn all the way each step
  follower->Advance(0.5f);
  const D3DXVECTOR3 p = follower->position;
  EXPECT_NEAR(follower->yaw, std::atan2(10 - p.z, -p.x) * 180 / kPi, 1e-3) << "towards the target";
  follower->useTargets = 0;
  follower->StartTrack(0, 0);
  EXPECT_NEAR(follower->yaw, 36.87f, 1) << "along the curve, towards its first handle";
}

TEST_F(FollowerTest, TheHeadingTurnsTheShortWayAndStaysInRange) {
  // Due -10 degrees of yaw: a track along (cos 350, 0, sin 350).
  const float c = std::cos(350 * float(kPi) / 180), s = std::sin(350 * float(kPi) / 180);
  const std::vector<Track> file = {{false, false, false, 0, StraightSegment({0, 0, 0}, {30 * c, 0, 30 * s}, 1)}};
  auto follower = Load(file);
  follower->StartTrack(0, 0);
  EXPECT_NEAR(follower->yaw, 350, 1e-3);
  follower->yaw = 10;
  follower->turnRate = 1;
  follower->Advance(0.5f);  // half the gap of -20
  EXPECT_NEAR(YawGap(follower->yaw, 0), 0, 1e-3);
  follower->Advance(0.5f);
  EXPECT_NEAR(follower->yaw, 355, 1e-3);
  EXPECT_GE(follower->yaw, 0.0f);
  EXPECT_LT(follower->yaw, 360.0f);
  follower->Advance(2.0f);  // k = 2: the goal at once
  EXPECT_NEAR(follower->yaw, 350, 1e-3);
}

TEST_F(FollowerTest, SlowKnotsStillCreepAndAZeroStepMovesALittle) {
  const std::vector<Track> file = {{false, false, false, 0, StraightSegment({0, 0, 0}, {3, 0, 0}, 0)}};
  auto follower = Load(file);
  follower->StartTrack(0, 0);
  follower->Advance(1);
  EXPECT_FLOAT_EQ(follower->speed, 0.01f);
  EXPECT_FLOAT_EQ(follower->distance, 0.01f);
  follower->Advance(0);
  EXPECT_FLOAT_EQ(follower->distance, 0.01f + 0.0001f * 0.01f);
}

TEST_F(FollowerTest, NoTracksLeaveTheFollowerStillAndFinite) {
  auto follower = Load({});
  follower->position = D3DXVECTOR3(1, 2, 3);
  follower->yaw = 45;
  follower->StartTrack(0, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(follower->Advance(0.16f), 0);
  EXPECT_EQ(follower->position.x, 1.0f);
  EXPECT_EQ(follower->yaw, 45.0f);
  EXPECT_EQ(follower->finished, 0);
  EXPECT_TRUE(std::isfinite(follower->pitch));
  // A start segment past the track's end, the same.
  auto tracks = Load(CurvedTracks());
  tracks->StartTrack(0, 7);
  tracks->Advance(0.16f);
  EXPECT_EQ(tracks->position.x, 0.0f);
}

}  // namespace
}  // namespace models_test
