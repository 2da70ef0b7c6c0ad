/*
 * Paints the tree billboards, one picture per type, on a canvas that starts out transparent. A
 * species routine usually draws from back to front: trunk, then limbs, then leaf clusters strewn
 * inside a crown shape, with the colour of each cluster set by its place in the crown. All of that
 * goes through one Painter, whose single random stream makes the order of calls part of the
 * picture. Rows count downwards from the top, and the crown and limb positions are plain texel
 * numbers, so they don't follow a change of the texture size. Last of all, DrawTree clears the
 * border.
 */
#include "Trees.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Noise.h"

namespace mediagen {
namespace {

constexpr float kSize = kTreeTextureSize;
constexpr float kFoot = kTreeFootRow;
constexpr float kCentre = kSize / 2;

// Brightening stops at 1 in each channel and leaves alpha alone.
Colour Scale(Colour c, float k) { return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a}; }
// `t` isn't limited here, so callers clamp it to 0..1 first; alpha is blended along with the
// colour.
Colour Mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Draws on a canvas it doesn't own, which must outlive it. Foliage and the species routines share
// its random stream, so one more draw changes everything random that follows in that tree.
class Painter {
 public:
  Painter(Canvas& canvas, uint32_t seed) : canvas_(canvas), random_(seed) {}
  Random& Rng() { return random_; }

  void Blob(float cx, float cy, float radius, Colour c) {
    canvas_.PaintBox(int(cx - radius - 1), int(cy - radius - 1), int(cx + radius + 2), int(cy + radius + 2), c,
                     [&](float px, float py) { return EdgeCoverage(radius - std::hypot(px - cx, py - cy)); });
  }

  // A stroke whose width tapers from w0 at (x0, y0) to w1 at (x1, y1).
  void Stroke(float x0, float y0, float x1, float y1, float w0, float w1, Colour c) {
    const float dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    // Half the widest end plus a margin, so the box doesn't cut off the round caps or the soft
    // edge.
    const float pad = std::max(w0, w1) / 2 + 2;
    canvas_.PaintBox(int(std::min(x0, x1) - pad), int(std::min(y0, y1) - pad), int(std::max(x0, x1) + pad),
                     int(std::max(y0, y1) + pad), c, [&](float px, float py) {
                       // `t` is the place along the stroke nearest to the texel, 0 at the start
                       // and 1 at the end. A stroke of no length uses 0 and becomes a dot of width
                       // w0.
                       float t = length2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / length2 : 0;
                       // The clamp ends the stroke in round caps; without it the line would run on
                       // across the box.
                       t = std::clamp(t, 0.0f, 1.0f);
                       const float half = (w0 + (w1 - w0) * t) / 2;
                       return EdgeCoverage(half - std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)));
                     });
  }

  // Leaf clusters scattered inside a crown: `inside` tests a point, the box bounds the search.
  // Each cluster's colour goes from `shadow` to `light` with its height in the crown and a light
  // from the upper right, so the crown reads as round.
  void Foliage(const std::function<bool(float, float)>& inside, float left, float top, float right, float bottom,
               int clusters, float minRadius, float maxRadius, Colour shadow, Colour light) {
    // After 50 misses the last point is used even though it lies outside the crown, so the box
    // should fit the shape closely. Only centres are tested, which lets leaves stick out past the
    // outline by up to their radius.
    for (int i = 0; i < clusters; ++i) {
      float x = 0, y = 0;
      for (int tries = 0; tries < 50; ++tries) {
        x = random_.Range(left, right);
        y = random_.Range(top, bottom);
        if (inside(x, y)) break;
      }
      // Later clusters lie in front: they are lighter, as the crown's outside catches the light.
      const float depth = float(i) / float(clusters);
      // The lower limit of 1 avoids a division by zero for a box without height or width.
      const float up = 1 - (y - top) / std::max(bottom - top, 1.0f);
      const float side = (x - left) / std::max(right - left, 1.0f);
      // The first cluster at the lower left gets 0.15 before the random part, while a late one at
      // the upper right comes to about 1.1 and is clamped.
      float lit = 0.15f + 0.5f * depth + 0.3f * up + 0.15f * side + random_.Range(-0.12f, 0.12f);
      lit = std::clamp(lit, 0.0f, 1.0f);
      const float radius = random_.Range(minRadius, maxRadius);
      Blob(x, y, radius, Mix(shadow, light, lit));
    }
  }

 private:
  Canvas& canvas_;
  Random random_;
};

