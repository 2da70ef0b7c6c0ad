// The cross-fade's arithmetic: the target's side, the fade's steps and limits, the quad's alpha,
// and that nothing moves while the fade has no target.
#include <gtest/gtest.h>

#include "CrossFade.h"

namespace {

TEST(CrossFadeArithmetic, TargetSideIsAtMost1024) {
  const struct {
    UINT maxTextureWidth, side;
  } cases[] = {{512, 512}, {1023, 1023}, {1024, 1024}, {2048, 1024}, {4096, 1024}, {0xffffffffu, 1024}};
  for (const auto& c : cases) EXPECT_EQ(CrossFade::TargetSide(c.maxTextureWidth), c.side) << c.maxTextureWidth;
}

TEST(CrossFadeArithmetic, UpdateStepsAndStopsAtTheEnds) {
  const struct {
    int fadeIn;
    float from, dt, to;
  } cases[] = {
      {0, 255, 1.0f, 225}, {0, 10, 1.0f, 0},  {0, 30, 1.0f, 0},     {0, 255, 0.5f, 240},
      {1, 240, 1.0f, 255}, {1, 0, 1.0f, 30},  {1, 255, 1.0f, 255}, {0, 0, 1.0f, 0},
  };
  for (const auto& c : cases) {
    CrossFade fade;
    fade.valid = 1;
    fade.speed = 30;
    fade.fadeIn = c.fadeIn;
    fade.alpha = c.from;
    fade.Update(c.dt);
    EXPECT_EQ(fade.alpha, c.to) << "fadeIn " << c.fadeIn << " from " << c.from << " dt " << c.dt;
  }
}

TEST(CrossFadeArithmetic, ResetStartsFromTheFadeDirectionsEnd) {
  CrossFade fade;
  fade.valid = 1;
  fade.fadeIn = 0;
  fade.Reset();
  EXPECT_EQ(fade.alpha, 255.0f);
  fade.fadeIn = 1;
  fade.Reset();
  EXPECT_EQ(fade.alpha, 0.0f);
  // A full fade at the scene's speed lasts 8.5 units of dt (850 ms).
  fade.fadeIn = 0;
  fade.speed = 30;
  fade.Reset();
  int steps = 0;
  while (fade.alpha > 0 && steps < 100) {
    fade.Update(0.5f);
    ++steps;
  }
  EXPECT_EQ(steps, 17);
}

TEST(CrossFadeArithmetic, NothingMovesWithoutATarget) {
  CrossFade fade;
  fade.fadeIn = 0;
  fade.speed = 30;
  // Reset would leave alpha at 255 for ever, as Update would never bring it down.
  fade.Reset();
  EXPECT_EQ(fade.alpha, 0.0f);
  fade.alpha = 100;
  fade.Update(1.0f);
  EXPECT_EQ(fade.alpha, 100.0f);
  fade.Render(nullptr);
}

TEST(CrossFadeArithmetic, QuadAlphaTruncates) {
  const struct {
    float alpha;
    DWORD a;
  } cases[] = {{255, 255}, {254.99f, 254}, {127.9f, 127}, {0.99f, 0}, {0, 0}, {256, 0}, {1e20f, 0}};
  for (const auto& c : cases) EXPECT_EQ(CrossFade::AlphaByte(c.alpha), c.a) << c.alpha;
}

}  // namespace
