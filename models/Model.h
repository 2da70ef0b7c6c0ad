// The animated model: an EMD mesh file, optionally posed by an ESA key-frame animation.
//
// A model holds its file's materials, bones and meshes. Every mesh owns one vertex buffer and
// each of its face groups one 16-bit index buffer in g_bufferManager; the textures live in
// g_textureManager. Both tables keep their entries until the process ends, so a model's
// destructor frees only its own lists. A model that was never loaded is valid: it has no
// meshes and draws nothing (markers use it).
//
// Placement: the model is scaled uniformly (ScaleToSizeY), rotated about its box centre by
// Euler angles in degrees or by a matrix, and stands with that centre at `position`; every
// setter leaves `world` up to date. Drawing submits the opaque face groups first and the alpha
// groups (texture name ending in 'a' or 's', such as ".tga") second, culling each mesh against
// g_frustumPlanes.
//
// Loading trusts nothing: each count, index, string and offset is checked against the data;
// a bad file gives E_FAIL with nothing of it published (the model stays as it was, apart from
// its axes buffer). Limits: 9950 meshes (the rest of a file is ignored), 65,536 vertices per
// mesh, names within their fields.
//
// Single thread: the render thread.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>
#include <d3d8.h>

#include <d3dx8math.h>

#include "TextureSlot.h"
#include "VertexTypes.h"

constexpr int kModelNameSize = 64;  // characters of a mesh or bone name, with its NUL
constexpr int kMaxModelMeshes = 9950;
constexpr int kMaxMeshVertices = 65536;  // what 16-bit indices reach

// The vertex of every mesh buffer: format 0x252 (kModelVertexFvf) with a tangent after the
// fields the format names, which only a vertex shader reads. Stride 56.
struct ModelVertex {
  D3DXVECTOR3 position;
  D3DXVECTOR3 normal;
  DWORD diffuse;  // always 0xFFFFFFFF
  float tu0, tv0;
  float tu1, tv1;
  D3DXVECTOR3 tangent;
};
static_assert(sizeof(ModelVertex) == kModelVertexStride);

struct ModelMaterial {
  TextureSlot texture0;  // the texture drawing binds
  TextureSlot texture1;  // kept, never loaded
  int32_t wrapU = 0;     // nonzero: wrap addressing in u; 0: mirror
  int32_t wrapV = 0;
  D3DMATERIAL8 material{};  // stored; drawing does not apply it
};

struct PositionKey {
  int32_t time;
  float x, y, z;
};

struct RotationKey {
  int32_t time;
  D3DXQUATERNION rotation;
};

struct ModelBone {
  char name[kModelNameSize] = {};
  int32_t value = 0;  // read from the file, not used
  int32_t positionKeyCount = 0;
  std::vector<PositionKey> positionKeys;
  int32_t rotationKeyCount = 0;
  std::vector<RotationKey> rotationKeys;
  D3DXMATRIX matrix;  // the bone's current model-space transform, written by Animate
};

// One bone's share of a point or a normal: the point (or normal) in the bone's frame.
struct BoneInfluence {
  int32_t bone;
  float weight;
  D3DXVECTOR3 offset;
};

struct SkinNormal {
  D3DXVECTOR3 normal;         // bind pose
  D3DXVECTOR3 skinnedNormal;  // written by Animate
  D3DXVECTOR3 tangent;        // written by Animate
  std::vector<BoneInfluence> influences;
};

struct UVPair {
  float u, v;
};

// A distinct buffer vertex made from one point.
struct VertexCombo {
  int32_t normalIndex;  // into the point's normals
  int32_t uv0Index;     // into UV set 0, -1 for none
  int32_t uv1Index;     // into UV set 1, -1 for none
};

struct SkinPoint {
  D3DXVECTOR3 position;  // bind pose
  std::vector<BoneInfluence> influences;
  std::vector<SkinNormal> normals;
  std::vector<std::vector<UVPair>> uvSets;
  std::vector<VertexCombo> combos;
};

struct FaceGroup {
  int32_t faceCount = 0;
  std::vector<int32_t> pointIndices;   // 3 per face
  std::vector<int32_t> normalIndices;  // 3 per face
  std::vector<std::vector<int32_t>> uvIndices;  // per channel, 3 per face
  BufferId indexBuffer = kNoBuffer;  // -1 when the group has no faces
  std::vector<int32_t> comboIndices;  // 3 per face: the corner's combo within its point
  BYTE alpha = 0;  // drawn in the alpha pass
  int32_t materialIndex = -1;
};

struct ModelMesh {
  char name[kModelNameSize] = {};
  std::vector<SkinPoint> points;
  std::vector<FaceGroup> groups;
  int32_t vertexCount = 0;
  std::vector<int32_t> vertexBase;  // per point, its first buffer vertex
  BufferId vertexBuffer = kNoBuffer;  // -1 when the mesh has no vertices
  float radius = 0;
  D3DXVECTOR3 boxMax{0, 0, 0}, boxMin{0, 0, 0}, centre{0, 0, 0};  // model space, bind pose
};

class Model {
 public:
  Model();

