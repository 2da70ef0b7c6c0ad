// The models of the embedded archive 453: each loads with its textures, the bird's wings beat,
// and the boat and the bell, lit as in the scene, look like a painted wooden boat and a bronze
// bell on an oak yoke. The pictures stay in the build folder (tests/models_pictures) to look at.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <string>

#include "BufferManager.h"
#include "MathUtils.h"
#include "ModelTestSupport.h"
#include "SceneArchive.h"
#include "TextureManager.h"

namespace models_test {
namespace {

HRESULT LoadFromArchive(Model& model, const char* entry) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (ExtractSceneFile(entry, &data, &size) != 1) return E_FAIL;
  const HRESULT result = model.Load(entry, data, size);
  if (result == 0) model.LoadTextures();
  return result;
}

HRESULT LoadBird(Model& bird) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (LoadFromArchive(bird, "Models\\Bird.emd") != 0 || ExtractSceneFile("Models\\Bird.esa", &data, &size) != 1)
    return E_FAIL;
  return bird.LoadAnimation("Models\\Bird.esa", data, size);
}

class ModelMediaTest : public ModelDeviceTest {
 protected:
  // A device of width x height whose presented frames go to tests/models_pictures/name.
  std::string PictureDevice(const std::string& name, UINT width, UINT height) {
    ClearManagers();
    ReleaseDevice();
    const std::string folder = std::string(FENMARROW_BINARY_DIR) + "/tests/models_pictures";
    mkdir(folder.c_str(), 0755);
    const std::string dir = folder + "/" + name;
    mkdir(dir.c_str(), 0755);
    setenv("FENMARROW_CAPTURE", dir.c_str(), 1);
    CreateDevice(width, height, D3DFMT_X8R8G8B8, true);
    unsetenv("FENMARROW_CAPTURE");
    BindManagers();
    return dir + "/frame000000.png";
  }

  // Draws the model in the scene's light under a pale sky and presents the frame.
  void Photograph(Model& model, D3DXVECTOR3 eye, D3DXVECTOR3 at) {
    SetSceneStates(device_);
    SetView(device_, eye, at);
    Clear(0xff9db8c8);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    model.Render(device_);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }

  void ExpectSky(const d3d8test::Rgba& p) { EXPECT_PIXEL_NEAR(p, 0x9d, 0xb8, 0xc8, 2); }
  // Brown: red over green over blue, the red within [low, high].
  void ExpectWood(const d3d8test::Rgba& p, int low, int high) {
    EXPECT_TRUE(p.r > p.g + 15 && p.g > p.b + 10 && p.r >= low && p.r <= high)
        << "wood: " << p.r << ", " << p.g << ", " << p.b;
  }

  // Red, green, blue of a pixel of the picture.
  d3d8test::Rgba At(const std::string& png, int x, int y) {
    int rgb[3] = {-1, -1, -1};
    EXPECT_TRUE(d3d8test::PngPixel(png, x, y, rgb)) << png;
    return {rgb[0], rgb[1], rgb[2], 255};
  }
};

TEST_F(ModelMediaTest, EveryModelLoadsWithItsTextures) {
  const char* entries[] = {"Models\\Boat.emd", "Models\\kolokol.EMD", "Models\\Bird.emd"};
  for (const char* entry : entries) {
    SCOPED_TRACE(entry);
    Model model;
    ASSERT_EQ(LoadFromArchive(model, entry), 0);
    EXPECT_GE(model.meshCount, 1);
    EXPECT_GT(model.meshes[0].vertexCount, 100);
    EXPECT_GT(model.boxMax.y - model.boxMin.y, 0.0f);
    for (const ModelMaterial& material : model.materials) {
      EXPECT_GE(material.texture0.textureId, 0) << material.texture0.fileName;
      EXPECT_GT(g_textureManager.GetLevelDesc(material.texture0).Width, 0u) << material.texture0.fileName;
    }
  }
}

TEST_F(ModelMediaTest, TheBirdBeatsItsWings) {
  Model bird;
  ASSERT_EQ(LoadBird(bird), 0);
  EXPECT_EQ(bird.boneCount, 5);
  // The point farthest out on the left wing, and the body's nose.
  size_t tip = 0, nose = 0;
  const std::vector<SkinPoint>& points = bird.meshes[0].points;
  for (size_t i = 0; i < points.size(); ++i) {
    if (points[i].position.z > points[tip].position.z) tip = i;
    if (points[i].position.x > points[nose].position.x) nose = i;
  }
  auto heightAt = [&](float time, size_t point) {
    bird.SetAnimationTime(time);
    bird.Animate(0);
    return ReadVertices(bird.meshes[0].vertexBuffer)[size_t(bird.meshes[0].vertexBase[point])].position.y;
  };
  const float up = heightAt(116, tip), down = heightAt(350, tip);
  EXPECT_GT(up - down, 0.5f) << "a quarter beat up, three quarters down";
  EXPECT_NEAR(heightAt(0, tip), heightAt(466, tip), 1e-4) << "the beat loops";
  EXPECT_NEAR(heightAt(116, nose), heightAt(350, nose), 0.05f) << "the body only bobs";
}