// The trunk's bark: a tapered stroke from the foot up to `top`, darker on its left.
void Trunk(Painter& p, float top, float footWidth, float topWidth, Colour bark) {
  // The full width goes down dark, then a narrower light stroke shifted to the right covers most
  // of it. For a foot 12 wide the light part spans -2.2 to 5.0 around the centre, leaving a broad
  // dark band on the left and a thin one on the right.
  p.Stroke(kCentre, kFoot, kCentre, top, footWidth, topWidth, Scale(bark, 0.75f));
  p.Stroke(kCentre + footWidth * 0.12f, kFoot, kCentre + topWidth * 0.12f, top, footWidth * 0.6f, topWidth * 0.6f, bark);
  // A darker root flare at the foot.
  p.Stroke(kCentre - footWidth, kFoot + 1, kCentre + footWidth, kFoot + 1, 3, 3, Scale(bark, 0.6f));
}

// A conifer: tiers of drooping branches, widest at the bottom, from `bottom` up to `top`.
void Conifer(Painter& p, float top, float bottom, float halfWidth, int tiers, Colour shadow, Colour light) {
  for (int tier = 0; tier < tiers; ++tier) {
    const float t = (float(tier) + 0.5f) / float(tiers);  // 0 at the top
    const float y = top + (bottom - top) * t;
    // For the spruce, with 13 tiers from row 10 to 232, the reach grows from about 11 at row 18 to
    // about 71 at row 223, before the random factor makes the outline uneven.
    const float reach = halfWidth * (0.12f + 0.88f * t) * p.Rng().Range(0.85f, 1.1f);
    const float droop = 10 + 14 * t;
    auto inside = [&](float x, float py) {
      const float u = (x - kCentre) / reach;
      // Both edges sink with the square of the distance from the trunk, the lower one twice as
      // fast, so a tier hangs and thickens towards its tips.
      return std::fabs(u) <= 1 && py >= y - 10 + droop * u * u * 0.5f && py <= y + droop * (0.3f + u * u);
    };
    // Lower tiers are wider and get more clusters, from 33 to 106 on the spruce, which keeps them
    // from looking thin. Painted later, they overlap the tier above.
    p.Foliage(inside, kCentre - reach, y - 12, kCentre + reach, y + droop + 6, int(30 + 80 * t), 2.5f, 5.5f, shadow,
              light);
  }
  // A small tuft closes the tip, where the top tier alone would leave the trunk's end bare.
  p.Foliage([&](float x, float y) { return std::fabs(x - kCentre) < 6 && y < top + 20; }, kCentre - 6, top,
            kCentre + 6, top + 20, 10, 2, 3.5f, shadow, light);
}

// Alpha is 0 but the colour is that of the leaves: texture filtering mixes in the clear texels
// beside an edge, and a black ground would give the crown a dark fringe.
Canvas NewCanvas(Colour foliage) { return Canvas(kTreeTextureSize, kTreeTextureSize, {foliage.r, foliage.g, foliage.b, 0}); }

Canvas Spruce() {
  const Colour shadow = {0.05f, 0.12f, 0.08f, 1}, light = {0.22f, 0.36f, 0.22f, 1};
  Canvas canvas = NewCanvas({0.12f, 0.22f, 0.14f, 1});
  Painter p(canvas, 100);
  Trunk(p, 40, 12, 3, {0.30f, 0.21f, 0.14f, 1});
  Conifer(p, 10, 232, 74, 13, shadow, light);
  return canvas;
}

