// The top-down plan of the valley.
#include <algorithm>
#include <cmath>

#include "Views.h"

namespace valleyview {
namespace {

using scenefiles::Land;

// Sets the image size, the Mapper and the ground sampling alike; they must share it or the
// overlays drift off the ground.
constexpr float kUnitsPerPixel = 5;

// The mean colour of each layer's texture; a grey where the texture is missing.
std::vector<Rgba> LayerColours(const Scene& scene) {
  // Entry 0 is black and stands for layer 0, so layer n finds the n-th texture name at index n.
  std::vector<Rgba> colours = {{0, 0, 0, 1}};
  for (const std::string& name : scene.land.layerNames) {
    const Image texture = scene.Picture("Texture/Terra/" + name);
    colours.push_back(texture.Empty() ? Rgba{0.5f, 0.5f, 0.5f, 1} : texture.Mean());
  }
  return colours;
}

// Blends the layer colours of the four grid points round (x, z). Rows count from +z downwards,
// hence the flipped sign for z. The clamp stops just short of the last column and row so that c +
// 1 and r + 1 stay on the grid; places outside the land take the colour of its edge.
Rgba GroundColour(const Land& land, const std::vector<Rgba>& colours, float x, float z) {
  const float fx = std::clamp((x + land.extentX / 2) / land.CellX(), 0.0f, float(land.width - 1) - 0.001f);
  const float fz = std::clamp((land.extentZ / 2 - z) / land.CellZ(), 0.0f, float(land.height - 1) - 0.001f);
  const int c = int(fx), r = int(fz);
  const float s = fx - float(c), t = fz - float(r);
  Rgba out = {0, 0, 0, 1};
  // The weights sum to 1: s = 0.25 and t = 0.5 give 0.375, 0.125, 0.375 and 0.125.
  const float weights[4] = {(1 - s) * (1 - t), s * (1 - t), (1 - s) * t, s * t};
  const int layers[4] = {land.At(c, r).layer, land.At(c + 1, r).layer, land.At(c, r + 1).layer, land.At(c + 1, r + 1).layer};
  for (int i = 0; i < 4; ++i) {
    // The layer number is used directly as an index, so it must not exceed the number of layer
    // names.
    const Rgba& k = colours[size_t(layers[i])];
    out.r += k.r * weights[i];
    out.g += k.g * weights[i];
    out.b += k.b * weights[i];
  }
  return out;
}

// Light from the scene's directional light, which shines along (-0.5, -0.75, -0.5).
float Shade(const Land& land, float x, float z) {
  // Heights are taken 10 units to either side, so the differences span 2 * e. That makes (-hx, 2 *
  // e, -hz) a normal of the slope, and its y part keeps the length above zero.
  const float e = 10;
  const float hx = scenefiles::MeshHeight(land, x + e, z) - scenefiles::MeshHeight(land, x - e, z);
  const float hz = scenefiles::MeshHeight(land, x, z + e) - scenefiles::MeshHeight(land, x, z - e);
  float nx = -hx, ny = 2 * e, nz = -hz;
  const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
  nx /= length, ny /= length, nz /= length;
  // The dot product with the direction towards the light; 1.0308 is the length of (0.5, 0.75,
  // 0.5).
  const float light = (nx * 0.5f + ny * 0.75f + nz * 0.5f) / 1.0308f;
  // Slopes turned away from the light keep 0.45 and those facing it reach 1.10. Flat ground gets
  // 0.45 + 0.65 * 0.728, about 0.92.
  return 0.45f + 0.65f * std::max(light, 0.0f);
}

// Turns world x and z into pixels, with +z at the top. On land 4000 units wide, x = -600 falls on
// pixel (-600 + 2000) / 5 = 280. It refers to the land without owning it, and does not clamp, so
// places off the land give pixels off the image.
struct Mapper {
  const Land& land;
  float Px(float x) const { return (x + land.extentX / 2) / kUnitsPerPixel; }
  float Py(float z) const { return (land.extentZ / 2 - z) / kUnitsPerPixel; }
};

Rgba TrackColour(size_t index) {
  static const Rgba kColours[] = {{1, 0.9f, 0.2f, 1}, {1, 0.5f, 0.1f, 1}, {1, 0.2f, 0.4f, 1}, {0.8f, 0.3f, 1, 1},
                                  {0.3f, 0.8f, 1, 1},  {1, 1, 1, 1},       {0.6f, 1, 0.4f, 1}};
  // Colours repeat after seven tracks: track 7 looks like track 0.
  return kColours[index % 7];
}

void DrawGround(Image& image, const Scene& scene) {
  const Land& land = scene.land;
  const std::vector<Rgba> colours = LayerColours(scene);
  for (int py = 0; py < image.Height(); ++py)
    for (int px = 0; px < image.Width(); ++px) {
      // The inverse of Mapper, taken at the pixel's centre.
      const float x = -land.extentX / 2 + (float(px) + 0.5f) * kUnitsPerPixel;
      const float z = land.extentZ / 2 - (float(py) + 0.5f) * kUnitsPerPixel;
      const float h = scenefiles::MeshHeight(land, x, z);
      Rgba c = GroundColour(land, colours, x, z);
      const float shade = Shade(land, x, z);
      c = {c.r * shade, c.g * shade, c.b * shade, 1};
      // Water replaces the shaded ground only where the land lies below 0 inside the water plane's
      // rectangle. The tint stops darkening at 46 units down; at 23 units depth is 0.5 and red is
      // 0.225.
      if (h < 0 && std::fabs(x) <= 600 && std::fabs(z) <= 2000) {
        const float depth = std::min(-h / 46, 1.0f);
        c = {0.30f - 0.15f * depth, 0.45f - 0.15f * depth, 0.55f - 0.1f * depth, 1};
      }
      // Contours every 50 units, a stronger one every 250.
      const float hRight = scenefiles::MeshHeight(land, x + kUnitsPerPixel, z);
      // The next pixel row lies at a smaller z.
      const float hDown = scenefiles::MeshHeight(land, x, z - kUnitsPerPixel);
      for (float step : {50.0f, 250.0f}) {
        // A contour runs where the height band changes towards the right or lower neighbour: 98
        // beside 101 gives bands 1 and 2 for step 50. A multiple of 250 triggers both steps, so
        // its line is darkened by 0.8 * 0.55 = 0.44.
        const float k = std::floor(h / step);
        if (h > 0 && (k != std::floor(hRight / step) || k != std::floor(hDown / step))) {
          const float dark = step > 100 ? 0.55f : 0.8f;
          c = {c.r * dark, c.g * dark, c.b * dark, 1};
        }
      }
      image.At(px, py) = c;
    }
}

void DrawTracks(Image& image, const Scene& scene, const Mapper& m) {
  for (size_t t = 0; t < scene.tracks.size(); ++t) {
    const scenefiles::Track& track = scene.tracks[t];
    const Rgba colour = track.objectTrack ? Rgba{0.4f, 1, 1, 0.9f} : TrackColour(t);
    for (int s = 0; s < track.SegmentCount(); ++s) {
      scenefiles::Vec3 prev = scenefiles::SegmentPoint(track, s, 0);
      for (int k = 1; k <= 40; ++k) {
        const scenefiles::Vec3 p = scenefiles::SegmentPoint(track, s, float(k) / 40);
        image.Line(m.Px(prev.x), m.Py(prev.z), m.Px(p.x), m.Py(p.z), colour, track.objectTrack ? 1.2f : 1.8f);
        prev = p;
      }
    }
    // Segment s starts at points[3 * s], so every third point is a knot; those between are not
    // marked.
    for (size_t i = 0; i < track.points.size(); i += 3) {
      const scenefiles::TrackPoint& knot = track.points[i];
      image.Disc(m.Px(knot.position.x), m.Py(knot.position.z), 2.5f, colour);
      if (knot.hasTarget) {
        image.Line(m.Px(knot.position.x), m.Py(knot.position.z), m.Px(knot.target.x), m.Py(knot.target.z),
                   {colour.r, colour.g, colour.b, 0.35f}, 1);
        image.Disc(m.Px(knot.target.x), m.Py(knot.target.z), 3, {1, 0, 0, 0.8f});
      }
    }
    if (!track.points.empty()) {
      const scenefiles::Vec3& start = track.points[0].position;
      image.Text(int(m.Px(start.x)) + 4, int(m.Py(start.z)) - 4, std::to_string(t), colour, 2);
    }
  }
}

void DrawTreesAndInstances(Image& image, const Scene& scene, const Mapper& m) {
  for (const scenefiles::Tree& tree : scene.trees) {
    const float shade = 0.15f + 0.05f * float(tree.type % 4);
    // A tree of size 20 gets a radius of 20 / 5 * 0.6 = 2.4 pixels; the lower limit keeps small
    // trees visible.
    image.Disc(m.Px(tree.x), m.Py(tree.z), std::max(tree.size / kUnitsPerPixel * 0.6f, 1.5f), {shade, 0.28f + shade, shade, 0.9f});
  }
  for (const scenefiles::MapInstance& inst : scene.map.instances) {
    const bool rides = inst.track >= 0;
    // followedOnly takes precedence over riding for the colour, but the shape below depends on
    // riding alone.
    const Rgba colour = inst.followedOnly ? Rgba{1, 0.2f, 1, 1} : rides ? Rgba{1, 1, 1, 1} : Rgba{0.85f, 0.3f, 0.2f, 1};
    const float half = std::max(inst.size / kUnitsPerPixel / 3, 1.5f);
    if (rides) {
      image.Disc(m.Px(inst.position.x), m.Py(inst.position.z), 1.8f, colour);
    } else {
      const float px = m.Px(inst.position.x), py = m.Py(inst.position.z);
      image.FillRect(int(px - half), int(py - half), int(px + half), int(py + half), colour);
    }
  }
}

}  // namespace

Image RenderPlan(const Scene& scene) {
  const Land& land = scene.land;
  // Returns a plain grey picture before the land's extents or cells are used.
  if (land.points.empty()) return Image(64, 64, {0.2f, 0.2f, 0.2f, 1});
  Image image(int(land.extentX / kUnitsPerPixel), int(land.extentZ / kUnitsPerPixel));
  const Mapper m{land};
  // The ground overwrites every pixel, so it must be drawn before anything else. The tracks come
  // after the trees and instances to stay on top of them.
  DrawGround(image, scene);
  // The water plane's edges.
  image.Line(m.Px(-600), m.Py(-2000), m.Px(600), m.Py(-2000), {0.6f, 0.8f, 1, 0.5f});
  image.Line(m.Px(-600), m.Py(2000), m.Px(600), m.Py(2000), {0.6f, 0.8f, 1, 0.5f});
  image.Line(m.Px(-600), m.Py(-2000), m.Px(-600), m.Py(2000), {0.6f, 0.8f, 1, 0.5f});
  image.Line(m.Px(600), m.Py(-2000), m.Px(600), m.Py(2000), {0.6f, 0.8f, 1, 0.5f});
  DrawTreesAndInstances(image, scene, m);
  DrawTracks(image, scene, m);
  // Bell, boat, and an arrow towards the sun (azimuth -28).
  image.Disc(m.Px(-585.8f), m.Py(-106.7f), 4, {1, 0.85f, 0.1f, 1});
  image.Disc(m.Px(-298.714f), m.Py(913.09f), 4, {0.9f, 0.6f, 0.3f, 1});
  // Azimuth 0 points along +x and 90 along +z. The arrow's tip lies at about (177, -1894).
  const float sx = std::cos(-28 * 0.017453292f), sz = std::sin(-28 * 0.017453292f);
  image.Line(m.Px(0), m.Py(-1800), m.Px(200 * sx), m.Py(-1800 + 200 * sz), {1, 0.9f, 0.3f, 1}, 3);
  image.Text(int(m.Px(200 * sx)) + 4, int(m.Py(-1800 + 200 * sz)), "SUN", {1, 0.9f, 0.3f, 1}, 2);
  return image;
}

}  // namespace valleyview
