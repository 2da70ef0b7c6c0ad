/*
 * Paints eight square pictures from formulas, one function for each. A painter hands Fill a
 * function that turns a place (u, v) and its pixel (x, y) into a colour. Tiles, slates and masonry
 * go through Courses, which finds the unit under the pixel and asks a callback for its colour; the
 * others work theirs out directly. Each colour is finally scaled by a Grain factor for its pixel.
 * The seeds are constants and the painters share no changing state.
 */
#include "BuildingTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Noise.h"
#include "Painting.h"

namespace mediagen {
namespace {

constexpr int kSize = 256;


Canvas Fill(const std::function<Colour(float u, float v, int x, int y)>& colour) { return FillSquare(kSize, colour); }


Canvas Plaster() {
  const Colour wash = {0.90f, 0.85f, 0.74f, 1}, stain = {0.74f, 0.68f, 0.56f, 1};
  return Fill([&](float u, float v, int x, int y) {
    const Colour c = Mix(wash, stain, 0.25f + 0.9f * TileFbm(u, v, 4, 5, 81) + 0.3f * v * v);
    return Scale(c, Grain(x, y, 82, 0.04f));
  });
}

// Rows of units (tiles, slates, stones) with staggered joints: `rows` courses down v, `across`
// units along u; `unit` gives the colour inside a unit from its own hash and the place in it.
Canvas Courses(int rows, int across, float joint, Colour mortar,
               const std::function<Colour(float h, float s, float t)>& unit) {
  return Fill([&](float u, float v, int x, int y) {
    const float rowF = v * float(rows);
    const int row = int(rowF);
    // Odd rows slide by half a unit. Keep `rows` even, or the last row and the first of the next
    // repeat would line up their joints.
    const float shift = (row % 2) * 0.5f;
    const float colF = u * float(across) + shift;
    const int col = int(std::floor(colF));
    const float s = colF - float(col), t = rowF - float(row);
    // The column is wrapped so that a unit cut by the picture's border keeps one colour: with 8
    // across, u near 1 on an odd row gives col 8, which becomes 0, the unit whose other half
    // starts that row.
    const float h = Hash01(((col % across) + across) % across, row % rows, 83);
    // Side joints are drawn in both neighbours, so they end up 2 * joint wide; the one between
    // rows is drawn only at a unit's bottom.
    const bool edge = s < joint || s > 1 - joint || t > 1 - joint * 1.5f;
    return Scale(edge ? mortar : unit(h, s, t), Grain(x, y, 84, 0.05f));
  });
}

Canvas Tiles() {
  return Courses(10, 8, 0.05f, {0.30f, 0.16f, 0.11f, 1}, [](float h, float, float t) {
    const Colour a = {0.66f, 0.30f, 0.20f, 1}, b = {0.54f, 0.27f, 0.19f, 1};
    // Each tile is lighter at its top and shadowed where the next course overlaps it.
    return Scale(Mix(a, b, h), 1.05f - 0.35f * t * t);
  });
}

Canvas Slate() {
  return Courses(12, 6, 0.04f, {0.12f, 0.13f, 0.15f, 1}, [](float h, float, float t) {
    const Colour a = {0.33f, 0.35f, 0.40f, 1}, b = {0.26f, 0.27f, 0.31f, 1};
    return Scale(Mix(a, b, h), 1.05f - 0.3f * t * t);
  });
}

Canvas Stone() {
  return Courses(6, 4, 0.05f, {0.46f, 0.43f, 0.38f, 1}, [](float h, float s, float t) {
    const Colour a = {0.66f, 0.62f, 0.54f, 1}, b = {0.52f, 0.49f, 0.44f, 1};
    // Brightness falls from 1 at the stone's centre to 0.85 at the middle of a side and towards
    // 0.7 at the corners, where the mortar takes over.
    const float dome = 1 - 0.15f * ((s - 0.5f) * (s - 0.5f) + (t - 0.5f) * (t - 0.5f)) * 4;
    return Scale(Mix(a, b, h), dome);
  });
}

Canvas Timber() {
  const Colour light = {0.55f, 0.44f, 0.32f, 1}, dark = {0.36f, 0.28f, 0.20f, 1};
  return Fill([&](float u, float v, int x, int y) {
    const int plank = int(u * 8);
    const float s = u * 8 - float(plank);
    const float h = Hash01(plank, 0, 85);
    // Grain streaks along v, a dark gap between planks, knots here and there.
    const float grain = TileFbm(u * 0.125f + float(plank) * 0.125f, v, 32, 2, 86);
    Colour c = Mix(light, dark, 0.3f + 0.5f * h + 0.4f * grain);
    // Both edges of a plank are dark, so the picture's left and right borders fall inside a gap
    // and repeats meet there.
    if (s < 0.06f || s > 0.94f) c = Scale(dark, 0.55f);
    return Scale(c, Grain(x, y, 87, 0.06f));
  });
}

// A window's picture: a white frame and bars over dark panes that catch a little sky.
Canvas Window() {
  return Fill([](float u, float v, int x, int y) {
    const bool frame = u < 0.1f || u > 0.9f || v < 0.08f || v > 0.92f;
    const bool bar = std::fabs(u - 0.5f) < 0.04f || std::fabs(v - 0.45f) < 0.035f;
    if (frame || bar) return Scale({0.86f, 0.84f, 0.78f, 1}, Grain(x, y, 88, 0.04f));
    const Colour pane = Mix({0.36f, 0.42f, 0.50f, 1}, {0.10f, 0.12f, 0.16f, 1}, v);
    return Scale(pane, Grain(x, y, 89, 0.05f));
  });
}

Canvas Door() {
  return Fill([](float u, float v, int x, int y) {
    const bool frame = u < 0.08f || u > 0.92f || v < 0.06f;
    if (frame) return Scale({0.30f, 0.22f, 0.15f, 1}, Grain(x, y, 90, 0.05f));
    // The frame has already returned, so u from 0.08 to 0.92 spreads over five planks: u = 0.5
    // gives 2.5, the middle of plank 2.
    const int plank = int((u - 0.08f) / 0.84f * 5);
    const float s = (u - 0.08f) / 0.84f * 5 - float(plank);
    Colour c = Mix({0.42f, 0.25f, 0.16f, 1}, {0.34f, 0.20f, 0.13f, 1}, Hash01(plank, 1, 91));
    if (s < 0.06f) c = Scale(c, 0.5f);
    if (std::fabs(v - 0.3f) < 0.03f || std::fabs(v - 0.75f) < 0.03f) c = Scale(c, 0.7f);  // the ledges
    return Scale(c, Grain(x, y, 92, 0.06f));
  });
}

Canvas Boulder() {
  const Colour light = {0.60f, 0.57f, 0.52f, 1}, dark = {0.40f, 0.39f, 0.37f, 1}, lichen = {0.60f, 0.60f, 0.42f, 1};
  return Fill([&](float u, float v, int x, int y) {
    Colour c = Mix(light, dark, 0.5f + TileFbm(u, v, 4, 5, 93));
    // The lichen's share is 0 at noise 0.2 and reaches 1 at 0.6; its own seed keeps the patches
    // independent of the light and dark rock.
    c = Mix(c, lichen, (TileFbm(u, v, 8, 3, 94) - 0.2f) * 2.5f);
    return Scale(c, Grain(x, y, 95, 0.08f));
  });
}

}  // namespace

// The names have to match those that House and Church list as their materials.
std::vector<std::pair<std::string, Canvas>> DrawBuildingTextures() {
  std::vector<std::pair<std::string, Canvas>> textures;
  textures.emplace_back("plaster.jpg", Plaster());
  textures.emplace_back("stone.jpg", Stone());
  textures.emplace_back("tiles.jpg", Tiles());
  textures.emplace_back("slate.jpg", Slate());
  textures.emplace_back("timber.jpg", Timber());
  textures.emplace_back("window.jpg", Window());
  textures.emplace_back("door.jpg", Door());
  textures.emplace_back("boulder.jpg", Boulder());
  return textures;
}

}  // namespace mediagen
