// Where the sun's glow and flare land for a few sun directions and views, their sizes and their
// colours, against values worked out by hand; and what is not drawn.
#include <gtest/gtest.h>

#include <cstring>

#include "SceneViews.h"
#include "Sun.h"

namespace {

using sky_test::SceneProjection;
using sky_test::ViewAlong;

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// The sun as the scene loads it, at (azimuth, elevation).
Sun LoadedSun(float azimuth, float elevation) {
  Sun sun;
  sun.Load();  // no archive here: the textures stay empty, the values are set
  sun.azimuth = azimuth;
  sun.elevation = elevation;
  sun.distance = 100.0f;
  return sun;
}

TEST(SunPlacement, GlowPositionAndSizeForSeveralViews) {
  const struct {
    const char* what;
    float azimuth, elevation, yaw, pitch;
    float angle, x, y, height;
  } cases[] = {
      // Straight on: 1.1 viewport heights tall, centred.
      {"straight at the sun", -28, 25, -28, 25, 0, 0.5f, 0.5f, 1.1f},
      // Sun 10 degrees above the view: v = (0, 100 sin 10, 100 cos 10), w = vz + 1;
      // y = (1 - vy 2.4750868 / w) / 2, height 0.35 + 12/22 x 0.75.
      {"10 degrees above", 90, 0, 90, -10, 10, 0.5f, 0.28398122f, 0.75909091f},
      // 22 degrees to the left: x = (1 - 100 cos 68 x 1.9626106 / (100 sin 68 + 1)) / 2.
      {"22 degrees aside", 90, 0, 68, 0, 22, 0.10775740f, 0.5f, 0.35f},
      // Still drawn just inside the 32-degree cone, its centre off the left edge.
      {"31.9 degrees aside", 90, 0, 58.1f, 0, 31.9f, -0.10369782f, 0.5f, 0.35f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Sun sun = LoadedSun(c.azimuth, c.elevation);
    const SunPlacement at = sun.Place(Identity(), ViewAlong(D3DXVECTOR3(0, 0, 0), c.yaw, c.pitch), SceneProjection());
    ASSERT_TRUE(at.visible);
    EXPECT_NEAR(at.angleFromView, c.angle, 2e-3);
    EXPECT_NEAR(at.x, c.x, 1e-4);
    EXPECT_NEAR(at.y, c.y, 1e-4);
    EXPECT_NEAR(at.glowHeight, c.height, 1e-4);
    const SpriteRect glow = sun.GlowRect(at);
    EXPECT_NEAR(glow.width, 0.75f * c.height, 1e-4);
    EXPECT_NEAR(glow.left + glow.width / 2, c.x, 1e-4);
    EXPECT_NEAR(glow.top + glow.height / 2, c.y, 1e-4);
  }
}

TEST(SunPlacement, NothingBehindTheViewerOrPastTheMaximumAngle) {
  const struct {
    const char* what;
    float yaw, pitch;
  } cases[] = {
      {"32.1 degrees aside", 57.9f, 0},
      {"90 degrees aside", 0, 0},
      {"straight behind", 270, 0},
      {"behind and a little up", 270, 30},
  };
  const Sun sun = LoadedSun(90, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SunPlacement at = sun.Place(Identity(), ViewAlong(D3DXVECTOR3(0, 0, 0), c.yaw, c.pitch), SceneProjection());
    EXPECT_FALSE(at.visible);
  }
  // Exactly behind the viewer the angle comes out as -0, which is not below 0.
  D3DXMATRIX onTheAxis;
  std::memset(&onTheAxis, 0, sizeof onTheAxis);
  onTheAxis._43 = -100;  // every direction lands at (0, 0, -100)
  onTheAxis._44 = 1;
  EXPECT_FALSE(sun.Place(onTheAxis, Identity(), SceneProjection()).visible);
  // Behind the viewer the angle is negative, so a cone test on its size alone would pass it.
  const SunPlacement behind = sun.Place(Identity(), ViewAlong(D3DXVECTOR3(0, 0, 0), 270, 10), SceneProjection());
  EXPECT_LT(behind.angleFromView, 0.0f);
}

TEST(SunPlacement, MovingTheCameraMovesNothing) {
  const Sun sun = LoadedSun(-28, 25);
  const D3DXMATRIX home = ViewAlong(D3DXVECTOR3(0, 0, 0), -20, 18);
  D3DXMATRIX away = home;  // the same turn, seen from elsewhere
  away._41 = 650;
  away._42 = 40;
  away._43 = -1200;
  const SunPlacement a = sun.Place(Identity(), home, SceneProjection());
  const SunPlacement b = sun.Place(Identity(), away, SceneProjection());
  ASSERT_TRUE(a.visible);
  EXPECT_TRUE(b.visible);
  EXPECT_EQ(a.angleFromView, b.angleFromView);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.glowHeight, b.glowHeight);
}

TEST(SunPlacement, FlareElementsLieOnTheLineThroughTheCentre) {
  const Sun sun = LoadedSun(-28, 25);
  SunPlacement at;
  at.visible = true;
  at.x = 0.9f;
  at.y = 0.1f;
  // Element 0 (position -0.75): three quarters of the way from the centre to the sun.
  const SpriteRect e0 = Sun::FlareRect(sun.flares[0], at);
  EXPECT_NEAR(e0.left + e0.width / 2, 0.8f, 1e-6);
  EXPECT_NEAR(e0.top + e0.height / 2, 0.2f, 1e-6);
  EXPECT_NEAR(e0.height, 0.12f, 1e-6);
  EXPECT_NEAR(e0.width, 0.09f, 1e-6);
  // Element 3 (position 0.5): half-way from the centre to the sun's mirror point (0.1, 0.9).
  const SpriteRect e3 = Sun::FlareRect(sun.flares[3], at);
  EXPECT_NEAR(e3.left + e3.width / 2, 0.3f, 1e-6);
  EXPECT_NEAR(e3.top + e3.height / 2, 0.7f, 1e-6);
}

TEST(SunColours, GlowAndFlareColours) {
  const Sun sun = LoadedSun(-28, 25);
  EXPECT_EQ(sun.GlowColour(1.0f, 1.0f), 0xffe6b437u);  // 230, 180, 55
  // 180 x 0.45f is just below 81 and truncates to 80.
  EXPECT_EQ(sun.GlowColour(Sun::kFlareGlowFactor, 1.0f), 0xff675018u);  // 103, 80, 24
  EXPECT_EQ(sun.GlowColour(1.0f, 0.5f), 0xff735a1bu);  // 115, 90, 27
  EXPECT_EQ(Sun::FlareColour(sun.flares[0], 1.0f), 0xff321e05u);
  EXPECT_EQ(Sun::FlareColour(sun.flares[4], 0.5f), 0x7f3c1e3cu);  // the tint is not scaled
  // Out-of-range intensities keep to the low byte and never overflow.
  EXPECT_EQ(Sun::FlareColour(sun.flares[0], 2.0f) >> 24, 254u);
  EXPECT_EQ(sun.GlowColour(1.0f, 1e30f), 0xff000000u);
}

TEST(SunLoad, ValuesTheSceneRunsWith) {
  Sun fresh;
  EXPECT_EQ(fresh.azimuth, 190.0f);
  EXPECT_EQ(fresh.maxAngle, 35.0f);
  EXPECT_EQ(fresh.textureCount, 0);
  EXPECT_EQ(fresh.flareCount, 0);
  const Sun sun = LoadedSun(-28, 25);
  EXPECT_EQ(sun.textureCount, 4);
  EXPECT_EQ(sun.flareCount, 6);
  EXPECT_EQ(sun.baseSize, 0.35f);
  EXPECT_EQ(sun.boostAngle, 22.0f);
  EXPECT_EQ(sun.maxAngle, 32.0f);
  const int textures[6] = {3, 2, 1, 2, 3, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(sun.flares[i].texture, textures[i]) << i;
  EXPECT_EQ(sun.flares[5].position, 0.95f);
  EXPECT_EQ(sun.flares[2].size, 0.21f);
}

}  // namespace