TEST_F(ModelMediaTest, TheBirdsBoxIsTheSpreadBirdAndEveryPoseStaysInReach) {
  Model bird;
  ASSERT_EQ(LoadBird(bird), 0);
  // The map sizes the gull by its box's height, so one stray point would make it a giant.
  EXPECT_NEAR(bird.boxMax.y - bird.boxMin.y, 0.19f, 0.01f);
  EXPECT_NEAR(bird.boxMax.z - bird.boxMin.z, 1.9f, 0.01f);
  EXPECT_NEAR(bird.boxMax.x - bird.boxMin.x, 1.1f, 0.01f);
  for (int32_t time = 0; time <= bird.animLength; time += 20) {
    SCOPED_TRACE(time);
    bird.SetAnimationTime(float(time));
    bird.Animate(0);
    for (const ModelVertex& v : ReadVertices(bird.meshes[0].vertexBuffer)) {
      const D3DXVECTOR3& p = v.position;
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
      // No point of the beating bird lies farther from its middle than a wing reaches.
      ASSERT_LT(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.0f) << p.x << ", " << p.y << ", " << p.z;
    }
  }
}

TEST_F(ModelMediaTest, TheBoatLitAsInTheScene) {
  const std::string png = PictureDevice("boat", 320, 240);
  Model boat;
  ASSERT_EQ(LoadFromArchive(boat, "Models\\Boat.emd"), 0);
  boat.ScaleToSizeY(38.4f);
  boat.SetPosition(-298.714f, 16.4174f, 913.09f);
  boat.SetRotationAngles(1.2f, 0, 1.2f);
  const D3DXVECTOR3 at(-298.714f, 12, 913.09f);
  Photograph(boat, D3DXVECTOR3(at.x + 150, at.y + 95, at.z + 175), at);
  ExpectSky(At(png, 10, 10));
  ExpectSky(At(png, 160, 65));
  const d3d8test::Rgba hull = At(png, 100, 140), strake = At(png, 120, 136);
  EXPECT_TRUE(hull.g > hull.r + 25 && hull.b > hull.r + 25 && hull.g < 140) << "blue-green paint outside";
  EXPECT_GT(std::min({strake.r, strake.g, strake.b}), 180) << "the white top strake";
  ExpectWood(At(png, 200, 105), 50, 110);  // the shaded inside
  ExpectWood(At(png, 150, 120), 110, 200);  // a thwart
}

TEST_F(ModelMediaTest, TheBellLitAsInTheScene) {
  const std::string png = PictureDevice("bell", 240, 240);
  Model bell;
  ASSERT_EQ(LoadFromArchive(bell, "Models\\kolokol.EMD"), 0);
  bell.ScaleToSizeY(45);
  bell.SetPosition(-585.8f, 232.18f, -106.7f);
  bell.SetRotationAngles(0, 0, 9);
  const D3DXVECTOR3 at(-585.8f, 232.18f, -106.7f);
  Photograph(bell, D3DXVECTOR3(at.x + 70, at.y - 8, at.z + 72), at);
  ExpectSky(At(png, 10, 10));
  ExpectSky(At(png, 200, 105));
  for (const auto& [x, y] : {std::pair{125, 100}, {110, 170}, {120, 136}}) {
    const d3d8test::Rgba bronze = At(png, x, y);
    EXPECT_TRUE(bronze.r > bronze.g + 20 && bronze.g > bronze.b + 20 && bronze.r > 120)
        << "bronze at " << x << ", " << y;
  }
  ExpectWood(At(png, 90, 70), 80, 130);  // the oak yoke
  const d3d8test::Rgba iron = At(png, 150, 120);
  EXPECT_TRUE(std::abs(iron.r - iron.b) < 15 && iron.r < 90) << "a dark iron strap";
}

TEST_F(ModelMediaTest, TheBirdInFlight) {
  const std::string png = PictureDevice("bird", 240, 160);
  Model bird;
  ASSERT_EQ(LoadBird(bird), 0);
  bird.ScaleToSizeY(4);
  bird.SetPosition(0, 100, 0);
  bird.SetAnimationTime(60);
  bird.Animate(0);
  Photograph(bird, D3DXVECTOR3(11.3f, 107.2f, -17.45f), D3DXVECTOR3(0, 100, 0));
  ExpectSky(At(png, 10, 10));
  const d3d8test::Rgba belly = At(png, 200, 105), wing = At(png, 150, 60);
  EXPECT_GT(std::min({belly.r, belly.g, belly.b}), 175) << "white underneath";
  EXPECT_TRUE(wing.b > wing.r + 10 && wing.r > 120 && wing.r < 175) << "grey upper wing";
}

}  // namespace
}  // namespace models_test

