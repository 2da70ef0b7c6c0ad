/*
 * Paints the ground picture of each terrain layer as a square tile. A painter blends a few base
 * colours by tiling noise and multiplies the result by fine grain; several then strew specks over
 * the finished ground. The noise, grain and speck calls all take different fixed seeds, so
 * patterns don't line up with each other and a repeated run asks for the same picture. Anything
 * added must also wrap at the tile's edges, or the repeat shows as a seam.
 */
#include "TerrainTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Noise.h"
#include "Painting.h"

namespace mediagen {
namespace {

constexpr int kSize = kTerrainTextureSize;


Canvas Fill(const std::function<Colour(float u, float v, int x, int y)>& colour) { return FillSquare(kSize, colour); }


// Small round specks (pebbles, flowers, lichen) scattered over the tile, drawn with their wrapped
// copies so they cross the tile's edges without a seam.
void Scatter(Canvas& canvas, int count, float minRadius, float maxRadius, uint32_t seed,
             const std::function<Colour(Random&)>& colour) {
  // One generator serves all specks, so an extra draw here or in `colour` moves every speck after
  // it.
  Random random(seed);
  for (int i = 0; i < count; ++i) {
    const float cx = random.Range(0, kSize), cy = random.Range(0, kSize);
    const float radius = random.Range(minRadius, maxRadius);
    // Position, radius and colour are drawn once, before the copies, so that the parts of a speck
    // on opposite edges match.
    const Colour c = colour(random);
    for (int wy = -1; wy <= 1; ++wy)
      for (int wx = -1; wx <= 1; ++wx) {
        const float px = cx + float(wx * kSize), py = cy + float(wy * kSize);
        // Skips copies that miss the tile. With the 512 tile, a speck at cx = 511 with radius 1.5
        // has a copy at px = -1, which reaches 0.5 into the left edge and is kept.
        if (px + radius < 0 || py + radius < 0 || px - radius > kSize || py - radius > kSize) continue;
        // The box is wider than the disc to leave room for the soft rim and for the rounding to
        // int. The coverage argument is positive inside the disc and negative outside.
        canvas.PaintBox(int(px - radius - 1), int(py - radius - 1), int(px + radius + 2), int(py + radius + 2), c,
                        [&](float qx, float qy) { return EdgeCoverage(radius - std::hypot(qx - px, qy - py)); });
      }
  }
}

Canvas DrawSand() {
  const Colour dry = {0.76f, 0.68f, 0.52f, 1}, damp = {0.62f, 0.55f, 0.42f, 1};
  return Fill([&](float u, float v, int x, int y) {
    const float patches = TileFbm(u, v, 4, 4, 11);
    // The factor of v has to stay a whole number: ten full waves bring the sine back to its start
    // where the tile repeats. The noise only bends the ripples, and they change the brightness by
    // at most 0.025.
    const float ripples = std::sin(6.2831853f * (10 * v + 0.6f * TileFbm(u, v, 3, 2, 12))) * 0.025f;
    const Colour c = Mix(dry, damp, 0.5f + patches * 0.8f);
    return Scale(c, Grain(x, y, 13, 0.06f) + ripples);
  });
}

Canvas DrawMeadow() {
  const Colour green = {0.38f, 0.47f, 0.19f, 1}, golden = {0.56f, 0.56f, 0.26f, 1}, deep = {0.26f, 0.37f, 0.15f, 1};
  Canvas canvas = Fill([&](float u, float v, int x, int y) {
    const float warm = TileFbm(u, v, 3, 4, 21), lush = TileFbm(u, v, 6, 3, 22);
    Colour c = Mix(green, golden, 0.45f + warm);
    c = Mix(c, deep, 0.3f + lush);
    // Blades: fine bright and dark flecks.
    const float blades = TileFbm(u, v, 96, 1, 23);
    return Scale(c, Grain(x, y, 24, 0.10f) * (1 + 0.18f * blades));
  });
  // About six specks in ten are yellow, the rest nearly white.
  Scatter(canvas, 90, 0.8f, 1.6f, 25, [](Random& r) {
    return r.Uniform() < 0.6f ? Colour{0.92f, 0.85f, 0.35f, 0.9f} : Colour{0.93f, 0.92f, 0.88f, 0.85f};
  });
  return canvas;
}

Canvas DrawForestFloor() {
  const Colour moss = {0.25f, 0.32f, 0.15f, 1}, litter = {0.36f, 0.29f, 0.17f, 1}, shade = {0.17f, 0.21f, 0.11f, 1};
  Canvas canvas = Fill([&](float u, float v, int x, int y) {
    Colour c = Mix(moss, litter, 0.45f + 1.2f * TileFbm(u, v, 5, 4, 31));
    c = Mix(c, shade, 0.35f + TileFbm(u, v, 9, 3, 32));
    return Scale(c, Grain(x, y, 33, 0.14f));
  });
  Scatter(canvas, 160, 0.6f, 1.4f, 34, [](Random& r) {
    return r.Uniform() < 0.5f ? Colour{0.45f, 0.33f, 0.18f, 0.8f} : Colour{0.14f, 0.18f, 0.09f, 0.8f};
  });
  return canvas;
}

Canvas DrawRock() {
  const Colour light = {0.62f, 0.58f, 0.52f, 1}, dark = {0.42f, 0.40f, 0.37f, 1}, warm = {0.60f, 0.50f, 0.40f, 1};
  Canvas canvas = Fill([&](float u, float v, int x, int y) {
    Colour c = Mix(light, dark, 0.5f + 1.2f * TileFbm(u, v, 5, 5, 41));
    c = Mix(c, warm, 0.2f + 0.8f * TileFbm(u, v, 2, 3, 42));
    // Fine fissures: short dark veins where a high-frequency field crosses zero.
    const float vein = std::pow(1 - std::min(std::fabs(TileFbm(u, v, 16, 2, 43)) * 14, 1.0f), 4.0f);
    const float facets = 0.08f * TileFbm(u, v, 10, 1, 44);
    // `vein` is 1 where its noise is 0, about 0.06 where the noise is 0.036, and 0 from 1/14 on,
    // which keeps the cracks thin. The cap at 1 matters: without it the fourth power would grow
    // again away from the crack. A vein darkens by up to a fifth, while the facets are added on
    // top.
    return Scale(c, Grain(x, y, 45, 0.10f) * (1 - 0.2f * vein) + facets);
  });
  Scatter(canvas, 70, 1.5f, 4.0f, 46, [](Random& r) {
    return r.Uniform() < 0.7f ? Colour{0.62f, 0.62f, 0.45f, 0.45f} : Colour{0.70f, 0.58f, 0.30f, 0.4f};
  });
  return canvas;
}

Canvas DrawMud() {
  const Colour mud = {0.33f, 0.27f, 0.19f, 1}, wet = {0.22f, 0.19f, 0.14f, 1}, reeds = {0.35f, 0.36f, 0.20f, 1};
  return Fill([&](float u, float v, int x, int y) {
    Colour c = Mix(mud, wet, 0.5f + TileFbm(u, v, 4, 4, 51));
    c = Mix(c, reeds, TileFbm(u, v, 7, 3, 52) * 1.5f);
    // Only the peaks of the noise shine: 0.45 adds 0.06 to the brightness, and anything up to 0.35
    // adds nothing.
    const float sheen = std::max(TileFbm(u, v, 10, 2, 53) - 0.35f, 0.0f) * 0.6f;
    return Scale(c, Grain(x, y, 54, 0.08f) + sheen);
  });
}

Canvas DrawHeath() {
  const Colour olive = {0.43f, 0.40f, 0.23f, 1}, dry = {0.56f, 0.50f, 0.32f, 1}, heather = {0.42f, 0.30f, 0.36f, 1};
  Canvas canvas = Fill([&](float u, float v, int x, int y) {
    Colour c = Mix(olive, dry, 0.5f + TileFbm(u, v, 4, 4, 61));
    c = Mix(c, heather, 0.2f + 1.1f * TileFbm(u, v, 6, 3, 62));
    return Scale(c, Grain(x, y, 63, 0.12f));
  });
  Scatter(canvas, 120, 0.7f, 1.5f, 64, [](Random&) { return Colour{0.50f, 0.32f, 0.45f, 0.7f}; });
  return canvas;
}

Canvas DrawEarth() {
  const Colour earth = {0.50f, 0.41f, 0.29f, 1}, dark = {0.38f, 0.31f, 0.22f, 1}, grass = {0.38f, 0.44f, 0.21f, 1};
  Canvas canvas = Fill([&](float u, float v, int x, int y) {
    Colour c = Mix(earth, dark, 0.5f + TileFbm(u, v, 5, 4, 71));
    // Grass begins where the noise passes 0.15 and is mixed in half and half at 0.4, so it grows
    // in patches.
    c = Mix(c, grass, (TileFbm(u, v, 3, 3, 72) - 0.15f) * 2);
    return Scale(c, Grain(x, y, 73, 0.10f));
  });
  Scatter(canvas, 140, 0.8f, 2.2f, 74, [](Random& r) {
    // One draw sets all three channels, which keeps the pebbles a slightly warm grey: 0.6 gives
    // 0.6, 0.576, 0.54.
    const float g = r.Range(0.5f, 0.7f);
    return Colour{g, g * 0.96f, g * 0.9f, 0.85f};
  });
  return canvas;
}

}  // namespace

// Values without a painter of their own, including ones outside the enum, get the black layer,
// whose size differs from the other pictures.
Canvas DrawTerrainLayer(TerrainLayer layer) {
  switch (layer) {
    case kSand: return DrawSand();
    case kMeadow: return DrawMeadow();
    case kForestFloor: return DrawForestFloor();
    case kRock: return DrawRock();
    case kMud: return DrawMud();
    case kHeath: return DrawHeath();
    case kEarth: return DrawEarth();
    case kBlack:
    case kLayerCount: break;
  }
  return DrawBlackLayer();
}

// One flat colour needs no detail, so 8 x 8 is enough; callers can't assume kTerrainTextureSize
// for this layer.
Canvas DrawBlackLayer() { return Canvas(8, 8, {0, 0, 0, 1}); }

}  // namespace mediagen
