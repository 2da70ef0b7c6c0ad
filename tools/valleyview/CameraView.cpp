// A rough software picture of the valley from a camera, drawn the way the scene draws it: the sky
// box, the terrain's layers blended per vertex and lit by the scene's light, the water mirroring
// what stands above it, the billboard trees alpha-tested, the sun's glow. Map instances stand in
// as boxes of their size until their models can be drawn here.
#include <algorithm>
#include <array>
#include <cmath>

#include "ModelFile.h"
#include "Views.h"

namespace valleyview {
namespace {

using scenefiles::Land;
using scenefiles::Vec3;

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Mul(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 Normalise(Vec3 a) { return Mul(a, 1 / std::sqrt(Dot(a, a))); }

// The scene's projection: 54 by 44 degrees, with the divisor z + 1 of its matrix.
constexpr float kScaleX = 1.9626106f, kScaleY = 2.4750868f;

struct Camera {
  Vec3 eye, right, up, forward;
  int width, height;

  Camera(Vec3 e, Vec3 target, int w, int h) : eye(e), width(w), height(h) {
    forward = Normalise(Sub(target, e));
    right = Normalise(Cross({0, 1, 0}, forward));
    up = Cross(forward, right);
  }
  Vec3 ToView(Vec3 p) const {
    const Vec3 d = Sub(p, eye);
    return {Dot(d, right), Dot(d, up), Dot(d, forward)};
  }
  float ScreenX(Vec3 v) const { return float(width) / 2 * (1 + kScaleX * v.x / (v.z + 1)); }
  float ScreenY(Vec3 v) const { return float(height) / 2 * (1 - kScaleY * v.y / (v.z + 1)); }
  Vec3 Ray(float sx, float sy) const {
    const float vx = (sx / (float(width) / 2) - 1) / kScaleX, vy = (1 - sy / (float(height) / 2)) / kScaleY;
    return Normalise(Add(Add(Mul(right, vx), Mul(up, vy)), forward));
  }
};

// A colour buffer with depth (view-space z), the target of one pass.
struct Frame {
  int width, height;
  std::vector<Rgba> colour;
  std::vector<float> depth;
  Frame(int w, int h) : width(w), height(h), colour(size_t(w) * size_t(h)), depth(size_t(w) * size_t(h), 1e30f) {}
};

// A vertex for the rasteriser: its view-space position and barycentric weights within the
// original triangle, which clipping carries along.
struct ClipVertex {
  Vec3 view;
  std::array<float, 3> bary;
};

// Draws one triangle given in view space: clips it at the near plane, interpolates the original
// barycentrics perspective-correctly and asks `shade` for each pixel's colour (alpha < 0.5 drops
// the pixel, as an alpha test would).
template <typename Shade>
void Triangle(Frame& frame, const Camera& cam, const std::array<Vec3, 3>& view, Shade shade) {
  std::vector<ClipVertex> poly = {{view[0], {1, 0, 0}}, {view[1], {0, 1, 0}}, {view[2], {0, 0, 1}}};
  constexpr float kNear = 1;
  std::vector<ClipVertex> clipped;
  for (size_t i = 0; i < poly.size(); ++i) {
    const ClipVertex &a = poly[i], &b = poly[(i + 1) % poly.size()];
    const bool ain = a.view.z >= kNear, bin = b.view.z >= kNear;
    if (ain) clipped.push_back(a);
    if (ain != bin) {
      const float t = (kNear - a.view.z) / (b.view.z - a.view.z);
      ClipVertex c;
      c.view = Add(a.view, Mul(Sub(b.view, a.view), t));
      for (int k = 0; k < 3; ++k) c.bary[size_t(k)] = a.bary[size_t(k)] + (b.bary[size_t(k)] - a.bary[size_t(k)]) * t;
      clipped.push_back(c);
    }
  }
  for (size_t i = 1; i + 1 < clipped.size(); ++i) {
    const ClipVertex* v[3] = {&clipped[0], &clipped[i], &clipped[i + 1]};
    float sx[3], sy[3], iz[3];
    for (int k = 0; k < 3; ++k) {
      sx[k] = cam.ScreenX(v[k]->view);
      sy[k] = cam.ScreenY(v[k]->view);
      iz[k] = 1 / v[k]->view.z;
    }
    const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (std::fabs(area) < 1e-6f) continue;
    const int x0 = std::max(int(std::floor(std::min({sx[0], sx[1], sx[2]}))), 0);
    const int x1 = std::min(int(std::ceil(std::max({sx[0], sx[1], sx[2]}))), frame.width - 1);
    const int y0 = std::max(int(std::floor(std::min({sy[0], sy[1], sy[2]}))), 0);
    const int y1 = std::min(int(std::ceil(std::max({sy[0], sy[1], sy[2]}))), frame.height - 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const float px = float(x) + 0.5f, py = float(y) + 0.5f;
        float w[3];
        w[0] = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
        w[1] = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
        w[2] = 1 - w[0] - w[1];
        if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
        const float inv = w[0] * iz[0] + w[1] * iz[1] + w[2] * iz[2];
        const float z = 1 / inv;
        const size_t at = size_t(y) * size_t(frame.width) + size_t(x);
        if (z >= frame.depth[at]) continue;
        std::array<float, 3> b;
        for (int k = 0; k < 3; ++k)
          b[size_t(k)] = (w[0] * iz[0] * v[0]->bary[size_t(k)] + w[1] * iz[1] * v[1]->bary[size_t(k)] +
                          w[2] * iz[2] * v[2]->bary[size_t(k)]) / inv;
        const Rgba c = shade(b);
        if (c.a < 0.5f) continue;
        frame.colour[at] = c;
        frame.depth[at] = z;
      }
  }
}

// The scene's lighting of a surface: material ambient 0.75 under ambient 0.098 and the light's
// ambient 0.95, plus its diffuse 0.95 along (-0.5, -0.75, -0.5), clamped to 1.
float Lighting(Vec3 normal) {
  const Vec3 toLight = Normalise({0.5f, 0.75f, 0.5f});
  return std::min(0.786f + 0.9025f * std::max(Dot(normal, toLight), 0.0f), 1.0f);
}

struct LoadedModel {
  ModelShape shape;
  std::vector<Image> textures;  // per material
};

struct Textures {
  std::vector<Image> layers;  // by layer index
  std::array<Image, 10> trees;
  std::array<Image, 6> sky;
  Image corona;
  std::vector<LoadedModel> models;  // per map model slot; empty shapes where the file is missing
  LoadedModel boat, bell;
};

LoadedModel LoadModel(const Scene& scene, const std::string& name) {
  LoadedModel model;
  if (!ReadModel(scene.Bytes("Models/" + name), &model.shape)) model.shape = ModelShape();
  for (const std::string& texture : model.shape.textures) model.textures.push_back(scene.Picture("Texture/" + texture));
  return model;
}

Textures LoadTextures(const Scene& scene) {
  Textures t;
  t.layers.push_back(Image(1, 1, {0, 0, 0, 1}));
  for (const std::string& name : scene.land.layerNames) {
    Image image = scene.Picture("Texture/Terra/" + name);
    t.layers.push_back(image.Empty() ? Image(1, 1, {0.5f, 0.5f, 0.5f, 1}) : image);
  }
  for (int i = 0; i < 10; ++i) t.trees[size_t(i)] = scene.Picture("Texture/tree0" + std::to_string(i) + ".tga");
  if (!scene.skies.empty())
    for (int f = 0; f < 6; ++f) t.sky[size_t(f)] = scene.Picture(scene.skies[0][size_t(f)]);
  t.corona = scene.Picture("Texture/corona.tga");
  for (const scenefiles::MapModel& m : scene.map.models) t.models.push_back(LoadModel(scene, m.mesh));
  t.boat = LoadModel(scene, "Boat.emd");
  t.bell = LoadModel(scene, "kolokol.EMD");
  return t;
}

// The sky box's colour along a direction.
Rgba SkyAlong(const Textures& t, Vec3 d) {
  const scenefiles::SkyTexel texel = scenefiles::SkyTexelAt(d);
  const Image& image = t.sky[size_t(texel.face)];
  if (image.Empty()) return {0.5f, 0.6f, 0.8f, 1};
  return image.Sample(texel.u, texel.v, false);
}

Vec3 GridNormal(const Land& land, int c, int r) {
  const auto& p = land.At(c, r);
  auto edge = [&](int dc, int dr) {
    const auto& q = land.At(c + dc, r + dr);
    return Vec3{q.x - p.x, q.y - p.y, q.z - p.z};
  };
  Vec3 n = {0, 0, 0};
  if (c > 0 && r > 0) n = Add(n, Cross(edge(-1, 0), edge(0, -1)));
  if (r > 0 && c + 1 < land.width) n = Add(n, Cross(edge(0, -1), edge(1, 0)));
  if (c + 1 < land.width && r + 1 < land.height) n = Add(n, Cross(edge(1, 0), edge(0, 1)));
  if (c > 0 && r + 1 < land.height) n = Add(n, Cross(edge(0, 1), edge(-1, 0)));
  return Normalise(n);
}

// A model scaled to `size` high, turned by the rows of `rotation` about its box's centre and set
// with that centre at `position`, as the saver places its models.
void DrawModel(Frame& frame, const Camera& cam, const LoadedModel& model, Vec3 position, float size,
               const std::array<float, 16>& rotation, bool mirror) {
  const ModelShape& shape = model.shape;
  if (shape.triangles.empty()) return;
  const float height = shape.boxMax.y - shape.boxMin.y;
  const float scale = height > 0 ? size / height : 1;
  const Vec3 centre = Mul(Add(shape.boxMin, shape.boxMax), 0.5f);
  auto turn = [&](Vec3 p) {
    return Vec3{p.x * rotation[0] + p.y * rotation[4] + p.z * rotation[8], p.x * rotation[1] + p.y * rotation[5] + p.z * rotation[9],
                p.x * rotation[2] + p.y * rotation[6] + p.z * rotation[10]};
  };
  const float flip = mirror ? -1.0f : 1.0f;
  for (const ModelTriangle& tri : shape.triangles) {
    std::array<Vec3, 3> view;
    std::array<float, 3> light, height3;
    for (int k = 0; k < 3; ++k) {
      Vec3 w = Add(turn(Mul(Sub(tri.corners[k].position, centre), scale)), position);
      height3[size_t(k)] = w.y;
      w.y *= flip;
      view[size_t(k)] = cam.ToView(w);
      Vec3 n = turn(tri.corners[k].normal);
      n.y *= flip;
      light[size_t(k)] = Lighting(n);
    }
    const Image* texture = tri.material >= 0 && size_t(tri.material) < model.textures.size() ? &model.textures[size_t(tri.material)] : nullptr;
    Triangle(frame, cam, view, [&](const std::array<float, 3>& b) {
      const float u = b[0] * tri.corners[0].u + b[1] * tri.corners[1].u + b[2] * tri.corners[2].u;
      const float v = b[0] * tri.corners[0].v + b[1] * tri.corners[1].v + b[2] * tri.corners[2].v;
      const Rgba c = texture != nullptr && !texture->Empty() ? texture->Sample(u, v, true) : Rgba{0.8f, 0.8f, 0.8f, 1};
      const float l = b[0] * light[0] + b[1] * light[1] + b[2] * light[2];
      const bool below = b[0] * height3[0] + b[1] * height3[1] + b[2] * height3[2] < 0;
      return Rgba{c.r * l, c.g * l, c.b * l, mirror && below ? 0.0f : 1.0f};
    });
  }
}

// The map's models where they stand, the riders at the start of their rides heading along them,
// and the boat and the bell.
void DrawModels(Frame& frame, const Camera& cam, const Scene& scene, const Textures& t, bool mirror) {
  const std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (const scenefiles::MapInstance& m : scene.map.instances) {
    if (size_t(m.modelIndex) >= t.models.size() || m.followedOnly) continue;
    if (m.track < 0 || size_t(m.track) >= scene.tracks.size()) {
      DrawModel(frame, cam, t.models[size_t(m.modelIndex)], m.position, m.size, m.rotation, mirror);
      continue;
    }
    const scenefiles::Track& track = scene.tracks[size_t(m.track)];
    const Vec3 start = scenefiles::SegmentPoint(track, m.startSegment, 0);
    const Vec3 forward = Normalise(Sub(scenefiles::SegmentPoint(track, m.startSegment, 0.02f), start));
    const Vec3 side = Normalise(Cross(forward, {0, 1, 0})), up = Cross(side, forward);
    const std::array<float, 16> heading = {forward.x, forward.y, forward.z, 0, up.x, up.y, up.z, 0, -side.x, -side.y, -side.z, 0, 0, 0, 0, 1};
    DrawModel(frame, cam, t.models[size_t(m.modelIndex)], Sub(start, m.trackOffset), m.size, heading, mirror);
  }
  DrawModel(frame, cam, t.boat, {-298.714f, 16.4174f, 913.09f}, 38.4f, identity, mirror);
  if (!mirror) DrawModel(frame, cam, t.bell, {-585.8f, 232.18f, -106.7f}, 45, identity, mirror);
}

// One pass: sky, terrain, the models, trees. `mirror` draws everything above the water
// upside down through the plane y = 0, as the reflection pass does.
void DrawPass(Frame& frame, const Camera& cam, const Scene& scene, const Textures& t, bool mirror) {
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      Vec3 d = cam.Ray(float(x) + 0.5f, float(y) + 0.5f);
      if (mirror) d.y = -d.y;
      frame.colour[size_t(y) * size_t(frame.width) + size_t(x)] = SkyAlong(t, d);
    }
  const Land& land = scene.land;
  const float flip = mirror ? -1.0f : 1.0f;
  auto world = [&](int c, int r) {
    const auto& p = land.At(c, r);
    return Vec3{p.x, p.y * flip, p.z};
  };
  for (int r = 0; r + 1 < land.height; ++r)
    for (int c = 0; c + 1 < land.width; ++c) {
      // The cell's two triangles on the mesh's alternating diagonals.
      const int corners[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 1}, {0, 0}, {1, 1}}};
      const int crossCorners[2][3][2] = {{{0, 1}, {0, 0}, {1, 0}}, {{0, 1}, {1, 0}, {1, 1}}};
      const auto& tri = (c + r) % 2 == 0 ? corners : crossCorners;
      for (const auto& k : tri) {
        std::array<Vec3, 3> view;
        std::array<int, 3> layer;
        std::array<float, 3> light, u, v, height;
        bool allUnder = true;
        for (int i = 0; i < 3; ++i) {
          const int cc = c + k[i][0], rr = r + k[i][1];
          const Vec3 p = world(cc, rr);
          allUnder = allUnder && land.At(cc, rr).y < 0;
          view[size_t(i)] = cam.ToView(p);
          height[size_t(i)] = land.At(cc, rr).y;
          layer[size_t(i)] = land.At(cc, rr).layer;
          light[size_t(i)] = Lighting(GridNormal(land, cc, rr));
          u[size_t(i)] = 1 - (float(r % 3) + float(k[i][1])) / 3;
          v[size_t(i)] = (float(c % 3) + float(k[i][0])) / 3;
        }
        if (mirror && allUnder) continue;
        Triangle(frame, cam, view, [&](const std::array<float, 3>& b) {
          Rgba out = {0, 0, 0, 1};
          const float tu = b[0] * u[0] + b[1] * u[1] + b[2] * u[2], tv = b[0] * v[0] + b[1] * v[1] + b[2] * v[2];
          for (int i = 0; i < 3; ++i) {
            if (b[size_t(i)] <= 0) continue;
            // The layer's texture weighted by this corner's share; the texture's u runs down the
            // rows, its v along the columns.
            const Rgba s = t.layers[size_t(layer[size_t(i)])].Sample(tv, tu, true);
            out.r += s.r * b[size_t(i)];
            out.g += s.g * b[size_t(i)];
            out.b += s.b * b[size_t(i)];
          }
          const float l = b[0] * light[0] + b[1] * light[1] + b[2] * light[2];
          // Nothing below the water is mirrored (the reflection pass clips at the plane y = 0).
          const bool below = b[0] * height[0] + b[1] * height[1] + b[2] * height[2] < 0;
          return Rgba{out.r * l, out.g * l, out.b * l, mirror && below ? 0.0f : 1.0f};
        });
      }
    }
  DrawModels(frame, cam, scene, t, mirror);
  // Trees: quads facing the camera, from 1.5 sizes below the anchor to 0.5 above, alpha-tested
  // against the threshold their type's vertex alpha sets.
  const float kAlpha[10] = {0x46, 0x46, 0x46, 0x46, 0xFF, 0xFF, 0xFF, 0x64, 0xFF, 0x64};
  for (const scenefiles::Tree& tree : scene.trees) {
    const Image& image = t.trees[size_t(tree.type)];
    if (image.Empty()) continue;
    const Vec3 anchor = {tree.x, tree.y * flip, tree.z};
    const float e = 7.0f / 256, f = 249.0f / 256;
    auto corner = [&](float cx, float cy) { return cam.ToView(Add(anchor, Add(Mul(cam.right, cx * tree.size), Mul(cam.up, cy * flip * tree.size)))); };
    const std::array<Vec3, 4> q = {corner(-1, -1.5f), corner(1, -1.5f), corner(1, 0.5f), corner(-1, 0.5f)};
    const float us[4] = {e, f, f, e}, vs[4] = {f, f, e, e};
    const float threshold = 48.0f / kAlpha[tree.type];
    for (int half = 0; half < 2; ++half) {
      const int i0 = 0, i1 = half == 0 ? 1 : 2, i2 = half == 0 ? 2 : 3;
      Triangle(frame, cam, {q[size_t(i0)], q[size_t(i1)], q[size_t(i2)]}, [&](const std::array<float, 3>& b) {
        const float tu = b[0] * us[i0] + b[1] * us[i1] + b[2] * us[i2];
        const float tv = b[0] * vs[i0] + b[1] * vs[i1] + b[2] * vs[i2];
        Rgba s = image.Sample(tu, tv, false);
        s.a = s.a >= threshold ? 1 : 0;
        return s;
      });
    }
  }
}

