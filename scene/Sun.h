// The sun: screen-space sprites, a glow where the sun's direction meets the screen and a lens
// flare of six tinted sprites on the line from the sun through the centre of the screen.
//
// The sun is a direction (azimuth and elevation in degrees), not an object in the scene; it is
// drawn only while it lies in front of the viewer within maxAngle degrees of the view
// direction. The glow grows as the view turns towards it. The sprites are not depth-tested and
// blend with the caller's states (additive SRCALPHA / ONE); Sun sets no render state.
//
// Calling order: CreateVertexBuffer, Load, then the direction, InitDeviceObjects, all once
// while loading; every frame RenderGlow right after the sky and RenderGlowAndFlare last.
// The quad is in the managed pool and survives a device reset; the textures live in the
// texture table. Screen positions and sizes are fractions of the viewport: x from 0 (left) to
// 1 (right), y from 0 (top) to 1 (bottom), sizes in viewport heights.
#pragma once

#include <cstdint>

#include <windows.h>
#include <d3d8.h>

#include <d3dx8math.h>

#include "TextureSlot.h"

// One flare sprite.
struct FlareElement {
  float position;  // on the line through the centre: 0 the centre, -1 the sun, +1 mirrored
  int32_t texture;  // index into Sun::textures
  float size;  // sprite height, in viewport heights
  int32_t r, g, b;  // tint, not scaled by the intensity
};

// Where the sun stands in one frame.
struct SunPlacement {
  bool visible = false;  // in front and within maxAngle; nothing is drawn otherwise
  float angleFromView = 0.0f;  // degrees between the view direction and the sun
  float x = 0.0f, y = 0.0f;  // the projected sun, fractions of the viewport
  float glowHeight = 0.0f;  // in viewport heights
};

// A sprite's rectangle: top-left corner and size, fractions of the viewport.
struct SpriteRect {
  float left, top, width, height;
};

class Sun {
 public:
  static constexpr int kMaxTextures = 4;  // 0 the glow; 1 to 3 the flare pictures
  static constexpr int kMaxFlares = 6;
  static constexpr float kFlareGlowFactor = 0.45f;  // the glow's strength under the flare

  Sun();

  // Makes the 4-vertex sprite quad (z 0.99, rhw 0.5); on failure quadBuffer stays null and
  // nothing is ever drawn.
  void CreateVertexBuffer(IDirect3DDevice8* device);
  // The glow and flare textures from archive 453 (a missing one keeps id -1 and draws
  // untextured), the glow's sizes and colour and the six flare elements.
  void Load();

  void InitDeviceObjects(IDirect3DDevice8* device);  // nothing to do
  // Releases the quad. The scene keeps it for the whole run; a caller that ends the device
  // before the process ends calls this first.
  void InvalidateDeviceObjects();
  void RestoreDeviceObjects();  // nothing to do

  // The glow at full strength times intensity (0..1), from the device's viewport, world, view
  // and projection.
  void RenderGlow(IDirect3DDevice8* device, float intensity);
  // The glow at kFlareGlowFactor, then the flare with alpha 255 x intensity.
  void RenderGlowAndFlare(IDirect3DDevice8* device, float intensity);

  // --- The sprites' geometry and colours, without a device --------------------------------
  // The sun's vector: distance x (cos el cos az, sin el, cos el sin az).
  D3DXVECTOR3 Direction() const;
  // Where the sun lands for these transforms; the view's translation is ignored, so moving the
  // camera without turning it moves nothing.
  SunPlacement Place(const D3DXMATRIX& world, const D3DXMATRIX& view, const D3DXMATRIX& projection) const;
  // The glow, 0.75 x its height wide, centred on the sun.
  SpriteRect GlowRect(const SunPlacement& placement) const;
  // Element `flare`, 0.75 x its size wide, centred on the line through the screen centre.
  static SpriteRect FlareRect(const FlareElement& flare, const SunPlacement& placement);
  // Opaque glow colour: each channel the low byte of trunc(channel x factor x intensity).
  DWORD GlowColour(float factor, float intensity) const;
  // The element's tint with alpha the low byte of trunc(255 x intensity).
  static DWORD FlareColour(const FlareElement& flare, float intensity);

  float azimuth = 190.0f;  // degrees about the vertical axis
  float elevation = 20.0f;  // degrees above the horizontal plane
  float distance = 350.0f;  // length of the sun's vector
  IDirect3DVertexBuffer8* quadBuffer = nullptr;  // owned
  int32_t textureCount = 0;  // entries of `textures` in use
  TextureSlot textures[kMaxTextures];
  int32_t flareCount = 0;  // entries of `flares` in use
  FlareElement flares[kMaxFlares] = {};
  float baseSize = 0.3f;  // glow height outside the boost cone, viewport heights
  float sizeBoost = 0.75f;  // extra glow height looking straight at the sun
  float boostAngle = 20.0f;  // degrees: half-angle of the cone in which the glow grows
  float maxAngle = 35.0f;  // degrees: half-angle of the cone in which the sun is drawn at all
  int32_t r = 255, g = 255, b = 255;  // glow colour
  float angleFromView = 0.0f;  // degrees, of the last drawing

 private:
  // Places the sun from the device's transforms; false when there is nothing to draw.
  bool PlaceOnDevice(IDirect3DDevice8* device, SunPlacement* placement, D3DVIEWPORT8* viewport);
  void DrawGlow(IDirect3DDevice8* device, const D3DVIEWPORT8& viewport, const SunPlacement& placement, DWORD colour);
  void DrawFlare(IDirect3DDevice8* device, const D3DVIEWPORT8& viewport, const SunPlacement& placement,
                 float intensity);
};
