// "Models\kolokol.EMD": a bronze church bell hung in a cranked oak yoke, with its iron straps,
// clapper and the gudgeons it swings on.
//
// Model frame: y up, the bell's mouth on y = 0, the axle along z. The scene turns the model
// about its box centre (about z, by up to 15 degrees either way), so the yoke's arms come down
// to hold the gudgeons exactly at the box's middle height: the bell swings from its axle. The
// scene scales the box (lip to the top strap, 1.23 here) to 45 high: the bell is then about 37
// across (x), the gudgeons span 51 along z.
//
// Textures: "bell_bronze.jpg" (v runs along the profile: the shaded inside, the lip, then the
// outside with its bands, up to the crown), "bell_oak.jpg" (the yoke) and the shared
// "iron_fittings.jpg".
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

enum BellMaterial { kBronze, kOak, kIron };

constexpr int kSegments = 36;
constexpr float kTopStrap = 1.231f;  // the highest point: the box's top
constexpr float kAxle = kTopStrap / 2;  // the box's centre height, where the bell turns

// The bell's section (radius, height): inside from the crown down to the mouth, across the
// lip, then the outside up to the crown. Walking it this way puts the inside's front inwards.
std::vector<ProfilePoint> BellProfile() {
  return {
      {0.000f, 0.905f}, {0.150f, 0.895f}, {0.235f, 0.820f}, {0.255f, 0.700f}, {0.275f, 0.560f},
      {0.310f, 0.400f}, {0.370f, 0.220f}, {0.420f, 0.100f}, {0.455f, 0.000f, true},
      {0.502f, 0.000f, true}, {0.508f, 0.035f}, {0.488f, 0.090f}, {0.440f, 0.180f}, {0.390f, 0.300f},
      {0.345f, 0.450f}, {0.318f, 0.600f}, {0.304f, 0.740f}, {0.296f, 0.850f, true}, {0.262f, 0.915f},
      {0.190f, 0.960f}, {0.090f, 0.982f}, {0.000f, 0.988f}};
}

// Where along the profile (0..1, the texture's v) each point lies.
std::vector<float> ProfileV(const std::vector<ProfilePoint>& profile) {
  std::vector<float> v(profile.size(), 0);
  for (size_t i = 1; i < profile.size(); ++i)
    v[i] = v[i - 1] + std::hypot(profile[i].radius - profile[i - 1].radius, profile[i].y - profile[i - 1].y);
  for (float& x : v) x /= v.back();
  return v;
}

float ProfileLength(const std::vector<ProfilePoint>& profile) {
  float length = 0;
  for (size_t i = 1; i < profile.size(); ++i)
    length += std::hypot(profile[i].radius - profile[i - 1].radius, profile[i].y - profile[i - 1].y);
  return length;
}

void AddBell(MeshBuilder& b) {
  const std::vector<ProfilePoint> profile = BellProfile();
  AddLathe(b, kBronze, Matrix{}, profile, kSegments, 3, 1 / ProfileLength(profile));
  // The canon that joins the crown to the yoke.
  AddLathe(b, kBronze, Matrix{}, {{0.0f, 0.97f, true}, {0.10f, 0.97f, true}, {0.10f, 1.06f, true}, {0.0f, 1.06f}},
           16, 1, 0.2f);
}

void AddClapper(MeshBuilder& b) {
  AddRod(b, kIron, {0, 0.90f, 0}, {0, 0.19f, 0}, 0.024f, 8, 3);
  std::vector<ProfilePoint> ball;
  for (int k = 0; k <= 8; ++k) {
    const float a = 3.14159265f * float(k) / 8;  // from the bottom up
    ball.push_back({0.066f * std::sin(a), 0.145f - 0.066f * std::cos(a)});
  }
  AddLathe(b, kIron, Matrix{}, ball, 12, 1, 2);
}

// The cranked yoke: a beam over the crown and two arms down to the axle, with the gudgeons.
void AddYoke(MeshBuilder& b) {
  constexpr float kBeamBottom = 1.05f, kBeamTop = 1.22f, kArmZ = 0.51f;
  AddBox(b, kOak, Translation({0, (kBeamBottom + kBeamTop) / 2, 0}), {0.13f, (kBeamTop - kBeamBottom) / 2, 0.56f},
         2.5f);
  const float armBottom = kAxle - 0.1f;
  for (float side : {-1.0f, 1.0f}) {
    AddBox(b, kOak, Translation({0, (armBottom + kBeamBottom) / 2, side * kArmZ}),
           {0.11f, (kBeamBottom - armBottom) / 2, 0.05f}, 2.5f);
    // An iron band round the arm's foot, and the gudgeon through it.
    AddBox(b, kIron, Translation({0, armBottom + 0.07f, side * kArmZ}), {0.116f, 0.075f, 0.056f}, 4);
    AddRod(b, kIron, {0, kAxle, side * 0.56f}, {0, kAxle, side * 0.70f}, 0.04f, 10, 4);
  }
}

