// The vertex shaders the media ship compute what the scene expects of them: each is run on
// the reference interpreter and compared with the computation written out step by step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ReferenceVs.h"
#include "TestShaders.h"

namespace shadertest {

namespace {

constexpr double kPi = 3.14159265358979;

// The tests check the tokens for emptiness before they run them.
std::vector<uint32_t> LoadShader(const char* name) { return AssembleOrDie(ReadMediaShader(name)); }

// Values are narrowed to float here, as the shader sees them, while the expected results are
// worked out in double. The tolerance in ExpectNear4 absorbs the difference.
void Set(VsInputs* in, int reg, double x, double y, double z, double w) {
  in->c[reg] = Vec4{{float(x), float(y), float(z), float(w)}};
}

// c4..c7 the identity, so that the output position is the shader's point itself.
void IdentityOutputMatrix(VsInputs* in) {
  for (int i = 0; i < 4; ++i) Set(in, 4 + i, i == 0, i == 1, i == 2, i == 3);
}

// Rounds down for negative values too: Frac(-0.25) is 0.75, where fmod would give -0.25. The wave
// phases below do go negative.
double Frac(double x) { return x - std::floor(x); }
double Clamp01(double x) { return x < 0 ? 0 : x > 1 ? 1 : x; }

void ExpectNear4(const Vec4& got, const double (&want)[4], const char* what) {
  // The tolerance is 2e-4 up to a size of 1 and grows with the value beyond that, since float
  // error does too: for 123 it is about 0.025.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got.v[i], want[i], 2e-4 * std::fmax(1.0, std::fabs(want[i]))) << what << "[" << i << "]";
}

// The expected position adds four waves, each with its own phase from the vertex's x and y and the
// clock, and scales the sum by the height along the blade. The same waves, weighted by c18, shade
// the colour.
TEST(MediaShaders, GrassSwaysItsTipsAndShadesThem) {
  std::vector<uint32_t> tokens = LoadShader("grass.vsh");
  ASSERT_FALSE(tokens.empty());
  VsInputs in;
  const double clock = 12.375;
  Set(&in, 0, 0, 0.5, 1, 2);
  Set(&in, 1, clock, 0, 0, 0);
  Set(&in, 8, -0.16161616, 0.0083333, -0.00019841, 0.0000027557);
  Set(&in, 10, 1.07, 0, 0, 0);
  Set(&in, 11, 2.4, 2.4, 0, 0.25);
  Set(&in, 12, -2.2, -1.133, -0.233, -0.1);
  Set(&in, 13, 1.9, 1.9, 0.9, 0.3);
  Set(&in, 14, -0.006, -0.012, 0.024, 0.048);
  Set(&in, 15, -0.003, -0.006, -0.012, -0.048);
  Set(&in, 16, 0.225, 0.45, 0.525, 0.63);
  Set(&in, 17, 4, kPi / 2, kPi, 2 * kPi);
  Set(&in, 18, 0.35, 0.1, 0.1, 0.03);
  Set(&in, 19, 0.6, 0.7, 0.2, 0);
  IdentityOutputMatrix(&in);
  // These repeat the constants set above for use in the expected computation. A value changed in
  // one place must be changed in the other.
  const double c8[] = {-0.16161616, 0.0083333, -0.00019841, 0.0000027557};
  const double c11[] = {2.4, 2.4, 0, 0.25}, c12[] = {-2.2, -1.133, -0.233, -0.1}, c13[] = {1.9, 1.9, 0.9, 0.3};
  const double c14[] = {-0.006, -0.012, 0.024, 0.048}, c15[] = {-0.003, -0.006, -0.012, -0.048};
  const double c16[] = {0.225, 0.45, 0.525, 0.63}, c18[] = {0.35, 0.1, 0.1, 0.03};
  struct Vertex {
    double x, y, z, u, v;
  };
  // The second vertex has v = 1, so its weight is 0 and it must not move. The first, with v =
  // 0.01, moves by 0.98 of the full sway, and the third by a quarter.
  const Vertex vertices[] = {{10, 3, -7, 0, 0.01}, {-40.5, 12.25, 88, 1, 1}, {123, -4, 5, 0.5, 0.5}};
  for (const Vertex& p : vertices) {
    SCOPED_TRACE(p.x);
    in.v[0] = Vec4{{float(p.x), float(p.y), float(p.z), 1}};
    in.v[7] = Vec4{{float(p.u), float(p.v), 0, 1}};
    VsOutputs out = RunReferenceVs(tokens, in);
    double w[4], d[3] = {0, 0, 0}, l = 0;
    for (int k = 0; k < 4; ++k) {
      double phase = c14[k] * p.x + c15[k] * p.y + clock * c16[k];
      // Maps the fraction onto an angle from -pi up to 1.14 pi; the factor 1.07 is c10.x.
      double a = (Frac(phase) * 1.07 - 0.5) * 2 * kPi;
      // Follows the shader's polynomial and not std::sin, as the two part near the ends of the
      // range: at pi this gives about 0.16 where the sine is 0.
      w[k] = a + std::pow(a, 3) * c8[0] + std::pow(a, 5) * c8[1] + std::pow(a, 7) * c8[2] + std::pow(a, 9) * c8[3];
      d[0] += w[k] * c11[k];
      d[1] += w[k] * c12[k];
      d[2] += w[k] * c13[k];
      l += w[k] * c18[k];
    }
    double weight = (1 - p.v) * (1 - p.v);
    ExpectNear4(out.pos, {p.x + d[0] * weight, p.y + d[1] * weight, p.z + d[2] * weight, 1}, "position");
    // 0.6, 0.7 and 0.2 come from c19. With l = 0 both values are 0.7. The clamp is part of the
    // expectation, since a large l would take the colour out of 0 to 1.
    double redBlue = Clamp01(0.7 - 0.6 * l), greenAlpha = Clamp01(0.7 - 0.2 * l);
    ExpectNear4(out.diffuse, {redBlue, greenAlpha, redBlue, greenAlpha}, "colour");
    ExpectNear4(out.tex[0], {p.u, p.v, 0, 1}, "texture coordinates");
  }
}

// Wraps an angle into [-pi, pi) and takes the cosine series the water courses and trees use.
double SeriesCos(double angle, double pi, double inv2pi, double twoPi) {
  // For an angle of 1.5 pi the scaled value is 1.25, its fraction 0.25, and the result -pi/2,
  // which has the same cosine. The constants are parameters so that a test can pass the rounded
  // values the shader gets.
  double x = Frac((angle + pi) * inv2pi) * twoPi - pi;
  // Cut off after the sixth power and with rounded factors, so it drifts from the true cosine
  // towards the ends of the range; std::cos would not match the shader.
  return 1 - 0.5 * x * x + 0.041 * std::pow(x, 4) - 0.001388 * std::pow(x, 6);
}

TEST(MediaShaders, WaterCourseRisesInTwoWavesAndFlows) {
  std::vector<uint32_t> tokens = LoadShader("Ondrel.vsh");
  ASSERT_FALSE(tokens.empty());
  VsInputs in;
  const double t = 4.8125;
  Set(&in, 0, 0, 0.5, 1, 2);
  Set(&in, 1, t, 0, 0, 0);
  Set(&in, 20, 1.0, -0.5, 0.041, -0.001388);
  Set(&in, 21, 3.1415927, 0.15915494, 6.2831855, 10.05);
  Set(&in, 22, 5.0, 1.0, 2.0, 0.75);
  Set(&in, 23, 0.25, 0.25, 7.0, 0.75);
  IdentityOutputMatrix(&in);
  in.v[0] = Vec4{{3, 1.5, -2, 1}};
  in.v[5] = Vec4{{1, 1, 1, 0.5f}};
  // The values of u and v vary the phase of both waves, and 2.75 takes u past one repeat of the
  // texture.
  for (double u : {0.0, 0.3, 2.75}) {
    for (double v : {0.0, 1.0}) {
      in.v[7] = Vec4{{float(u), float(v), 0, 1}};
      VsOutputs out = RunReferenceVs(tokens, in);
      // The waves run against each other, one on u + v - t and the other on u + v + t. Their
      // factors 5 and 2 come from c22 and both heights of 0.25 from c23; only y is raised.
      double raise = 0.25 * SeriesCos(5 * (u + v - t), 3.1415927, 0.15915494, 6.2831855) +
                     0.25 * SeriesCos(2 * (u + v + t), 3.1415927, 0.15915494, 6.2831855);
      ExpectNear4(out.pos, {3, 1.5 + raise, -2, 1}, "position");
      ExpectNear4(out.diffuse, {1, 1, 1, 0.5}, "colour");
      // The flow is a plain shift of u by the time, with no wrapping: u = 0 gives -4.8125.
      ExpectNear4(out.tex[0], {u - t, v, 0, 1}, "texture coordinates");
    }
  }
}

// Both shaders get the same inputs and must place the corner at the same point; the inverse one
// differs in the sign of the second texture coordinate.
TEST(MediaShaders, BillboardsFaceTheCameraAndSway) {
  std::vector<uint32_t> main = LoadShader("BillBoard.vsh"), inverse = LoadShader("BillBoardInverse.vsh");
  ASSERT_FALSE(main.empty());
  ASSERT_FALSE(inverse.empty());
  VsInputs in;
  const double clock = 7.5;
  Set(&in, 0, 0, 0.5, 1, 2);
  Set(&in, 1, clock, 0, 0, 0);
  Set(&in, 20, 1, -0.5, 0.041, -0.001388);
  Set(&in, 21, 3.1415927, 0.15915494, 6.2831855, 10.5);
  Set(&in, 22, 5, 1, 2, 0.75);
  Set(&in, 23, 0.15, 0.25, 7, 0.75);
  Set(&in, 24, 1, -0.16666667, 0.0083333338, -0.0001984127);
  IdentityOutputMatrix(&in);
  // The view's rotation: a quarter turn about the vertical.
  const double view[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
  // The rotation goes into c26 to c28 one row to a register, which fixes how the expected world
  // position has to index it.
  for (int i = 0; i < 3; ++i) Set(&in, 26 + i, view[i][0], view[i][1], view[i][2], 0);
  Set(&in, 29, 0, 0, 0, 1);
  const double corner[3] = {-0.5, 1, 0}, anchor[3] = {20, 2, -3}, size = 4, sway = 0.25, uv[2] = {0.25, 0.75};
  in.v[0] = Vec4{{float(corner[0]), float(corner[1]), float(corner[2]), 1}};
  in.v[3] = Vec4{{float(anchor[0]), float(anchor[1]), float(anchor[2]), 1}};
  in.v[5] = Vec4{{1, 1, 1, 0.27450982f}};
  in.v[7] = Vec4{{float(uv[0]), float(uv[1]), 0, 1}};
  in.v[8] = Vec4{{float(size), float(sway), 0, 1}};

  // The anchor's x is part of the phase, so billboards at different x do not sway in step.
  double w = SeriesCos(clock + anchor[0], 3.1415927, 0.15915494, 6.2831855);
  // The swing is at most a few hundredths of a radian, 0.0375 times w, so the series below need no
  // wrapping.
  double a = w * 0.15 * sway;
  double cosA = 1 - 0.5 * a * a + 0.041 * std::pow(a, 4) - 0.001388 * std::pow(a, 6);
  double sinA = a - std::pow(a, 3) / 6 + std::pow(a, 5) / 120 - std::pow(a, 7) / 5040;
  // Turns the corner within the billboard's own plane, before it faces the camera, so z stays as
  // it was.
  double turned[3] = {corner[0] * cosA + corner[1] * sinA, -corner[0] * sinA + corner[1] * cosA, corner[2]};
  double world[3];
  // Each world coordinate is the turned corner dotted with one row, then scaled, then moved by the
  // anchor, which is itself not rotated. Without sway the corner (-0.5, 1, 0) would land at (20,
  // 6, -5).
  for (int i = 0; i < 3; ++i)
    world[i] = (turned[0] * view[i][0] + turned[1] * view[i][1] + turned[2] * view[i][2]) * size + anchor[i];

  VsOutputs out = RunReferenceVs(main, in);
  ExpectNear4(out.pos, {world[0], world[1], world[2], 1}, "position");
  ExpectNear4(out.tex[0], {uv[0], uv[1], 0, 1}, "texture coordinates 0");
  ExpectNear4(out.tex[1], {size, sway, 0, 1}, "texture coordinates 1");
  ExpectNear4(out.diffuse, {1, 1, 1, 0.27450982}, "colour");
  VsOutputs mirrored = RunReferenceVs(inverse, in);
  ExpectNear4(mirrored.pos, {world[0], world[1], world[2], 1}, "mirrored position");
  ExpectNear4(mirrored.tex[0], {uv[0], -uv[1], 0, 1}, "mirrored texture coordinates");
}

TEST(MediaShaders, WaterProjectsOntoTheReflection) {
  std::vector<uint32_t> bump = LoadShader("Project.vsh"), plain = LoadShader("Project2.vsh");
  ASSERT_FALSE(bump.empty());
  ASSERT_FALSE(plain.empty());
  VsInputs in;
  Set(&in, 0, 1, 0.5, 0.5, 0);
  Set(&in, 1, 1, 0.5, 0.5, 0);
  Set(&in, 2, 0.2, 0.4, 0.6, 0.8);
  IdentityOutputMatrix(&in);
  in.v[0] = Vec4{{2, -1, 4, 1}};
  in.v[7] = Vec4{{0.125, 0.625, 0, 1}};
  // The divisor is the point's z of 4, not its w of 1, and y is negated: s is (0.5 + 1) * 0.5 +
  // 0.5 = 1.25 and t is (0.25 + 1) * 0.5 + 0.5 = 1.125.
  const double s = (2.0 / 4 + 1) * 0.5 + 0.5, t = (1.0 / 4 + 1) * 0.5 + 0.5;
  VsOutputs out = RunReferenceVs(bump, in);
  ExpectNear4(out.pos, {2, -1, 4, 1}, "position");
  ExpectNear4(out.tex[0], {0.125, 0.625, 0, 1}, "bump coordinates");
  ExpectNear4(out.tex[1], {s, t, 0, 1}, "reflection coordinates");
  // The plain shader has no bump map, so its reflection coordinates move to the first set, and its
  // colour is taken from c2 and not from the vertex.
  VsOutputs flat = RunReferenceVs(plain, in);
  ExpectNear4(flat.tex[0], {s, t, 0, 1}, "reflection coordinates");
  ExpectNear4(flat.diffuse, {0.2, 0.4, 0.6, 0.8}, "colour");
}

}  // namespace
}  // namespace shadertest
