// The sky box laid out flat, and the sheet of every texture.
#include <algorithm>
#include <array>
#include <cmath>

#include "Views.h"

namespace valleyview {
namespace {

using scenefiles::Vec3;

// Uses the first sky of the list; without one, the six faces stay empty.
std::array<Image, 6> SkyFaces(const Scene& scene) {
  std::array<Image, 6> faces;
  if (!scene.skies.empty())
    for (int f = 0; f < 6; ++f) faces[size_t(f)] = scene.Picture(scene.skies[0][size_t(f)]);
  return faces;
}

// Magenta marks a face whose picture is missing.
Rgba SampleBox(const std::array<Image, 6>& faces, Vec3 d) {
  const scenefiles::SkyTexel texel = scenefiles::SkyTexelAt(d);
  const Image& image = faces[size_t(texel.face)];
  if (image.Empty()) return {1, 0, 1, 1};
  return image.Sample(texel.u, texel.v, false);
}

// Gives a unit vector with azimuth 0 along +x, 90 along +z, and elevation 90 straight up. Azimuth
// -28 with elevation 25 gives about (0.80, 0.42, -0.43).
Vec3 Direction(float azimuthDegrees, float elevationDegrees) {
  const float a = azimuthDegrees * 0.017453292f, e = elevationDegrees * 0.017453292f;
  return {std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)};
}

}  // namespace

Image RenderSkyPanorama(const Scene& scene) {
  // Azimuth -180..180 across (the sun at -28), elevation 90 (top) to -45 (bottom).
  constexpr int kWidth = 1440, kHeight = 540;
  // The faces are loaded once here, since loading them per pixel would read the pictures again and
  // again.
  const std::array<Image, 6> faces = SkyFaces(scene);
  Image image(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Both axes have 4 pixels to the degree, 1440 / 360 and 540 / 135, so shapes are not
      // stretched by unequal scales. Sampling at pixel centres makes the first column -179.875 and
      // the first row 89.875.
      const float azimuth = -180 + 360 * (float(x) + 0.5f) / kWidth, elevation = 90 - 135 * (float(y) + 0.5f) / kHeight;
      image.At(x, y) = SampleBox(faces, Direction(azimuth, elevation));
    }
  // The horizon, and a ring round the sun's direction.
  const float horizon = 90.0f / 135 * kHeight;
  // Elevation 0 falls on row 360.
  image.Line(0, horizon, kWidth, horizon, {1, 1, 1, 0.25f});
  // The sun at azimuth -28 and elevation 25 lands on pixel (608, 260).
  const float sx = (-28.0f + 180) / 360 * kWidth, sy = (90.0f - 25) / 135 * kHeight;
  // The step of 0.0981748 is a full turn divided by 64, so the short lines close into a ring of
  // radius 14.
  for (int i = 0; i < 64; ++i) {
    const float a0 = float(i) * 0.0981748f, a1 = float(i + 1) * 0.0981748f;
    image.Line(sx + 14 * std::cos(a0), sy + 14 * std::sin(a0), sx + 14 * std::cos(a1), sy + 14 * std::sin(a1), {1, 0, 0, 0.8f}, 1.5f);
  }
  image.Text(int(sx) + 18, int(sy) - 4, "SUN -28 25", {1, 0.2f, 0.1f, 1}, 2);
  return image;
}

