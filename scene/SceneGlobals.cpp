// The scene's plain globals, in the order the program has always built them.
#include "SceneGlobals.h"

Model g_boatModel;
Model g_bellModel;
TextureSlot g_bumpTexture;
D3DXMATRIX g_bumpEnvMatrix{};
TreeType g_treeTypes[kTreeTypeSlots];
LitVertex g_billboardTemplate[kTemplateVertexCount]{};
Billboard g_billboards[kMaxBillboards];
int32_t g_billboardCount = 0;
int32_t g_treeFrameCounter = 0;

// Null from the start, because CreateReflectionTarget first releases whatever these two hold and
// only then makes new ones.
IDirect3DTexture8* g_reflectionTexture = nullptr;
IDirect3DSurface8* g_reflectionDepth = nullptr;
DWORD g_clearColour = 0;

// CreateWaterGrid sets these three before it tries to make the buffer, so nonzero counts do not
// prove that g_waterVertexBuffer exists.
int32_t g_waterColumns = 0;
int32_t g_waterRows = 0;
int32_t g_waterTriangleCount = 0;
IDirect3DVertexBuffer8* g_waterVertexBuffer = nullptr;
double g_waterScroll = 0.0;

DWORD g_waterShader = 0;
DWORD g_billboardShader = 0;
DWORD g_billboardInverseShader = 0;

float g_boatPhase = 0.0f;
float g_boatAngle = 0.0f;
float g_bellPhase = 0.0f;
float g_bellAngle = 0.0f;
double g_shaderClock = 0.0;
