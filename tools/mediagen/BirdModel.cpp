// "Models\Bird.emd" and "Models\Bird.esa": a gull whose wings flap, skinned to five bones.
//
// Model frame: the bird flies towards +x (the heading a ride gives it), y up, wings along z.
// Bones: 0 the body; 1 and 2 the inner and outer left wing (+z), 3 and 4 the right wing. Bone
// matrices are absolute model-space transforms: the inner wing turns about the shoulder, the
// outer wing about the elbow on top of it. In the bind pose the wings are spread level, so the
// box (what the map's size scales) is the spread bird: 1.9 across, 1.1 long, 0.19 high.
//
// The animation is one wing beat of 466 ms, keyed every 40 ms; its last key equals its first,
// so it loops without a step. Texture "bird.jpg": the body in u 0..0.5 (around) and v (tail to
// beak), the wings' upper side in u 0.5..0.75 and their underside in u 0.75..1, v from root to
// tip.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Canvas.h"
#include "MeshBuilder.h"
#include "ModelMedia.h"
#include "Shapes.h"
#include "TextureNoise.h"

namespace mediagen {
namespace {

using namespace modelwriter;

constexpr float kPi = 3.14159265f;
constexpr float kDegrees = kPi / 180;
constexpr int kBody = 0;
constexpr int32_t kBeatLength = 466, kKeyInterval = 40;
constexpr Vec3 kShoulder{0.06f, 0.035f, 0.07f}, kElbow{0.03f, 0.05f, 0.42f};
constexpr int kSpanSteps = 10, kChordSteps = 4;

// The body's section along x (tail to beak tip) as (radius, x).
std::vector<ProfilePoint> BodyProfile() {
  return {{0.000f, -0.370f}, {0.022f, -0.360f}, {0.055f, -0.250f}, {0.085f, -0.100f}, {0.095f, 0.050f},
          {0.080f, 0.170f},  {0.055f, 0.250f},  {0.050f, 0.300f},  {0.058f, 0.350f},  {0.050f, 0.400f},
          {0.030f, 0.435f},  {0.018f, 0.445f, true}, {0.004f, 0.530f}, {0.000f, 0.535f}};
}

float ProfileLength(const std::vector<ProfilePoint>& p, size_t upTo) {
  float length = 0;
  for (size_t i = 1; i <= upTo && i < p.size(); ++i)
    length += std::hypot(p[i].radius - p[i - 1].radius, p[i].y - p[i - 1].y);
  return length;
}

// The lathe's axis (its y) along the model's x; its x becomes the model's y (the back, u = 0).
Matrix AlongX() {
  Matrix m;
  const Vec3 rows[3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r) {
    m.m[r][0] = rows[r].x;
    m.m[r][1] = rows[r].y;
    m.m[r][2] = rows[r].z;
  }
  return m;
}

void AddBody(MeshBuilder& b) {
  b.SetSkin({{kBody, 1}});
  const std::vector<ProfilePoint> profile = BodyProfile();
  AddLathe(b, 0, AlongX(), profile, 16, 0.5f, 1 / ProfileLength(profile, profile.size()));
  // The tail: a thin fan behind the body, white like it.
  const float y = 0.005f, h = 0.006f;
  const Vec3 up{0, 1, 0}, down{0, -1, 0};
  const Vec2 white{0.25f, 0.05f};
  const Vec3 root0{-0.30f, y, -0.05f}, root1{-0.30f, y, 0.05f}, end0{-0.56f, y, -0.11f}, end1{-0.56f, y, 0.11f};
  const Vec3 top{0, h, 0};
  b.AddQuad(0, {root0 + top, up, white}, {root1 + top, up, white}, {end1 + top, up, white}, {end0 + top, up, white});
  b.AddQuad(0, {root0 - top, down, white}, {root1 - top, down, white}, {end1 - top, down, white},
            {end0 - top, down, white});
}

// The wing's shape at the span fraction t (0 root, 1 tip): leading and trailing edge x, the
// height of its middle, and its half thickness.
struct WingSection {
  float leading, trailing, y, half;
};
WingSection SectionAt(float t) {
  const float leading = 0.14f - 0.24f * t * t;
  const float chord = 0.26f * (1 - 0.75f * std::pow(t, 2.5f));
  return {leading, leading - chord, 0.035f + 0.03f * t, 0.014f * (1 - 0.7f * t)};
}
float SpanZ(float t) { return 0.07f + 0.88f * t; }

// A point of the wing's upper (+1) or lower (-1) surface at span t, chord fraction c.
Vec3 WingPoint(float t, float c, float surface, float side) {
  const WingSection s = SectionAt(t);
  // sin(kPi) is a hair below 0 in single precision, and pow of a negative number is NaN.
  const float camber = std::pow(std::max(0.0f, std::sin(kPi * c)), 0.7f);
  const float lift = surface > 0 ? s.half * camber : -0.35f * s.half * camber;
  return {s.leading + (s.trailing - s.leading) * c, s.y + lift, side * SpanZ(t)};
}

// Body, inner or outer wing by the distance from the body, blended across shoulder and elbow.
std::vector<SkinWeight> WingWeights(Vec3 p, int inner, int outer) {
  const float z = std::fabs(p.z);
  auto blend = [](int a, int b, float t) { return std::vector<SkinWeight>{{a, 1 - t}, {b, t}}; };
  if (z < 0.09f) return {{kBody, 1}};
  if (z < 0.16f) return blend(kBody, inner, (z - 0.09f) / 0.07f);
  if (z < 0.36f) return {{inner, 1}};
  if (z < 0.48f) return blend(inner, outer, (z - 0.36f) / 0.12f);
  return {{outer, 1}};
}

void AddWing(MeshBuilder& b, float side, int inner, int outer) {
  b.SetSkinFunction([inner, outer](Vec3 p) { return WingWeights(p, inner, outer); });
  for (float surface : {1.0f, -1.0f}) {
    const float u0 = surface > 0 ? 0.5f : 0.75f;
    for (int i = 0; i < kSpanSteps; ++i)
      for (int j = 0; j < kChordSteps; ++j) {
        const float t[2] = {float(i) / kSpanSteps, float(i + 1) / kSpanSteps};
        const float c[2] = {float(j) / kChordSteps, float(j + 1) / kChordSteps};
        const int order[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        Corner q[4];
        for (int k = 0; k < 4; ++k) {
          const float ti = t[order[k][0]], cj = c[order[k][1]];
          const Vec3 p = WingPoint(ti, cj, surface, side);
          // Normals from the surface's own slopes, facing up on the upper side.
          const Vec3 dt = WingPoint(std::min(ti + 0.01f, 1.0f), cj, surface, side) -
                          WingPoint(std::max(ti - 0.01f, 0.0f), cj, surface, side);
          const Vec3 dc = WingPoint(ti, std::min(cj + 0.01f, 1.0f), surface, side) -
                          WingPoint(ti, std::max(cj - 0.01f, 0.0f), surface, side);
          Vec3 n = Normalize(Cross(dt, dc));
          if (n.y * surface < 0) n = -n;
          q[k] = {p, n, {u0 + 0.25f * cj, ti}};
        }
        b.AddQuad(0, q[0], q[1], q[2], q[3]);
      }
  }
}

// Bone matrices at `time` ms: the wings beat about their shoulders, the outer wings follow a
// little later, and the body bobs against the beat.
Matrix BonePose(int32_t time, size_t bone, bool bind) {
  const float phase = 2 * kPi * float(time) / float(kBeatLength);
  const float lift = bind ? 0 : (32 * std::sin(phase) + 5) * kDegrees;
  const float fold = bind ? 0 : 18 * std::sin(phase - 0.9f) * kDegrees;
  const float bob = bind ? 0 : -0.02f * std::sin(phase);
  const Matrix body = Translation({0, bob, 0});
  if (bone == size_t(kBody)) return body;
  const float side = bone <= 2 ? 1.0f : -1.0f;
  const Vec3 shoulder{kShoulder.x, kShoulder.y, side * kShoulder.z}, elbow{kElbow.x, kElbow.y, side * kElbow.z};
  // Turning about +x lifts the +z side for a negative angle.
  const Matrix innerWing = Multiply(Multiply(RotationAxis({1, 0, 0}, -side * lift), Translation(shoulder)), body);
  if (bone == 1 || bone == 3) return innerWing;
  return Multiply(Multiply(RotationAxis({1, 0, 0}, -side * fold), Translation(elbow - shoulder)), innerWing);
}

constexpr size_t kBones = 5;

EmdFile BuildBird() {
  EmdFile file;
  file.materials = TexturedMaterials({"bird.jpg"});
  file.bones = {{"body", 0}, {"wing_left", 0}, {"wing_left_tip", 0}, {"wing_right", 0}, {"wing_right_tip", 0}};
  MeshBuilder b("bird");
  std::vector<Matrix> bind;
  for (size_t bone = 0; bone < kBones; ++bone) bind.push_back(BonePose(0, bone, true));
  b.SetBindPose(bind);
  AddBody(b);
  AddWing(b, 1, 1, 2);
  AddWing(b, -1, 3, 4);
  file.meshes.push_back(b.mesh());
  return file;
}

EsaFile BuildBeat() {
  return SampleAnimation(kBeatLength, kKeyInterval, kBones,
                         [](int32_t time, size_t bone) { return BonePose(time, bone, false); });
}

Canvas PaintBird() {
  const std::vector<ProfilePoint> profile = BodyProfile();
  const float total = ProfileLength(profile, profile.size());
  const float beak = ProfileLength(profile, 11) / total, head = ProfileLength(profile, 8) / total;
  const Colour white{0.94f, 0.94f, 0.92f, 1}, grey{0.60f, 0.63f, 0.68f, 1}, black{0.08f, 0.08f, 0.09f, 1};
  const Colour yellow{0.95f, 0.75f, 0.20f, 1};
  constexpr int kSize = 256;
  Canvas c(kSize, kSize, white);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
      const float n = 0.92f + 0.12f * FractalNoise(u * 16, v * 16, 16, 3, 91);
      Colour colour = white;
      if (u < 0.5f) {
        const float up = std::cos(u / 0.5f * 2 * kPi);  // 1 on the back, -1 underneath
        if (up > 0.55f && v > 0.12f && v < head) colour = grey;
        if (v > beak) colour = yellow;
      } else if (u < 0.75f) {
        colour = v > 0.82f ? (v > 0.93f && std::fabs(u - 0.6f) < 0.04f ? white : black) : grey;
      } else if (v > 0.88f) {
        colour = ScaledColour(black, 1.8f);
      }
      c.At(x, y) = ScaledColour(colour, n);
    }
  // The eyes, on either side of the head.
  for (float eye : {0.125f, 0.375f}) c.Disc(eye * kSize, head * kSize + 2, 2.2f, black);
  return c;
}

}  // namespace

bool WriteBird(const std::string& archive) {
  return WriteModelFile(archive, "Bird.emd", BuildBird()) &&
         WriteAnimationFile(archive, "Bird.esa", BuildBeat(), kBones) &&
         WriteModelTexture(archive, "bird.jpg", PaintBird());
}

}  // namespace mediagen
