// Shaders and pictures of media archive 453 that scene objects make for themselves.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include "TextureSlot.h"

// A vertex shader from its vs.1.x source `entry` in archive 453, with `declaration`; the
// source is freed after assembly. 0 when the source is missing, does not assemble or the
// device refuses it.
DWORD CreateSceneShader(IDirect3DDevice8* device, const char* entry, const DWORD* declaration);

// The picture "Texture\" + name of archive 453 in g_textureManager (name and folder "Texture\",
// no reuse); an empty slot (id -1) when the archive does not hold it.
TextureSlot LoadSceneTexture(const char* name);

// One vertex-shader constant register, as the passes set theirs right before they draw.
inline void SetVertexConstant(IDirect3DDevice8* device, DWORD reg, float x, float y, float z, float w) {
  const float value[4] = {x, y, z, w};
  device->SetVertexShaderConstant(reg, value, 1);
}
