// The billboard trees: camera-facing textured quads that sway in the wind, read from
// "Data/Billboard.ebl" and drawn by tree type, one buffer and one draw per type and pass.
//
// A tree is the six-vertex template quad (2 x 2, its anchor a quarter of its height below the
// top) scaled by the tree's size and stood at its position; the shaders "shaders\BillBoard.vsh"
// and "shaders\BillBoardInverse.vsh" turn it to face the camera and sway it. Types 0..9 are
// drawn, each with its own picture "Texture\tree0N.tga", colour and sway; records of other types
// are kept and never drawn.
//
// Capacities: kMaxBillboards trees in the file (the rest is not read) and kMaxTreesPerType trees
// of one type in its buffer (the rest is not drawn).
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>
#include <d3d8.h>

#include <d3dx8math.h>

#include "DataReader.h"
#include "TextureSlot.h"
#include "VertexTypes.h"

constexpr int kMaxBillboards = 1000;
constexpr int kTreeTypeSlots = 20;  // records of g_treeTypes
constexpr int kTreeTypesDrawn = 10;  // types 0..9 have a picture and are drawn
constexpr int kMaxTreesPerType = 3000;
constexpr int kTemplateVertexCount = 6;
constexpr UINT kTreeBufferVertices = kMaxTreesPerType * kTemplateVertexCount;  // 18,000
constexpr size_t kBillboardRecordBytes = 20;  // x, y, z, size, type

// One tree of the scene.
struct Billboard {
  int32_t type = 0;  // index into g_treeTypes; only 0..9 are drawn
  D3DXVECTOR3 position{0, 0, 0};  // world point where the template's origin stands
  float size = 0;  // scale of the template quad
};

// One tree kind: its picture and the buffer that holds every tree of the kind.
struct TreeType {
  TextureSlot texture;  // "Texture\tree0N.tga"
  BufferId vertexBuffer = kNoBuffer;  // kTreeBufferVertices BillboardVertex records (format 0x252)
  int32_t triangleCount = 0;  // two per tree written into the buffer
};

// One vertex of a tree buffer: the 56-byte record of format 0x252, its fields read by the tree
// shaders' declaration (v0 corner, v3 anchor, v5 colour, v7 u v, v8 size and sway); the last
// 12 bytes are not read.
struct BillboardVertex {
  D3DXVECTOR3 corner;  // the template vertex's position
  D3DXVECTOR3 anchor;  // the tree's position
  DWORD colour;        // ARGB of the tree's type
  float u, v;          // the template vertex's texture coordinates
  float size;          // the tree's size
  float sway;          // the type's sway strength
  float unused[3];
};
static_assert(sizeof(BillboardVertex) == kModelVertexStride);

// The vertex colour (ARGB) and sway strength of tree type 0..9; other types get white and 0.
DWORD TreeColour(int type);
float TreeSway(int type);

// Reads the billboard file: an int32 count, then count records of x, y, z and size (floats) and
// the type (int32). Fills out[0..] with at most `capacity` records, and no more than the data
// holds whole; a negative count reads none. Returns the records read.
int ParseBillboards(ByteReader reader, Billboard* out, int capacity);

// The template quad: two triangles over x -1..1, y -1.5..0.5 at z 0, normal (0, 0, 1), white,
// texture coordinates 7/256 inside the picture's edges.
void MakeBillboardTemplate(LitVertex (&out)[kTemplateVertexCount]);

// The six vertices of every tree of `type` among trees[0..count-1], in file order, into out; at
// most maxTrees trees. Returns the trees written.
int WriteTreeVertices(int type, const Billboard* trees, int count, const LitVertex (&templ)[kTemplateVertexCount],
                      BillboardVertex* out, int maxTrees);