  // ---- Loading (Model_load.cpp) ----
  // data/size: a whole EMD file, which the model takes over (it was malloc'ed, as
  // ArchiveExtractFile returns it) and frees before returning. Null data: the file fileName is
  // read instead. 0, or E_FAIL (a file that cannot be opened, wrong magic or version, or any
  // damage). Called at most once per model.
  HRESULT Load(const char* fileName, uint8_t* data, uint32_t size);
  // texture0 of every material from media archive 453 ("Texture\" + name); a missing entry
  // leaves that material untextured.
  void LoadTextures();
  void BuildNormalLines();
  void RenderNormalLines(IDirect3DDevice8* device);

  // ---- Animation (Model_animate.cpp) ----
  // An ESA file for the loaded bones, taken over like Load's data. E_FAIL for a file that
  // cannot be read, a wrong magic or version, a length or key interval of 0 or less, or one
  // that does not hold a track for every bone; the model then keeps what it had.
  HRESULT LoadAnimation(const char* fileName, uint8_t* data, uint32_t size);
  // Advances the clock by dt (the file's units, milliseconds) and rewrites the vertex buffers
  // in the pose of that time. Nothing without an animation or bones.
  void Animate(float dt);
  void SetAnimationTime(float time) { animTime = time; }
  void StopAnimation() { animationLoaded = 0; }
  // A clock brought into range the way Animate does it: above the length it wraps (a clock
  // equal to the length, or to a multiple of it, stays at the length); below 0 it wraps into
  // [0, length). length must be above 0.
  static float WrapClock(float time, int32_t length);

  // ---- Placement (Model.cpp) ----
  void SetPosition(float x, float y, float z);
  void Move(float dx, float dy, float dz);
  void SetScale(float sx, float sy, float sz);
  // Uniform scale that makes the box `size` high (wide, deep); returns the scale. A box of no
  // extent along the axis scales by 1.
  float ScaleToSizeX(float size);
  float ScaleToSizeY(float size);
  float ScaleToSizeZ(float size);
  void SetRotationAngles(float ax, float ay, float az);  // degrees
  HRESULT BuildRotationFromAngles();
  void SetRotationMatrix(D3DXMATRIX matrix);
  void RotateX(float degrees);
  void RotateY(float degrees);
  void RotateZ(float degrees);
  void UpdateScaleMatrix();
  void UpdateWorldMatrix();
  // Mesh and model boxes from the bind pose; E_FAIL without meshes.
  HRESULT ComputeBoundingBoxes();
  // 24 floats per mesh: the eight corners of its world-space bounding box.
  void ComputeMeshWorldCorners(float* corners);
  void ClearMaterials();
  void Reset();
  void InitDeviceObjects(IDirect3DDevice8*) {}
  void InvalidateDeviceObjects() {}
  void RestoreDeviceObjects() {}

  // ---- Drawing (Model_draw.cpp) ----
  void Render(IDirect3DDevice8* device);
  void BuildAxesVertices();

  int32_t meshCount = 0;
  std::vector<ModelMesh> meshes;
  uint16_t materialCount = 0;
  std::vector<ModelMaterial> materials;
  int32_t animLength = 0;    // animation time units (ms)
  int32_t keyInterval = 0;
  BYTE animationLoaded = 0;
  DWORD vertexShader = 0;  // applied when drawing if nonzero; nothing sets it
  int32_t boneCount = 0;
  std::vector<ModelBone> bones;
  D3DXVECTOR3 position{0, 0, 0};
  D3DXVECTOR3 angles{0, 0, 0};  // degrees about x, y, z
  D3DXMATRIX rotation;
  D3DXMATRIX scaleMatrix;
  D3DXMATRIX world;
  // Caller's box corners for culling with boxCulling clear, 24 floats per mesh; null: no
  // culling then. Not owned.
  const float* cornerArray = nullptr;
  int32_t alphaRef = 0;  // alpha-test reference of the alpha pass
  BYTE showAxes = 0;
  int32_t highlightedAxis = 0;  // 1 x, 2 y, 3 z
  BufferId axesBuffer = kNoBuffer;
  BYTE rotationOrder = 0;  // 0..5, see BuildRotationFromAngles
  BYTE frustumCulling = 1;
  BYTE alphaBlendAll = 0;  // blend in the opaque pass too
  D3DXVECTOR3 halfExtents{0, 0, 0};
  D3DXVECTOR3 negHalfExtents{0, 0, 0};
  D3DXVECTOR3 boxMax{0, 0, 0};
  D3DXVECTOR3 boxMin{0, 0, 0};
  D3DXVECTOR3 scale{1, 1, 1};
  float sizeRatio = 1;  // scaled half diagonal / unscaled
  BYTE texturing = 1;
  float animTime = 0;
  BYTE boxCulling = 1;
  int32_t normalLineCount = 0;
  BufferId normalLineBuffer = kNoBuffer;

 private:
  void RenderPass(IDirect3DDevice8* device, int pass, int* lastMaterial);
  bool MeshVisible(int meshIndex) const;
  void BindMaterial(IDirect3DDevice8* device, int materialIndex);
  void RenderAxes(IDirect3DDevice8* device);
  void PoseBones();
  void SkinMesh(ModelMesh& mesh);
  float ScaleToSize(float size, float extent);
};
