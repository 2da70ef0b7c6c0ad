/*
 * Checks, encodes and stores model, animation and texture files in the archive folder, and paints
 * the iron texture. The model and animation writers run a checker first, and an error text stops
 * the write. WriteModelMedia makes the folders before anything else, since the writers only join
 * paths and create no folder themselves.
 */
#include "ModelMedia.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "ImageFiles.h"
#include "TextureNoise.h"

namespace mediagen {
namespace {

constexpr int kTextureQuality = 90;

// mkdir adds a single level, so the parent must exist already. EEXIST counts as success, which
// lets a second run reuse the folders.
bool MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
  std::fprintf(stderr, "mediagen: cannot create '%s'\n", path.c_str());
  return false;
}

}  // namespace

bool WriteModelFile(const std::string& archive, const std::string& name, const modelwriter::EmdFile& file) {
  const std::string error = modelwriter::CheckEmd(file);
  if (!error.empty()) {
    std::fprintf(stderr, "mediagen: %s: %s\n", name.c_str(), error.c_str());
    return false;
  }
  return WriteBytes(archive + "/Models/" + name, modelwriter::WriteEmd(file));
}

bool WriteAnimationFile(const std::string& archive, const std::string& name, const modelwriter::EsaFile& file,
                        size_t boneCount) {
  const std::string error = modelwriter::CheckEsa(file, boneCount);
  if (!error.empty()) {
    std::fprintf(stderr, "mediagen: %s: %s\n", name.c_str(), error.c_str());
    return false;
  }
  return WriteBytes(archive + "/Models/" + name, modelwriter::WriteEsa(file));
}

bool WriteModelTexture(const std::string& archive, const std::string& name, const Canvas& canvas) {
  return WriteJpeg(archive + "/texture/" + name, canvas, kTextureQuality);
}

std::vector<modelwriter::Material> TexturedMaterials(std::initializer_list<const char*> textures) {
  std::vector<modelwriter::Material> materials;
  for (const char* name : textures) {
    modelwriter::Material m;
    m.texture0 = name;
    materials.push_back(m);
  }
  return materials;
}

Canvas PaintIron() {
  Canvas c(128, 128, {0, 0, 0, 1});
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      // Samples at pixel centres: x = 0 of 128 gives u = 0.5/128.
      const float u = (float(x) + 0.5f) / float(c.Width()), v = (float(y) + 0.5f) / float(c.Height());
      const float n = FractalNoise(u * 8, v * 8, 8, 4, 41);
      Colour iron{0.20f + 0.1f * n, 0.20f + 0.09f * n, 0.22f + 0.08f * n, 1};
      // Rust replaces 60% of the iron where the second noise passes 0.68: with n = 0.5, red goes
      // from 0.25 to 0.37.
      if (FractalNoise(u * 16, v * 16, 16, 2, 43) > 0.68f) iron = MixColour(iron, {0.45f, 0.22f, 0.10f, 1}, 0.6f);
      c.At(x, y) = iron;
    }
  return c;
}

// t is not clamped, and the alpha of both inputs is dropped for 1.
Colour MixColour(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

Colour ScaledColour(Colour c, float f) { return {c.r * f, c.g * f, c.b * f, 1}; }

bool WriteModelMedia(const std::string& archive) {
  // The && chain stops at the first failure; files written before it stay on disk.
  return MakeFolder(archive) && MakeFolder(archive + "/Models") && MakeFolder(archive + "/texture") &&
         WriteModelTexture(archive, "iron_fittings.jpg", PaintIron()) && WriteBoat(archive) && WriteBell(archive) &&
         WriteBird(archive);
}

}  // namespace mediagen
