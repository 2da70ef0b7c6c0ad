// The model writer's checker, which the media generator runs on every model it writes: a number
// that is not finite anywhere in a point is refused, since the saver would draw that vertex
// anywhere and size the model by a box that no longer holds it.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "EmdWriter.h"
#include "ModelFixtures.h"

namespace models_test {
namespace {

using modelwriter::Point;

TEST(ModelWriterCheckTest, NumbersThatAreNotFiniteAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  ASSERT_EQ(modelwriter::CheckEmd(StripFixture()), "");
  const struct {
    const char* what;
    std::function<void(Point&)> spoil;
    const char* error;
  } cases[] = {
      {"position", [&](Point& p) { p.position.y = nan; }, "a point's position is not a finite number"},
      {"normal", [&](Point& p) { p.normals[0].normal.z = inf; }, "a normal is not a finite number"},
      {"uv", [&](Point& p) { p.uvSets[0][0].u = nan; }, "a texture coordinate is not a finite number"},
      {"weight", [&](Point& p) { p.influences[0].weight = nan; }, "an influence is not a finite number"},
      {"offset", [&](Point& p) { p.influences[0].offset.x = -inf; }, "an influence is not a finite number"},
      {"normal's offset", [&](Point& p) { p.normals[0].influences[0].offset.y = nan; },
       "an influence is not a finite number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    modelwriter::EmdFile file = StripFixture();
    c.spoil(file.meshes[0].points[3]);
    EXPECT_EQ(modelwriter::CheckEmd(file), std::string("mesh 'strip': ") + c.error);
  }
}

}  // namespace
}  // namespace models_test
