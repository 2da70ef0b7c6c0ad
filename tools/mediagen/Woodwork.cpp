// The jetty and the fence: planks, beams and posts of weathered timber.
#include "MeshBuilder.h"
#include "Shapes.h"
#include "VillageModelParts.h"

namespace mediagen {

using namespace modelwriter;

namespace {
constexpr float kPlankScale = 1.0f / 30;
}  // namespace

// The jetty: a deck 140 long and 18 wide, 16 above the lake bed, on two rows of posts, with a
// mooring post at its lake end (+x). The map sets its foot 10 under the water, so the deck lies 6
// above it.
EmdFile BuildJetty() {
  MeshBuilder b("jetty");
  const Shape shape = ShapeOf(Building::kJetty);
  const float deck = shape.height;
  AddBox(b, 0, Translation({0, deck - 1, 0}), {shape.halfX, 1, shape.halfZ}, kPlankScale);
  for (int side = -1; side <= 1; side += 2)
    AddBox(b, 0, Translation({0, deck - 3, float(side) * (shape.halfZ - 1)}), {shape.halfX - 2, 1, 0.8f}, kPlankScale);
  for (int i = 0; i < 7; ++i) {
    const float x = -shape.halfX + 10 + float(i) * (2 * shape.halfX - 20) / 6;
    for (int side = -1; side <= 1; side += 2)
      AddRod(b, 0, {x, 0, float(side) * (shape.halfZ - 1)}, {x, deck - 2, float(side) * (shape.halfZ - 1)}, 1.4f, 6, kPlankScale);
  }
  AddRod(b, 0, {shape.halfX - 4, deck, shape.halfZ - 3}, {shape.halfX - 4, deck + 4, shape.halfZ - 3}, 1.2f, 6, kPlankScale);
  EmdFile file;
  file.materials = Materials({"timber.jpg"});
  file.meshes.push_back(b.mesh());
  return file;
}

// A length of fence 60 long: five posts and two rails.
EmdFile BuildFence() {
  MeshBuilder b("fence");
  const Shape shape = ShapeOf(Building::kFence);
  for (int i = 0; i < 5; ++i) {
    const float x = -shape.halfX + float(i) * shape.halfX / 2;
    AddBox(b, 0, Translation({x, shape.height / 2, 0}), {1, shape.height / 2, 1}, kPlankScale);
  }
  for (float y : {0.42f, 0.78f})
    AddBox(b, 0, Translation({0, y * shape.height, 0}), {shape.halfX, 0.7f, 0.5f}, kPlankScale);
  EmdFile file;
  file.materials = Materials({"timber.jpg"});
  file.meshes.push_back(b.mesh());
  return file;
}

}  // namespace mediagen