Canvas Pine() {
  const Colour shadow = {0.07f, 0.14f, 0.08f, 1}, light = {0.30f, 0.40f, 0.20f, 1};
  Canvas canvas = NewCanvas({0.16f, 0.25f, 0.13f, 1});
  Painter p(canvas, 101);
  const Colour bark = {0.55f, 0.33f, 0.20f, 1};
  Trunk(p, 60, 12, 5, bark);
  // A few bare limbs carry the crown's clumps.
  const float limbs[][4] = {{128, 120, 78, 84}, {128, 100, 182, 70}, {128, 80, 96, 46}, {128, 72, 160, 40}, {128, 140, 176, 118}};
  // Each row holds the start and end of a limb, starting on the trunk's centre line.
  for (const auto& l : limbs) p.Stroke(l[0], l[1], l[2], l[3], 5, 2.5f, Scale(bark, 0.8f));
  const float clumps[][3] = {{78, 80, 30}, {180, 66, 30}, {100, 42, 28}, {156, 36, 26}, {128, 30, 26}, {176, 112, 22}, {128, 60, 30}};
  for (const auto& c : clumps) {
    const float cx = c[0], cy = c[1], r = c[2];
    // The clump is a flat ellipse, 33.75 by 22.5 from its centre for r = 30. It fills a little
    // under half of its box, so 50 tries practically always find a point.
    p.Foliage([&](float x, float y) { return std::hypot((x - cx) / 1.5f, y - cy) < r * 0.75f; }, cx - r * 1.5f, cy - r,
              cx + r * 1.5f, cy + r, 70, 3, 6, shadow, light);
  }
  return canvas;
}

Canvas YoungFir() {
  const Colour shadow = {0.07f, 0.17f, 0.09f, 1}, light = {0.28f, 0.45f, 0.24f, 1};
  Canvas canvas = NewCanvas({0.15f, 0.28f, 0.15f, 1});
  Painter p(canvas, 102);
  Trunk(p, 80, 9, 3, {0.32f, 0.23f, 0.15f, 1});
  Conifer(p, 30, 236, 54, 11, shadow, light);
  return canvas;
}

Canvas Birch() {
  const Colour shadow = {0.22f, 0.32f, 0.10f, 1}, light = {0.62f, 0.70f, 0.30f, 1};
  Canvas canvas = NewCanvas({0.42f, 0.52f, 0.20f, 1});
  Painter p(canvas, 103);
  const Colour bark = {0.90f, 0.88f, 0.82f, 1};
  Trunk(p, 50, 9, 3, bark);
  // Dark marks of the bark.
  for (int i = 0; i < 14; ++i) {
    // Marks are spread along most of the trunk, but the crown is painted afterwards, so they show
    // mainly below it.
    const float y = p.Rng().Range(60, 238);
    p.Stroke(kCentre - 3, y, kCentre + 3, y + 1, 1.6f, 1.6f, {0.15f, 0.13f, 0.12f, 0.9f});
  }
  p.Stroke(kCentre, 130, 92, 92, 3, 1.5f, bark);
  p.Stroke(kCentre, 110, 168, 80, 3, 1.5f, bark);
  auto crown = [](float x, float y) { return std::hypot((x - kCentre) / 62, (y - 100) / 88) < 1; };
  p.Foliage(crown, 60, 10, 196, 190, 420, 2, 4, shadow, light);
  return canvas;
}

