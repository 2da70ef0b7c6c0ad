// Any bytes through the loaders of the models' files. The first byte picks the format: 0 an EMD
// model, 1 an ESA animation for a two-bone model (then posed at a few clocks). Without a device
// no buffer is made, so the loaders' parsing and checks are what runs.
//
// FENMARROW_WRITE_SEEDS=DIR writes a seed of each kind, made with the model writer, and exits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EmdWriter.h"
#include "EsaWriter.h"
#include "MeshBuilder.h"
#include "Model.h"

namespace {

using namespace modelwriter;

EmdFile TwoBoneModel() {
  EmdFile file;
  Material material;
  material.texture0 = "strip.tga";
  file.materials = {material};
  file.bones = {{"a", 0}, {"b", 0}};
  MeshBuilder builder("strip");
  builder.SetBindPose({Matrix{}, Translation({1, 0, 0})});
  builder.SetSkinFunction([](Vec3 p) -> std::vector<SkinWeight> { return {{0, 2 - p.x}, {1, p.x}}; });
  const Vec3 n{0, 0, -1};
  builder.AddQuad(0, {{0, 0, 0}, n, {0, 1}}, {{2, 0, 0}, n, {1, 1}}, {{2, 1, 0}, n, {1, 0}}, {{0, 1, 0}, n, {0, 0}});
  file.meshes.push_back(builder.mesh());
  return file;
}

EsaFile TwoBoneAnimation() {
  return SampleAnimation(466, 100, 2, [](int32_t time, size_t bone) {
    return Multiply(RotationAxis({0, 0, 1}, 0.01f * float(time) * float(bone)), Translation({float(bone), 0, 0}));
  });
}

uint8_t* Copy(const uint8_t* data, size_t size) {
  auto* copy = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (size != 0) std::memcpy(copy, data, size);
  return copy;
}

void WriteSeed(const std::string& path, uint8_t kind, const std::vector<uint8_t>& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return;
  std::fputc(kind, out);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("FENMARROW_WRITE_SEEDS");
  if (dir == nullptr) return 0;
  const std::string folder = dir;
  WriteSeed(folder + "/model.emd", 0, WriteEmd(TwoBoneModel()));
  WriteSeed(folder + "/animation.esa", 1, WriteEsa(TwoBoneAnimation()));
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t kind = data[0];
  ++data;
  --size;
  if (kind == 0) {
    Model model;
    if (model.Load("fuzz.emd", Copy(data, size), static_cast<uint32_t>(size)) == 0) model.BuildNormalLines();
  } else if (kind == 1) {
    static const std::vector<uint8_t> base = WriteEmd(TwoBoneModel());
    Model model;
    if (model.Load("base.emd", Copy(base.data(), base.size()), static_cast<uint32_t>(base.size())) != 0) __builtin_trap();
    if (model.LoadAnimation("fuzz.esa", Copy(data, size), static_cast<uint32_t>(size)) == 0) {
      for (float clock : {0.0f, 250.0f, -17.0f, 1e30f}) {
        model.SetAnimationTime(clock);
        model.Animate(3.5f);
      }
    }
  }
  return 0;
}
