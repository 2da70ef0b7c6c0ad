/*
 * Turns the sun's angles into a place on the screen and draws a glow there, with or without a row
 * of flare sprites. Place does the geometry from the device's transforms; GlowRect, FlareRect and
 * the two colour functions turn its result into rectangles and colours, which the draw methods
 * write into one shared quad. That quad is refilled before each draw call, so a fill and its draw
 * must stay together. CreateVertexBuffer and Load come first: without the quad both render methods
 * return early, and without Load there are no flare elements.
 */
#include "Sun.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "MathUtils.h"
#include "MediaArchive.h"
#include "TextureManager.h"
#include "VertexTypes.h"

namespace {

constexpr int kSceneArchive = 453;
constexpr char kSceneArchivePassword[] = "ZJ";
constexpr char kTextureFolder[] = "Texture\\";

// Radians back to degrees divide by the same factor, held in double precision.
constexpr double kRadiansPerDegree = 0.017453292f;

constexpr float kQuadDepth = 0.99f;
constexpr float kQuadRhw = 0.5f;
constexpr UINT kQuadBytes = 4 * sizeof(ScreenVertex);

// Each entry is position, texture, size, then red, green and blue. The first, at -0.75, sits three
// quarters of the way from the screen centre towards the sun; positive positions lie on the far
// side.
constexpr FlareElement kFlares[Sun::kMaxFlares] = {
    {-0.75f, 3, 0.12f, 50, 30, 5},  {-0.25f, 2, 0.17f, 128, 50, 50}, {0.05f, 1, 0.21f, 64, 25, 25},
    {0.5f, 2, 0.17f, 128, 50, 50},  {0.65f, 3, 0.12f, 60, 30, 60},   {0.95f, 1, 0.15f, 50, 20, 35},
};

// The low byte of value truncated towards zero; a value beyond the int range counts as 0.
DWORD LowByte(double value) {
  // The test is written as a negated "less than" so that NaN also yields 0; converting NaN or an
  // out-of-range value to int32_t would be undefined.
  if (!(std::fabs(value) < 2147483648.0)) return 0;
  // The byte wraps and does not saturate: 256 gives 0 and -1 gives 255.
  return static_cast<DWORD>(static_cast<int32_t>(value)) & 0xff;
}

// x row 1 + y row 2 + z row 3 + row 4.
D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& p, const D3DXMATRIX& m) {
  return D3DXVECTOR3(p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
                     p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43);
}

float TransformW(const D3DXVECTOR3& p, const D3DXMATRIX& m) { return p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44; }

// The texture of one extracted archive entry, or a fresh slot when the entry is missing.
TextureSlot LoadTexture(const uint8_t* data, uint32_t size, bool found, const char* name) {
  return found ? g_textureManager.LoadFromMemory(data, size, name, kTextureFolder, 0) : TextureSlot{};
}

}  // namespace

Sun::Sun() = default;

void Sun::CreateVertexBuffer(IDirect3DDevice8* device) {
  if (device == nullptr || FAILED(device->CreateVertexBuffer(kQuadBytes, D3DUSAGE_WRITEONLY, kScreenVertexFvf,
                                                             D3DPOOL_MANAGED, &quadBuffer))) {
    quadBuffer = nullptr;
    return;
  }
  BYTE* bytes = nullptr;
  if (FAILED(quadBuffer->Lock(0, 0, &bytes, 0)) || bytes == nullptr) return;
  // z and rhw stay as written here; every sprite rewrites the rest.
  const float us[4] = {0, 0, 1, 1};
  // With v = 1 at the bottom, the corners run bottom left, top left, bottom right, top right, the
  // order a two-triangle strip needs.
  const float vs[4] = {1, 0, 1, 0};
  auto* vertices = reinterpret_cast<ScreenVertex*>(bytes);
  for (int i = 0; i < 4; ++i)
    vertices[i] = ScreenVertex(D3DXVECTOR3(0, 0, kQuadDepth), kQuadRhw, us[i], vs[i], 0xffffffff);
  quadBuffer->Unlock();
}