Canvas Oak() {
  const Colour shadow = {0.08f, 0.15f, 0.06f, 1}, light = {0.40f, 0.52f, 0.20f, 1};
  Canvas canvas = NewCanvas({0.22f, 0.33f, 0.13f, 1});
  Painter p(canvas, 104);
  const Colour bark = {0.30f, 0.25f, 0.19f, 1};
  Trunk(p, 130, 22, 12, bark);
  p.Stroke(kCentre, 150, 70, 110, 10, 5, bark);
  p.Stroke(kCentre, 140, 190, 104, 10, 5, bark);
  // Three lobes make the broad, uneven crown.
  const float lobes[][4] = {{128, 80, 86, 64}, {76, 108, 50, 42}, {184, 104, 52, 44}, {128, 40, 56, 34}};
  // Each lobe is shaded within its own box and so reads as a separate round mass. The broad middle
  // one comes first, and the side and top lobes lie in front of it.
  for (const auto& l : lobes) {
    const float cx = l[0], cy = l[1], rx = l[2], ry = l[3];
    p.Foliage([&](float x, float y) { return std::hypot((x - cx) / rx, (y - cy) / ry) < 1; }, cx - rx, cy - ry, cx + rx,
              cy + ry, 230, 3.5f, 7, shadow, light);
  }
  return canvas;
}

Canvas Linden() {
  const Colour shadow = {0.09f, 0.17f, 0.07f, 1}, light = {0.44f, 0.56f, 0.22f, 1};
  Canvas canvas = NewCanvas({0.25f, 0.36f, 0.14f, 1});
  Painter p(canvas, 105);
  // The trunk ends at row 150, well inside the crown that reaches down to row 185, so its blunt
  // top is hidden.
  Trunk(p, 150, 16, 8, {0.33f, 0.28f, 0.22f, 1});
  auto crown = [](float x, float y) { return std::hypot((x - kCentre) / 84, (y - 95) / 90) < 1; };
  p.Foliage(crown, 44, 5, 212, 185, 700, 3, 6.5f, shadow, light);
  return canvas;
}

Canvas Poplar() {
  const Colour shadow = {0.10f, 0.18f, 0.08f, 1}, light = {0.42f, 0.54f, 0.22f, 1};
  Canvas canvas = NewCanvas({0.25f, 0.36f, 0.15f, 1});
  Painter p(canvas, 106);
  Trunk(p, 120, 10, 4, {0.35f, 0.30f, 0.24f, 1});
  auto crown = [](float x, float y) {
    const float t = (y - 6) / 214;  // 0 at the top, 1 at the bottom of the crown
    // The root makes the ends fuller than a plain sine would: a tenth of the way down the half
    // width is already 23 of the full 40. The max keeps a rounding error below zero out of the
    // root.
    return t >= 0 && t <= 1 && std::fabs(x - kCentre) < 38 * std::sqrt(std::max(std::sin(t * 3.14159f), 0.0f)) + 2;
  };
  p.Foliage(crown, 88, 6, 168, 220, 520, 2.5f, 5, shadow, light);
  return canvas;
}

Canvas Willow() {
  const Colour shadow = {0.16f, 0.24f, 0.08f, 1}, light = {0.58f, 0.64f, 0.28f, 1};
  Canvas canvas = NewCanvas({0.38f, 0.46f, 0.18f, 1});
  Painter p(canvas, 107);
  const Colour bark = {0.32f, 0.27f, 0.20f, 1};
  Trunk(p, 120, 20, 10, bark);
  p.Stroke(kCentre, 130, 80, 80, 9, 4, bark);
  p.Stroke(kCentre, 125, 176, 76, 9, 4, bark);
  auto crown = [](float x, float y) { return std::hypot((x - kCentre) / 104, (y - 90) / 62) < 1; };
  p.Foliage(crown, 24, 28, 232, 152, 420, 3, 6, shadow, light);
  // Hanging curtains of thin twigs with leaves.
  Random& r = p.Rng();
  for (int i = 0; i < 90; ++i) {
    const float x = r.Range(36, 220), top = 80 + r.Range(-30, 30), length = r.Range(60, 130);
    // Long twigs are cut at row 226, which keeps them off the ground. The shading below still uses
    // the full length, so a cut twig ends before its darkest part.
    const float bottom = std::min(top + length, 226.0f);
    for (float y = top; y < bottom; y += 4) {
      const float lit = 0.3f + 0.5f * (1 - (y - top) / length) + r.Range(-0.1f, 0.1f);
      // Blobs 4.4 wide at steps of 4 join into a thread. Adding `i` to the sine gives each twig
      // its own sway, up to 2 texels either way.
      p.Blob(x + std::sin(y * 0.05f + float(i)) * 2, y, 2.2f, Mix(shadow, light, std::clamp(lit, 0.0f, 1.0f)));
    }
  }
  return canvas;
}