Image RenderSkyCross(const Scene& scene) {
  // The cross: top face above the middle row of four sides, bottom face below. The middle row
  // looks towards +z, +x, -z, -x in turn (turning right).
  constexpr int kFace = 256;
  const std::array<Image, 6> faces = SkyFaces(scene);
  Image image(4 * kFace, 3 * kFace, {0.1f, 0.1f, 0.1f, 1});
  // Fills one cell of the cross. The direction function turns s (rightwards) and t (downwards),
  // both within -1..1, into a point on the cube; the side faces negate t because y points up.
  auto paint = [&](int col, int row, auto direction) {
    for (int y = 0; y < kFace; ++y)
      for (int x = 0; x < kFace; ++x) {
        const float s = (float(x) + 0.5f) / kFace * 2 - 1, t = (float(y) + 0.5f) / kFace * 2 - 1;
        const Vec3 d = direction(s, t);
        // One component is always 1 or -1, so the length is at least 1 and the division is well
        // defined.
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        image.At(col * kFace + x, row * kFace + y) = SampleBox(faces, {d.x / l, d.y / l, d.z / l});
      }
  };
  // Left-handed, y up: looking along +z, +x lies to the right.
  paint(0, 1, [](float s, float t) { return Vec3{-1, -t, s}; });   // -x
  paint(1, 1, [](float s, float t) { return Vec3{s, -t, 1}; });    // +z
  // Neighbouring cells must give the same direction along their shared edge or the cross shows
  // false seams. Here s = -1 gives (1, -t, 1), just as the +z cell does at s = 1.
  paint(2, 1, [](float s, float t) { return Vec3{1, -t, -s}; });   // +x
  paint(3, 1, [](float s, float t) { return Vec3{-s, -t, -1}; });  // -z
  // At t = 1 this gives (s, 1, 1), the same as the top edge of the +z cell below it.
  paint(1, 0, [](float s, float t) { return Vec3{s, 1, t}; });     // up, +z at the bottom edge
  paint(1, 2, [](float s, float t) { return Vec3{s, -1, -t}; });   // down, +z at the top edge
  return image;
}

Image RenderTextureSheet(const Scene& scene) {
  constexpr int kCell = 256, kColumns = 6;
  std::vector<std::pair<std::string, Image>> tiles;
  // Coordinates run from 0 to 2 across the cell, so the texture repeats twice each way and its
  // seam crosses the middle, at pixel 128.
  auto tiled = [](const Image& image) {
    Image out(kCell, kCell);
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) out.At(x, y) = image.Sample(2.0f * (float(x) + 0.5f) / kCell, 2.0f * (float(y) + 0.5f) / kCell, true);
    return out;
  };
  auto onChecker = [](const Image& image) {
    Image out(kCell, kCell);
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) {
        const bool dark = ((x / 16) + (y / 16)) % 2 == 0;
        // The checker pixel must be written before the picture is blended over it, so that it
        // shows through where the picture is transparent.
        out.At(x, y) = dark ? Rgba{0.35f, 0.35f, 0.38f, 1} : Rgba{0.55f, 0.55f, 0.58f, 1};
        const Rgba s = image.Sample((float(x) + 0.5f) / kCell, (float(y) + 0.5f) / kCell, false);
        out.Blend(x, y, s);
      }
    return out;
  };
  for (const std::string& name : scene.land.layerNames) tiles.push_back({name, tiled(scene.Picture("Texture/Terra/" + name))});
  for (int i = 0; i < 10; ++i) {
    // The digit follows a fixed 0, which gives tree00.tga to tree09.tga.
    const std::string name = "tree0" + std::to_string(i) + ".tga";
    tiles.push_back({name, onChecker(scene.Picture("Texture/" + name))});
  }
  for (const char* name : {"grass5.tga", "corona.tga", "coronacircle.tga", "coronaringa.tga"})
    tiles.push_back({name, onChecker(scene.Picture(std::string("Texture/") + name))});
  tiles.push_back({"wave_bumpDOT3.tga", tiled(scene.Picture("Texture/wave_bumpDOT3.tga"))});
  tiles.push_back({"spheremap2.bmp", onChecker(scene.Picture("Texture/spheremap2.bmp"))});
  // Rounds up so that a part-filled last row still gets its space: 20 tiles need (20 + 5) / 6 = 4
  // rows.
  const int rows = (int(tiles.size()) + kColumns - 1) / kColumns;
  Image sheet(kColumns * kCell, rows * (kCell + 16), {0.1f, 0.1f, 0.1f, 1});
  for (size_t i = 0; i < tiles.size(); ++i) {
    // Each row is 16 pixels taller than its tiles, leaving a strip above them for the name. Tile 7
    // sits in column 1 of row 1, at x = 256 and y = 272.
    const int x = int(i % kColumns) * kCell, y = int(i / kColumns) * (kCell + 16);
    if (!tiles[i].second.Empty()) sheet.Paste(tiles[i].second, x, y + 16);
    sheet.Text(x + 4, y + 3, tiles[i].first, {1, 1, 1, 1}, 2);
  }
  return sheet;
}

}  // namespace valleyview