void Sun::Load() {
  MemoryStream stream{};
  LoadMediaArchive(&stream, kSceneArchive);
  // Set whether or not the pictures are found, so a missing one still passes DrawFlare's index
  // check and is drawn through its empty slot.
  textureCount = kMaxTextures;
  const char* const names[3] = {"corona.tga", "coronacircle.tga", "coronaringa.tga"};
  for (int i = 0; i < 3; ++i) {
    char path[kTextureNameSize];
    std::snprintf(path, sizeof path, "%s%s", kTextureFolder, names[i]);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    const bool found = ArchiveExtractFile(&data, &size, path, &stream, kSceneArchivePassword) == 1;
    textures[i] = LoadTexture(data, size, found, names[i]);
    // The ring serves two flare sizes from one picture, loaded twice.
    if (i == 2) textures[3] = LoadTexture(data, size, found, names[i]);
    // Freed only after the ring's second load, which reads the same bytes again.
    std::free(data);
  }
  // These values replace the defaults of the class. Looking straight at the sun, the glow is 0.35
  // + 0.75 = 1.1 viewport heights tall.
  baseSize = 0.35f;
  sizeBoost = 0.75f;
  boostAngle = 22.0f;
  maxAngle = 32.0f;
  r = 230;
  g = 180;
  b = 55;
  flareCount = kMaxFlares;
  for (int i = 0; i < kMaxFlares; ++i) flares[i] = kFlares[i];
}

void Sun::InitDeviceObjects(IDirect3DDevice8*) {}

// Clearing the pointer makes a second call harmless and stops later drawing, because PlaceOnDevice
// refuses to go on without a quad.
void Sun::InvalidateDeviceObjects() {
  if (quadBuffer != nullptr) quadBuffer->Release();
  quadBuffer = nullptr;
}

void Sun::RestoreDeviceObjects() {}

// With the default 190 and 20 degrees and length 350 this gives about (-323.9, 119.7, -57.1).
D3DXVECTOR3 Sun::Direction() const {
  const float az = azimuth * kDegreesToRadians;
  const float el = elevation * kDegreesToRadians;
  return D3DXVECTOR3(distance * (std::cos(el) * std::cos(az)), distance * std::sin(el),
                     distance * (std::cos(el) * std::sin(az)));
}

SunPlacement Sun::Place(const D3DXMATRIX& world, const D3DXMATRIX& view, const D3DXMATRIX& projection) const {
  SunPlacement placement;
  const D3DXVECTOR3 sun = Direction();
  D3DXMATRIX turned = view;
  // Only the view's translation is dropped. A translation in the world matrix still shifts the
  // sun.
  turned._41 = turned._42 = turned._43 = 0.0f;
  D3DXMATRIX worldView;
  MatrixMultiply(&worldView, &world, &turned);
  const D3DXVECTOR3 v = TransformPoint(sun, worldView);
  // Negative behind the viewer; NaN when the sun sits on the eye. Straight behind it the angle
  // is -0, which is not below 0, so the depth itself decides there.
  placement.angleFromView =
      static_cast<float>(std::atan(std::sqrt(v.x * v.x + v.y * v.y) / v.z) / kRadiansPerDegree);
  // Written as a negated conjunction so that a NaN angle, which fails every comparison, also
  // leaves the placement invisible. The angle is already stored by then, and an angle of exactly
  // maxAngle still counts as visible.
  if (!(v.z > 0.0f && placement.angleFromView >= 0.0f && placement.angleFromView <= maxAngle)) return placement;

  D3DXMATRIX clip;
  MatrixMultiply(&clip, &worldView, &projection);
  const D3DXVECTOR3 c = TransformPoint(sun, clip);
  const float w = TransformW(sun, clip);
  // Clip space runs from -1 to 1 with y upwards, the viewport from 0 to 1 with y downwards. After
  // the division by w, (0.5, 0.5) becomes x = 0.75 and y = 0.25.
  placement.x = (c.x / w + 1.0f) * 0.5f;
  placement.y = (1.0f - c.y / w) * 0.5f;
  placement.glowHeight = baseSize;
  // The boost falls linearly to zero at boostAngle, so the size does not jump there. With Load's
  // values, 11 degrees gives 0.35 + 0.5 x 0.75 = 0.725.
  if (placement.angleFromView < boostAngle)
    placement.glowHeight = baseSize + (boostAngle - placement.angleFromView) / boostAngle * sizeBoost;
  placement.visible = true;
  return placement;
}

// The width is a fraction of the viewport's width and the height a fraction of its height, so the
// factor 0.75 makes the sprite square on a 4:3 viewport.
SpriteRect Sun::GlowRect(const SunPlacement& placement) const {
  const float h = placement.glowHeight;
  return {placement.x - 0.375f * h, placement.y - 0.5f * h, 0.75f * h, h};
}