// The sun's glow: the corona sprite, tinted (230, 180, 55) and added, sized by how near the view
// points to the sun.
void AddSunGlow(Image& image, const Camera& cam, const Textures& t, float factor) {
  const Vec3 sun = {std::cos(25 * 0.017453292f) * std::cos(-28 * 0.017453292f), std::sin(25 * 0.017453292f),
                    std::cos(25 * 0.017453292f) * std::sin(-28 * 0.017453292f)};
  const Vec3 v = {Dot(sun, cam.right), Dot(sun, cam.up), Dot(sun, cam.forward)};
  if (v.z <= 0 || t.corona.Empty()) return;
  const float angle = std::atan(std::hypot(v.x, v.y) / v.z) / 0.017453292f;
  if (angle > 32) return;
  const float h = angle < 22 ? 0.35f + (22 - angle) / 22 * 0.75f : 0.35f;
  const float sx = (kScaleX * v.x / v.z + 1) * 0.5f, sy = (1 - kScaleY * v.y / v.z) * 0.5f;
  const float W = float(image.Width()), H = float(image.Height());
  const float left = (sx - 0.375f * h) * W, top = (sy - 0.5f * h) * H, w = 0.75f * h * W, hh = h * H;
  for (int y = std::max(int(top), 0); y < std::min(int(top + hh), image.Height()); ++y)
    for (int x = std::max(int(left), 0); x < std::min(int(left + w), image.Width()); ++x) {
      const Rgba s = t.corona.Sample((float(x) - left) / w, (float(y) - top) / hh, false);
      Rgba& p = image.At(x, y);
      p.r += s.r * s.a * 230 / 255 * factor;
      p.g += s.g * s.a * 180 / 255 * factor;
      p.b += s.b * s.a * 55 / 255 * factor;
    }
}

}  // namespace

