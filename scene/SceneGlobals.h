// The scene's plain globals: the boat and the bell, the trees, the water, the reflection target,
// the vertex shaders and the animation values. All live for the whole run.
//
// Loading (SceneApp_load.cpp) fills them once; the frame step (SceneApp_frame.cpp) moves the
// animation values and the water's texture coordinates; drawing (SceneApp_draw.cpp) reads them.
// Shader handles are 0 where a shader could not be made, and what needs them is then not drawn.
// The grass's globals and the shader clock g_animationClock are in Grass.h, the sphere map
// g_sphereMapTexture in SceneMap.h.
#pragma once

#include <cstdint>

#include <windows.h>
#include <d3d8.h>

#include <d3dx8math.h>

#include "Model.h"
#include "TextureSlot.h"
#include "Trees.h"
#include "VertexTypes.h"
#include "Water.h"

// The rocking boat and the swinging bell, placed by the loading; the bell's sound is heard at
// the bell.
extern Model g_boatModel;
extern Model g_bellModel;
inline const D3DXVECTOR3 kBellPosition(-585.8f, 232.18f, -106.7f);

// The bump path of the water: its texture and the 2 x 2 scale of its offsets (_11, _12, _21,
// _22), rewritten every frame.
extern TextureSlot g_bumpTexture;
extern D3DXMATRIX g_bumpEnvMatrix;

// Tree kinds (types 0..9 used), the template quad and the trees of "Data/Billboard.ebl".
extern TreeType g_treeTypes[kTreeTypeSlots];
extern LitVertex g_billboardTemplate[kTemplateVertexCount];
extern Billboard g_billboards[kMaxBillboards];
extern int32_t g_billboardCount;
// 0 until the first tree pass has filled the tree buffers; then counts passes up to 10.
extern int32_t g_treeFrameCounter;

// The reflection pass: its 512 x 512 target (default pool, back-buffer format) with its own
// depth surface, both owned here and null when they could not be made; and its clear colour.
constexpr UINT kReflectionSide = 512;
extern IDirect3DTexture8* g_reflectionTexture;
extern IDirect3DSurface8* g_reflectionDepth;
extern DWORD g_clearColour;

// The water grid (owned here; null when it could not be made) and its shape.
extern int32_t g_waterColumns;
extern int32_t g_waterRows;
extern int32_t g_waterTriangleCount;
extern IDirect3DVertexBuffer8* g_waterVertexBuffer;
// Drift of the bump texture, texture widths in [0, 1).
extern double g_waterScroll;

// Vertex shaders: the water (bump or plain path), the trees of the main and the mirrored pass.
extern DWORD g_waterShader;
extern DWORD g_billboardShader;
extern DWORD g_billboardInverseShader;

// Rocking phases (0..2000) and angles (degrees) of the boat and the bell.
extern float g_boatPhase;
extern float g_boatAngle;
extern float g_bellPhase;
extern float g_bellAngle;
// The shader clock in double; g_animationClock is its single-precision copy for the shaders.
extern double g_shaderClock;