// The offset of the sun from the centre is scaled by the position and subtracted. For a sun at
// (0.8, 0.3), position -0.75 is centred at (0.725, 0.35) and position 0.5 at (0.35, 0.6).
SpriteRect Sun::FlareRect(const FlareElement& flare, const SunPlacement& placement) {
  const float dx = placement.x - 0.5f;
  const float dy = placement.y - 0.5f;
  const float fx = 0.5f - flare.position * dx;
  const float fy = 0.5f - flare.position * dy;
  return {fx - 0.375f * flare.size, fy - 0.5f * flare.size, 0.75f * flare.size, flare.size};
}

// Alpha stays 255, so intensity dims the glow through its colour channels. Load's colour at full
// strength gives 0xffe6b437. The product must stay within 255: a red of 230 at 1.2 would wrap from
// 276 to 20.
DWORD Sun::GlowColour(float factor, float intensity) const {
  // Formed in double precision: 180 x 0.45f is just below 81 and gives 80.
  const auto channel = [&](int32_t value) { return LowByte(static_cast<double>(value) * factor * intensity); };
  return 0xff000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Here intensity goes into alpha alone. At 0.5 the first element of kFlares gives 0x7f321e05,
// since 127.5 is cut to 127.
DWORD Sun::FlareColour(const FlareElement& flare, float intensity) {
  return LowByte(255.0 * intensity) << 24 | (static_cast<DWORD>(flare.r) & 0xff) << 16 |
         (static_cast<DWORD>(flare.g) & 0xff) << 8 | (static_cast<DWORD>(flare.b) & 0xff);
}

bool Sun::PlaceOnDevice(IDirect3DDevice8* device, SunPlacement* placement, D3DVIEWPORT8* viewport) {
  // Without its quad the sun has nothing to draw with.
  if (device == nullptr || quadBuffer == nullptr) return false;
  D3DXMATRIX world, view, projection;
  device->GetViewport(viewport);
  device->GetTransform(D3DTS_WORLD, &world);
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  *placement = Place(world, view, projection);
  // Stored before visibility is reported, so the member follows the sun even in frames that draw
  // nothing; it can then be negative or NaN.
  angleFromView = placement->angleFromView;
  return placement->visible;
}

void Sun::DrawGlow(IDirect3DDevice8* device, const D3DVIEWPORT8& viewport, const SunPlacement& placement,
                   DWORD colour) {
  const SpriteRect rect = GlowRect(placement);
  g_textureManager.SetTexture(0, textures[0]);
  FillScreenQuad(viewport, quadBuffer, rect.left, rect.top, rect.width, rect.height, colour, 0, 0, 1, 1);
  // The vertex format and stream set here stay in force for DrawFlare, which sets neither and
  // therefore has to run after this method.
  device->SetVertexShader(kScreenVertexFvf);
  device->SetStreamSource(0, quadBuffer, sizeof(ScreenVertex));
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void Sun::DrawFlare(IDirect3DDevice8* device, const D3DVIEWPORT8& viewport, const SunPlacement& placement,
                    float intensity) {
  // The second bound keeps the loop inside the array if flareCount, a public member, is set too
  // high.
  for (int i = 0; i < flareCount && i < kMaxFlares; ++i) {
    const FlareElement& flare = flares[i];
    const SpriteRect rect = FlareRect(flare, placement);
    FillScreenQuad(viewport, quadBuffer, rect.left, rect.top, rect.width, rect.height, FlareColour(flare, intensity),
                   0, 0, 1, 1);
    // An element naming no loaded picture draws untextured.
    const bool known = flare.texture >= 0 && flare.texture < textureCount && flare.texture < kMaxTextures;
    g_textureManager.SetTexture(0, known ? textures[flare.texture] : TextureSlot{});
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  }
}

void Sun::RenderGlow(IDirect3DDevice8* device, float intensity) {
  SunPlacement placement;
  D3DVIEWPORT8 viewport{};
  if (!PlaceOnDevice(device, &placement, &viewport)) return;
  DrawGlow(device, viewport, placement, GlowColour(1.0f, intensity));
}

// Glow and flare share one placement, so they agree on where the sun is within the frame.
void Sun::RenderGlowAndFlare(IDirect3DDevice8* device, float intensity) {
  SunPlacement placement;
  D3DVIEWPORT8 viewport{};
  if (!PlaceOnDevice(device, &placement, &viewport)) return;
  DrawGlow(device, viewport, placement, GlowColour(kFlareGlowFactor, intensity));
  DrawFlare(device, viewport, placement, intensity);
}
