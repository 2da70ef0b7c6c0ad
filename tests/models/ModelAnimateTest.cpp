// ESA animations: the key search and interpolation, the clock's wrap, the skinning written into
// the vertex buffers, and animations that must be refused or held safe.
#include <gtest/gtest.h>

#include <cmath>

#include "BufferManager.h"
#include "ModelFixtures.h"
#include "ModelTestSupport.h"

namespace models_test {
namespace {

using modelwriter::BoneTrack;
using modelwriter::EsaFile;
using modelwriter::Quat;

constexpr float kDegrees = 3.14159265f / 180.0f;

class ModelAnimateTest : public ModelDeviceTest {
 protected:
  // The vertex of the mesh's buffer that shows `point` (its first combo).
  D3DXVECTOR3 PointInBuffer(const Model& model, int point) {
    const ModelMesh& mesh = model.meshes[0];
    return ReadVertices(mesh.vertexBuffer)[size_t(mesh.vertexBase[size_t(point)])].position;
  }
  int PointAt(const Model& model, float x, float y) {
    const std::vector<SkinPoint>& points = model.meshes[0].points;
    for (size_t i = 0; i < points.size(); ++i)
      if (points[i].position.x == x && points[i].position.y == y) return int(i);
    return -1;
  }
};

#define EXPECT_VEC_NEAR(v, ex, ey, ez)   \
  do {                                   \
    const D3DXVECTOR3 v_ = (v);          \
    EXPECT_NEAR(v_.x, (ex), 1e-5) << "x"; \
    EXPECT_NEAR(v_.y, (ey), 1e-5) << "y"; \
    EXPECT_NEAR(v_.z, (ez), 1e-5) << "z"; \
  } while (0)

TEST_F(ModelAnimateTest, SkinnedStripPosesAtThreeTimes) {
  Model model;
  ASSERT_EQ(LoadEmd(model, modelwriter::WriteEmd(StripFixture())), 0);
  ASSERT_EQ(LoadEsa(model, modelwriter::WriteEsa(StripAnimation())), 0);
  EXPECT_EQ(model.animLength, 250);
  EXPECT_EQ(model.keyInterval, 100);
  const int tip = PointAt(model, 2, 1), tipBase = PointAt(model, 2, 0), middle = PointAt(model, 1, 1),
            root = PointAt(model, 0, 1);
  // Bone 1 turns about z through the point (1, 0, 0); the tip's offset in its frame is (1, 1, 0)
  // at the top and (1, 0, 0) at the bottom. The middle column blends both bones by half.
  const struct {
    float clock, degrees;
  } times[] = {{50, 15}, {175, 52.5f}, {225, 75}};
  for (const auto& t : times) {
    SCOPED_TRACE(t.clock);
    model.SetAnimationTime(t.clock);
    model.Animate(0);
    const float c = std::cos(t.degrees * kDegrees), s = std::sin(t.degrees * kDegrees);
    EXPECT_VEC_NEAR(PointInBuffer(model, tip), 1 + c - s, s + c, 0);
    EXPECT_VEC_NEAR(PointInBuffer(model, tipBase), 1 + c, s, 0);
    EXPECT_VEC_NEAR(PointInBuffer(model, middle), 0.5f * 1 + 0.5f * (1 - s), 0.5f * 1 + 0.5f * c, 0);
    EXPECT_VEC_NEAR(PointInBuffer(model, root), 0, 1, 0);
    // Normals follow their first influence: the middle's is bone 0's, unturned.
    const std::vector<ModelVertex> v = ReadVertices(model.meshes[0].vertexBuffer);
    const ModelVertex& tipVertex = v[size_t(model.meshes[0].vertexBase[size_t(tip)])];
    EXPECT_VEC_NEAR(tipVertex.normal, 0, 0, -1);
    EXPECT_VEC_NEAR(tipVertex.tangent, 0, -1, 0);  // (-1, 0, 0) x normal
  }
  // Past the length the clock wraps: 240 + 20 is 10, a turn of 3 degrees.
  model.SetAnimationTime(240);
  model.Animate(20);
  EXPECT_FLOAT_EQ(model.animTime, 10);
  const float c = std::cos(3 * kDegrees), s = std::sin(3 * kDegrees);
  EXPECT_VEC_NEAR(PointInBuffer(model, tipBase), 1 + c, s, 0);
}

// One bone whose position keys move it along x by 10 per key; the vertex at (1, 0, 0) shows it.
EsaFile SteppedAnimation(int32_t length, int32_t interval, int keys) {
  EsaFile file;
  file.length = length;
  file.keyInterval = interval;
  BoneTrack track;
  for (int k = 0; k < keys; ++k) {
    const int32_t time = k + 1 == keys ? length : k * interval;
    track.positions.push_back({time, {10.0f * float(k), 0, 0}});
    track.rotations.push_back({time, Quat{}});
  }
  file.tracks = {track};
  return file;
}

TEST_F(ModelAnimateTest, KeySearchInterpolatesByThePositionKeysTimes) {
  Model model;
  ASSERT_EQ(LoadEmd(model, modelwriter::WriteEmd(OneBoneFixture())), 0);
  ASSERT_EQ(LoadEsa(model, modelwriter::WriteEsa(SteppedAnimation(466, 100, 6))), 0);
  const struct {
    float clock, wrapped, boneX;
  } cases[] = {
      {250, 250, 25},                    // keys 2 and 3, t = 0.5
      {430, 430, 40 + 10 * 30.0f / 66},  // keys 4 and 5, t = 30 / 66
      {466, 466, 50},                    // the length itself is not wrapped: keys 4 and 5, t = 1
      {500, 34, 3.4f},                   // wraps to 34
      {932, 466, 50},                    // a multiple of the length rests on the length
      {-100, 366, 36.6f},                // a negative clock wraps into the animation
      {466.0f * 8589934592.0f, 466, 50},  // where subtracting the length changes nothing any more
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock);
    model.SetAnimationTime(c.clock);
    model.Animate(0);
    EXPECT_FLOAT_EQ(model.animTime, c.wrapped);
    EXPECT_NEAR(model.bones[0].matrix._41, c.boneX, 1e-4);
    EXPECT_NEAR(PointInBuffer(model, 0).x, 1 + c.boneX, 1e-4);
  }
  EXPECT_GE(Model::WrapClock(-1e-9f, 466), 0.0f);
  EXPECT_LT(Model::WrapClock(-1e-9f, 466), 466.0f);
}

TEST_F(ModelAnimateTest, ShortTracksAndEqualKeyTimesStayFinite) {
  Model model;
  ASSERT_EQ(LoadEmd(model, modelwriter::WriteEmd(OneBoneFixture())), 0);
  const struct {
    const char* name;
    EsaFile file;
    float clock, boneX;
  } cases[] = {
      // 300 is a multiple of 100: the clock at the length asks for key 4 of 4; the last is held.
      {"clock at a length that is a multiple of the interval", SteppedAnimation(300, 100, 4), 300, 30},
      {"one key is a constant pose", SteppedAnimation(300, 100, 1), 150, 0},
      {"tracks shorter than the clock needs hold their last key", SteppedAnimation(900, 100, 3), 650, 20},
      {"no keys at all: identity", [] {
         EsaFile f = SteppedAnimation(300, 100, 1);
         f.tracks[0] = {};
         return f;
       }(), 150, 0},
      {"two keys at the same time", [] {
         EsaFile f = SteppedAnimation(300, 100, 4);
         f.tracks[0].positions[2].time = 100;
         return f;
       }(), 150, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(LoadEsa(model, modelwriter::WriteEsa(c.file)), 0);
    model.SetAnimationTime(c.clock);
    model.Animate(0);
    EXPECT_NEAR(model.bones[0].matrix._41, c.boneX, 1e-4);
    EXPECT_EQ(model.bones[0].matrix._11, 1.0f);
    EXPECT_TRUE(std::isfinite(PointInBuffer(model, 0).x));
  }
}

TEST_F(ModelAnimateTest, SlerpTakesTheShorterArc) {
  Model model;
  ASSERT_EQ(LoadEmd(model, modelwriter::WriteEmd(OneBoneFixture())), 0);
  EsaFile file = SteppedAnimation(150, 100, 2);
  // 0 and 40 degrees about z, the second stored as its negation (the same turn).
  const Quat q = modelwriter::QuatFromAxisAngle({0, 0, 1}, 40 * kDegrees);
  file.tracks[0].rotations[1].rotation = {-q.x, -q.y, -q.z, -q.w};
  for (auto& key : file.tracks[0].positions) key.position = {0, 0, 0};
  ASSERT_EQ(LoadEsa(model, modelwriter::WriteEsa(file)), 0);
  model.SetAnimationTime(75);  // half way
  model.Animate(0);
  EXPECT_VEC_NEAR(PointInBuffer(model, 0), std::cos(20 * kDegrees), std::sin(20 * kDegrees), 0);
}

TEST_F(ModelAnimateTest, BrokenAnimationsAreRefusedAndTheModelKeepsItsPose) {
  Model model;
  ASSERT_EQ(LoadEmd(model, modelwriter::WriteEmd(StripFixture())), 0);
  const std::vector<ModelVertex> bind = ReadVertices(model.meshes[0].vertexBuffer);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"length 0", [] {
         EsaFile f = StripAnimation();
         f.length = 0;
         return modelwriter::WriteEsa(f);
       }()},
      {"negative interval", [] {
         EsaFile f = StripAnimation();
         f.keyInterval = -5;
         return modelwriter::WriteEsa(f);
       }()},
      {"one track for two bones", [] {
         EsaFile f = StripAnimation();
         f.tracks.pop_back();
         return modelwriter::WriteEsa(f);
       }()},
      {"wrong magic", [] {
         std::vector<uint8_t> b = modelwriter::WriteEsa(StripAnimation());
         b[0] = 'x';
         return b;
       }()},
      {"huge key count", [] {
         std::vector<uint8_t> b = modelwriter::WriteEsa(StripAnimation());
         b[14] = b[15] = b[16] = 0xFF;
         b[17] = 0x0F;
         return b;
       }()},
      {"cut short", [] {
         std::vector<uint8_t> b = modelwriter::WriteEsa(StripAnimation());
         b.resize(b.size() - 1);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadEsa(model, c.bytes), E_FAIL);
    EXPECT_EQ(model.animationLoaded, 0);
    EXPECT_EQ(model.bones[0].positionKeys.size(), 0u);
    model.Animate(100);
    EXPECT_EQ(model.animTime, 0.0f) << "no animation: the clock does not move";
  }
  const std::vector<ModelVertex> after = ReadVertices(model.meshes[0].vertexBuffer);
  ASSERT_EQ(after.size(), bind.size());
  for (size_t i = 0; i < bind.size(); ++i) EXPECT_EQ(after[i].position.x, bind[i].position.x);
}

TEST_F(ModelAnimateTest, AZeroPoseKeepsTheLastPositionAndStopStopsTheClock) {
  Model model;
  ASSERT_EQ(LoadEmd(model, modelwriter::WriteEmd(OneBoneFixture())), 0);
  EsaFile file = SteppedAnimation(300, 100, 4);
  file.tracks[0].positions[2].position = {-1, 0, 0};  // at 200 the point (1, 0, 0) sits at 0
  ASSERT_EQ(LoadEsa(model, modelwriter::WriteEsa(file)), 0);
  model.SetAnimationTime(150);
  model.Animate(0);
  const float before = PointInBuffer(model, 0).x;
  model.Animate(50);
  EXPECT_EQ(PointInBuffer(model, 0).x, before) << "a blended position of exactly zero is not written";
  EXPECT_EQ(PointInBuffer(model, 1).x, -1.0f);
  model.StopAnimation();
  model.Animate(30);
  EXPECT_EQ(model.animTime, 200.0f);
}

}  // namespace
}  // namespace models_test