// Iron straps down the beam's sides and over its top, which hold the bell's canon to it.
void AddStraps(MeshBuilder& b) {
  for (float z : {-0.15f, 0.15f}) {
    for (float side : {-1.0f, 1.0f})
      AddBox(b, kIron, Translation({side * 0.138f, 1.0925f, z}), {0.008f, 0.1325f, 0.05f}, 4);
    AddBox(b, kIron, Translation({0, kTopStrap - 0.006f, z}), {0.146f, 0.006f, 0.05f}, 4);
  }
}

EmdFile BuildBell() {
  EmdFile file;
  file.materials = TexturedMaterials({"bell_bronze.jpg", "bell_oak.jpg", "iron_fittings.jpg"});
  MeshBuilder b("kolokol");
  AddBell(b);
  AddClapper(b);
  AddYoke(b);
  AddStraps(b);
  file.meshes.push_back(b.mesh());
  return file;
}

// ---- Textures -------------------------------------------------------------------------------

constexpr int kTextureSize = 256;

// A raised line across the outside at profile height v0: lit above, shaded below.
float BandShade(float v, float v0) {
  const float d = (v - v0) * kTextureSize;
  if (d > -3 && d < 0) return 1.3f;
  if (d >= 0 && d < 3) return 0.6f;
  return 1.0f;
}

Canvas PaintBronze() {
  const std::vector<ProfilePoint> profile = BellProfile();
  const std::vector<float> v = ProfileV(profile);
  const float lip = v[9];  // the outside starts here
  auto outsideAt = [&](float y) {  // v of the outside at height y
    for (size_t i = 10; i < profile.size(); ++i)
      if (profile[i].y >= y) {
        const float t = (y - profile[i - 1].y) / (profile[i].y - profile[i - 1].y);
        return v[i - 1] + (v[i] - v[i - 1]) * t;
      }
    return 1.0f;
  };
  const float bands[] = {outsideAt(0.05f), outsideAt(0.075f), outsideAt(0.10f), outsideAt(0.70f),
                         outsideAt(0.80f), outsideAt(0.83f)};
  const float scriptLow = outsideAt(0.71f), scriptHigh = outsideAt(0.79f);
  const Colour bronze{0.56f, 0.40f, 0.21f, 1}, patina{0.27f, 0.45f, 0.38f, 1}, inside{0.26f, 0.18f, 0.10f, 1};
  Canvas c(kTextureSize, kTextureSize, bronze);
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x) {
      const float u = (float(x) + 0.5f) / kTextureSize, vv = (float(y) + 0.5f) / kTextureSize;
      const float n = FractalNoise(u * 8, vv * 8, 8, 4, 61);
      if (vv < lip) {
        c.At(x, y) = ScaledColour(inside, 0.8f + 0.4f * n);
        continue;
      }
      Colour colour = ScaledColour(bronze, 0.85f + 0.3f * n);
      // Verdigris runs down from the shoulder in streaks.
      const float streak = FractalNoise(u * 24, vv * 2, 24, 3, 67);
      const float height = (vv - lip) / (1 - lip);
      colour = MixColour(colour, patina, std::clamp((streak - 0.45f) * 2.2f, 0.0f, 1.0f) * (0.3f + 0.6f * height));
      for (float band : bands) colour = ScaledColour(colour, BandShade(vv, band));
      // The inscription: a row of small cast letters between two lines.
      if (vv > scriptLow && vv < scriptHigh) {
        const float letter = u * 48 - std::floor(u * 48);
        const float stroke = LatticeValue(int(u * 48) % 48, int((vv - scriptLow) / (scriptHigh - scriptLow) * 3), 71);
        if (letter > 0.2f && letter < 0.75f && stroke > 0.35f) colour = ScaledColour(colour, 1.3f);
      }
      c.At(x, y) = colour;
    }
  return c;
}

Canvas PaintOak() {
  const Colour dark{0.30f, 0.22f, 0.15f, 1}, light{0.55f, 0.44f, 0.32f, 1};
  Canvas c(kTextureSize, kTextureSize, dark);
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x) {
      const float u = (float(x) + 0.5f) / kTextureSize, v = (float(y) + 0.5f) / kTextureSize;
      const float wobble = FractalNoise(u * 3, v * 2, 3, 3, 81) * 5;
      const float grain = 0.5f + 0.5f * std::sin((v * 30 + wobble) * 3.14159265f);
      const float weather = FractalNoise(u * 16, v * 16, 16, 3, 83);
      c.At(x, y) = MixColour(dark, light, 0.55f * grain + 0.45f * weather);
    }
  return c;
}

}  // namespace

bool WriteBell(const std::string& archive) {
  return WriteModelFile(archive, "kolokol.EMD", BuildBell()) &&
         WriteModelTexture(archive, "bell_bronze.jpg", PaintBronze()) &&
         WriteModelTexture(archive, "bell_oak.jpg", PaintOak());
}

}  // namespace mediagen