Image RenderCameraView(const Scene& scene, Vec3 eye, Vec3 target, int width, int height) {
  static const Scene* loaded = nullptr;
  static Textures textures;
  if (loaded != &scene) textures = LoadTextures(scene), loaded = &scene;
  const Textures& t = textures;
  const Camera cam(eye, target, width, height);
  Frame main(width, height), reflection(width, height);
  DrawPass(reflection, cam, scene, t, true);
  DrawPass(main, cam, scene, t, false);
  Image image(width, height);
  // The water: where its plane lies nearer than the land, the mirrored picture shows.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t at = size_t(y) * size_t(width) + size_t(x);
      Rgba c = main.colour[at];
      const Vec3 d = cam.Ray(float(x) + 0.5f, float(y) + 0.5f);
      if (d.y < 0 && eye.y > 0) {
        const float k = eye.y / -d.y;
        const Vec3 hit = Add(eye, Mul(d, k));
        const float depth = Dot(Sub(hit, eye), cam.forward);
        if (std::fabs(hit.x) <= 600 && std::fabs(hit.z) <= 2000 && depth < main.depth[at]) {
          // A little ripple: the reflection shifts by a few pixels.
          const int ox = std::clamp(x + int(2 * std::sin(hit.z * 0.09f + hit.x * 0.03f)), 0, width - 1);
          c = reflection.colour[size_t(y) * size_t(width) + size_t(ox)];
        }
      }
      image.At(x, y) = c;
    }
  // The full glow lies under everything but the sky; the dimmed one and the flare over all.
  Image glow(width, height, {0, 0, 0, 1});
  AddSunGlow(glow, cam, t, 1.0f);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (main.depth[size_t(y) * size_t(width) + size_t(x)] > 1e29f) {
        image.At(x, y).r += glow.At(x, y).r;
        image.At(x, y).g += glow.At(x, y).g;
        image.At(x, y).b += glow.At(x, y).b;
      }
  AddSunGlow(image, cam, t, 0.45f);
  return image;
}

}  // namespace valleyview