Canvas Larch() {
  const Colour shadow = {0.28f, 0.24f, 0.08f, 1}, light = {0.80f, 0.68f, 0.30f, 1};
  Canvas canvas = NewCanvas({0.56f, 0.48f, 0.20f, 1});
  Painter p(canvas, 108);
  const Colour bark = {0.38f, 0.26f, 0.18f, 1};
  Trunk(p, 14, 11, 2, bark);
  // Sparse level branches, visible between the tufts.
  for (int i = 0; i < 12; ++i) {
    // The reach grows from 12 to 72.5 down the trunk, close to the widening crown, so the branch
    // tips end near its edge. Right-hand branches start 8 rows lower, so the pairs don't mirror
    // each other.
    const float y = 40 + float(i) * 16, reach = 12 + float(i) * 5.5f;
    p.Stroke(kCentre, y, kCentre - reach, y + 6, 2.5f, 1, Scale(bark, 0.9f));
    p.Stroke(kCentre, y + 8, kCentre + reach, y + 12, 2.5f, 1, Scale(bark, 0.9f));
  }
  auto crown = [](float x, float y) {
    const float t = (y - 12) / 210;
    return t >= 0 && t <= 1 && std::fabs(x - kCentre) < 8 + 66 * t;
  };
  p.Foliage(crown, 54, 12, 202, 222, 360, 2, 4.5f, shadow, light);
  return canvas;
}

Canvas Shrub() {
  const Colour shadow = {0.08f, 0.15f, 0.06f, 1}, light = {0.42f, 0.52f, 0.20f, 1};
  Canvas canvas = NewCanvas({0.22f, 0.32f, 0.13f, 1});
  Painter p(canvas, 109);
  // The ellipse would reach below the foot row; the first test cuts it flat there, so the shrub
  // sits on the ground without a trunk.
  auto crown = [](float x, float y) { return y <= kFoot && std::hypot((x - kCentre) / 100, (y - 200) / 62) < 1; };
  p.Foliage(crown, 28, 138, 228, kFoot, 520, 3, 7, shadow, light);
  // A few flowers.
  Random& r = p.Rng();
  for (int i = 0; i < 18; ++i) {
    const float x = r.Range(50, 206), y = r.Range(150, 230);
    // Positions that miss the crown are dropped, not drawn again, so 18 is the most flowers there
    // can be.
    if (crown(x, y)) p.Blob(x, y, 2, {0.95f, 0.90f, 0.80f, 1});
  }
  return canvas;
}

// Each painter's seed is 100 plus its number here. Any number outside 0..8, negative ones too,
// gives the shrub.
Canvas Painted(int type) {
  switch (type) {
    case 0: return Spruce();
    case 1: return Pine();
    case 2: return YoungFir();
    case 3: return Birch();
    case 4: return Oak();
    case 5: return Linden();
    case 6: return Poplar();
    case 7: return Willow();
    case 8: return Larch();
    default: return Shrub();
  }
}

}  // namespace

Canvas DrawTree(int type) {
  Canvas canvas = Painted(type);
  // The billboard shows rows and columns 7..249 only; a clear frame of 6 texels keeps the
  // picture's edge out of the filtered mip levels as well.
  constexpr int kFrame = 6;
  // This has to come after the painting, since leaves may spill into the frame. Only alpha is
  // cleared; the colour stays for the filtering.
  for (int y = 0; y < kTreeTextureSize; ++y)
    for (int x = 0; x < kTreeTextureSize; ++x)
      if (x < kFrame || y < kFrame || x >= kTreeTextureSize - kFrame || y >= kTreeTextureSize - kFrame) canvas.At(x, y).a = 0;
  return canvas;
}

}  // namespace mediagen
