// The cross-fade between two camera shots.
//
// When a shot ends the scene renders its last picture into `target` (with `depth` as its depth
// surface); Reset then makes that picture fully opaque, and every later frame lays it over the
// new shot with a falling opacity until it is gone: frame x (1 - a) + picture x tint x a, with
// a = alpha / 255. Nothing works while `valid` is 0, and shot changes are then plain cuts.
//
// target and depth are square, of side min(1024, MaxTextureWidth), in the default pool: around
// a device reset the owner calls InvalidateDeviceObjects before Reset and RestoreDeviceObjects
// after a successful one, and `valid` follows the outcome. The quad lives in the buffer table
// (managed pool) and survives a reset. Times are the scene's: dt is elapsed ms x 0.01.
#pragma once

#include <cstdint>

#include <windows.h>
#include <d3d8.h>

#include "TextureSlot.h"

class CrossFade {
 public:
  static constexpr UINT kMaxSide = 1024;  // pixels: the target's largest side

  CrossFade();

  // Makes target and depth of the given formats (a back-buffer format and the device's depth
  // format) and the full-screen quad. Any failure leaves valid 0 and nothing of the pair behind.
  void Create(IDirect3DDevice8* device, D3DFORMAT colourFormat, D3DFORMAT depthFormat);
  // Starts a fade: alpha 0 when fading in, else 255. Does nothing while not valid.
  void Reset();
  // Moves alpha by dt x speed towards 255 (fading in) or 0, and no further. Nothing while not
  // valid.
  void Update(float dt);
  // Lays the captured picture over the frame with opacity alpha. Expects alpha blending on and
  // stage 0 multiplying texture and vertex colour; it weighs by the quad's alpha alone, leaves
  // z-buffering on, the blend pair SRCALPHA / ONE, stage 0's alpha selection as it found it and
  // no texture on stage 0. Nothing while not valid.
  void Render(IDirect3DDevice8* device);
  // Releases target and depth; valid becomes 0.
  void Release();

  // Before a device reset: releases target and depth, remembering to make them again.
  void InvalidateDeviceObjects();
  // After a successful reset: makes target and depth again with the formats Create was given,
  // black (the captured picture is lost with the reset; a fade under way goes on from black),
  // and sets valid from the outcome. Does nothing unless InvalidateDeviceObjects released them.
  void RestoreDeviceObjects(IDirect3DDevice8* device);

  // min(1024, maxTextureWidth).
  static UINT TargetSide(UINT maxTextureWidth);
  // The quad's alpha: the low byte of alpha truncated towards zero (127.9 gives 127).
  static DWORD AlphaByte(float alpha);

  BYTE valid = 0;  // 1 while target and depth exist
  float alpha = 0.0f;  // opacity of the captured picture, 0 (gone) to 255 (opaque)
  float speed = 20.0f;  // change of alpha per unit of dt
  int32_t fadeIn = 1;  // 1: alpha rises towards 255; 0: it falls towards 0
  BufferId quad = kNoBuffer;  // the full-screen quad in the buffer table
  IDirect3DTexture8* target = nullptr;  // the captured picture, owned
  IDirect3DSurface8* depth = nullptr;  // depth surface for rendering into target, owned
  BYTE r = 255, g = 255, b = 255;  // tint of the captured picture

  // What Create was given, for making the pair again after a reset.
  D3DFORMAT colourFormat = D3DFMT_UNKNOWN;
  D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
  BYTE restorePending = 0;  // 1 from InvalidateDeviceObjects of a valid pair to RestoreDeviceObjects

 private:
  HRESULT CreateTargets(IDirect3DDevice8* device);
  void CreateQuad();
  void ClearTarget(IDirect3DDevice8* device);
};
