// Grass: tufts of two crossed textured quads standing around the terrain's grid points, as
// many per point as "Data/grass.egr" says, gathered into 4 x 4 cells over the terrain with one
// vertex buffer per cell, and swayed by the vertex shader "shaders\grass.vsh".
//
// The scene loading calls LoadGrassCounts (when the file exists) and then SceneApp::BuildGrass;
// the main pass calls SceneApp::RenderGrass (SceneApp_grass.cpp). The globals below live for
// the whole run; the cells' buffers are released only by the next BuildGrass.
//
// The cell buffers hold positions in a space four times the world: a vertex is 4 x its tuft's
// world foot position plus the scaled and turned template vertex, and the shader's transform
// scales by 0.25. A tuft of size factor s (1.75 .. 2.25) measures 15 s wide and 16.875 s high.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>
#include <d3d8.h>

#include "Land.h"
#include "TextureSlot.h"

// A grid point's ground position (copied from the terrain) and its number of tufts.
struct GrassPoint {
  D3DXVECTOR3 position{};
  int32_t bladeCount = 0;
};

// One of the 16 cells. Copies share the buffer; nothing but the next BuildGrass releases it.
struct GrassCell {
  D3DXVECTOR3 boxMin{}, boxMax{};            // world units; the frustum test's box
  std::vector<D3DXVECTOR3> blades;           // tuft foot positions, world units
  IDirect3DVertexBuffer8* buffer = nullptr;  // 12 vertices per tuft; null without tufts
};

struct GrassVertex {
  float x, y, z;  // buffer space: four times world units
  float u, v;
};
static_assert(sizeof(GrassVertex) == 20);

constexpr DWORD kGrassVertexFvf = D3DFVF_XYZ | D3DFVF_TEX1;  // 0x102
constexpr int kGrassCellsPerSide = 4;
constexpr int kGrassVerticesPerTuft = 12;  // two quads of two triangles
constexpr int kMaxBladesPerPoint = 1000;   // counts from the file are clamped to 0..this
// World units the swaying tips can move beyond their resting place; the cell boxes keep it.
constexpr float kGrassSwayMargin = 2.0f;

// One quad, 60 wide and 30 high, standing on y = 0 in the x-y plane: two triangles.
extern const GrassVertex g_grassBladeTemplate[6];

extern std::vector<GrassPoint> g_grassPoints;  // W x H of the terrain, point (c, r) at r W + c
extern std::vector<GrassCell> g_grassCells;    // 4 x 4, cell (i along x, j along z) at 4 i + j
extern TextureSlot g_grassTexture;             // "Texture\grass5.tga", loaded by the scene loading
extern DWORD g_grassShader;                    // 0 when the shader could not be made
// The scene's shader clock in seconds (0 .. 3141.5928), advanced by the frame step.
extern float g_animationClock;

// The blade counts for `land`'s grid from `buffer` (the whole file, `size` bytes, malloc'ed;
// taken over and freed) or, when buffer is null, from the file `path`. The file holds W x H
// little-endian int32 counts, columns outer and rows inner. g_grassPoints always gets the
// terrain's positions; without a file, or with one shorter than 4 W H bytes, every count is 0.
void LoadGrassCounts(const Land& land, const char* path, uint8_t* buffer, uint32_t size);

// --- The steps of SceneApp::BuildGrass that need no device --------------------------------
// The 16 cells tiling the terrain's extent, boxes at y = 0, no tufts.
std::vector<GrassCell> MakeGrassCells(const Land& land);
// Scatters every point's tufts around it (rand: radius, then angle, per tuft in grid order),
// sets each onto the ground with Land::GetHeight and files it under the first cell that holds
// it strictly inside; a tuft inside none is dropped. Cells' box y bounds take in the feet.
void PlaceGrassBlades(const Land& land, const std::vector<GrassPoint>& points, std::vector<GrassCell>* cells);
// The 12 vertices of every tuft of the cell into out (room for 12 per tuft), drawing one size
// factor per tuft in order; grows the cell's box over the tufts' full height and width and the
// sway.
void WriteGrassCellVertices(GrassCell* cell, GrassVertex* out);
// A tuft's size factor, 1.75 .. 2.25, from the C runtime's generator.
float DrawGrassTuftSize();
// The 12 vertices of one tuft of size factor `size` whose foot is at `foot` (world units).
void WriteGrassTuft(D3DXVECTOR3 foot, float size, GrassVertex out[kGrassVerticesPerTuft]);
