// A frame shaped like the saver's scene: 2,000 indexed draws of 100 triangles, in five rounds
// of four kinds of draw, so every draw changes its texture and most change a matrix, stage
// states change inside a kind, and the program changes about twenty times a frame:
//   terrain  150 draws: lit, two stages (a detail texture doubled over the base), one buffer
//            whose patches are picked by the base vertex;
//   models   150 draws: lit, one stage, each from a buffer of its own with a world matrix of
//            its own, a new material every 10 draws, MODULATE and MODULATE2X by turns of 25;
//   trees     50 draws: a vs.1.1 program whose position constants are set before each draw,
//            alpha tested;
//   sky       50 draws: unlit vertex colour, blended, no depth writes.
// Plain GL draws the same with one vertex array object per buffer and a program per kind.
#include <d3dx8.h>

#include <cmath>
#include <cstring>

#include "BenchScene.h"

namespace bench {
namespace {

// A round is 400 draws, so five rounds give the 2,000 of kDrawsPerFrame. Both sides run the kinds
// in the same order within a round, and each kind relies on state left by the one before.
constexpr int kRounds = 5;
constexpr int kTerrainDraws = 150, kModelDraws = 150, kTreeDraws = 50, kSkyDraws = 50;
constexpr int kModels = 20;
constexpr int kPatches = 40;                              // patches in each shared buffer
constexpr int kColumns = 10, kRows = 5;                   // quads of a patch
// 11 x 6 = 66 points. This is also the step between base vertices in the shared buffers: patch 2
// starts at vertex 132.
constexpr int kPatchVertices = (kColumns + 1) * (kRows + 1);
constexpr int kPatchIndices = kColumns * kRows * 6;       // 100 triangles
constexpr int kDrawsPerFrame = kRounds * (kTerrainDraws + kModelDraws + kTreeDraws + kSkyDraws);
constexpr float kPatchSize = 0.12f;                       // in clip space: about 48 x 36 pixels

// Ten floats, 40 bytes. The offsets 12, 24 and 32 in PlainMixed::CreateBuffers follow this order.
struct TerrainVertex {  // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2
  float x, y, z, nx, ny, nz, u, v, u2, v2;
};
struct ModelVertex {  // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1
  float x, y, z, nx, ny, nz, u, v;
};
// 20 bytes, described to the layer by the shader declaration in CreateTreeShader rather than by an
// FVF code.
struct TreeVertex {  // v0 position, v7 (u, v)
  float x, y, z, u, v;
};
// 24 bytes, with the packed colour at offset 12 and (u, v) at 16, the order Direct3D requires for
// this FVF.
struct SkyVertex {  // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z;
  DWORD diffuse;
  float u, v;
};
constexpr DWORD kTerrainFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;
constexpr DWORD kModelFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD kSkyFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Where patch p lies in clip space: spread over the view, a little deeper for later patches.
void PatchOrigin(int p, float* x, float* y, float* z) {
  *x = -0.95f + 0.105f * static_cast<float>(p % 18);
  *y = -0.95f + 0.11f * static_cast<float>((p * 7) % 17);
  *z = 0.2f + 0.015f * static_cast<float>(p % 40);
}

// One patch's grid point (column c, row r) at an origin, with (u, v) over 0..1.
template <class Emit>
void PatchGrid(float x0, float y0, Emit emit) {
  // Rows outside and columns inside put point (c, r) at index r * 11 + c, the numbering
  // PatchIndices relies on. Swapping the loops would scramble the triangles.
  for (int r = 0; r <= kRows; ++r)
    for (int c = 0; c <= kColumns; ++c)
      emit(x0 + kPatchSize * static_cast<float>(c) / kColumns, y0 + kPatchSize * static_cast<float>(r) / kRows,
           static_cast<float>(c) / kColumns, static_cast<float>(r) / kRows);
}

std::vector<uint16_t> PatchIndices() {
  std::vector<uint16_t> i;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const auto at = [](int cc, int rr) { return static_cast<uint16_t>(rr * (kColumns + 1) + cc); };
      // Two triangles per quad, wound the same way and sharing the diagonal. The first quad gives
      // 0, 1, 11 and 1, 12, 11. The largest index is 65; higher patches are reached through the
      // base vertex, so these 300 indices serve every buffer.
      for (uint16_t v : {at(c, r), at(c + 1, r), at(c, r + 1), at(c + 1, r), at(c + 1, r + 1), at(c, r + 1)})
        i.push_back(v);
    }
  return i;
}

std::vector<TerrainVertex> TerrainVertices() {
  std::vector<TerrainVertex> v;
  for (int p = 0; p < kPatches; ++p) {
    float x, y, z;
    PatchOrigin(p, &x, &y, &z);
    PatchGrid(x, y, [&](float px, float py, float u, float w) {
      // Positions are already in clip space, so terrain is drawn with an identity world matrix.
      // The second coordinate pair runs over 0..4 where the first runs over 0..1, which makes the
      // detail texture finer than the base.
      v.push_back({px, py, z, 0.2f * std::sin(px * 9.0f), 0.2f, -1, u, w, u * 4, w * 4});
    });
  }
  return v;
}

std::vector<ModelVertex> ModelVertices(int model) {
  std::vector<ModelVertex> v;
  // Built at the origin, because PlacedWorld moves each draw into the view. The model number only
  // shifts the phase of the normals, so the 20 buffers have the same shape but different lighting.
  PatchGrid(0.0f, 0.0f, [&](float px, float py, float u, float w) {
    v.push_back({px, py, 0.0f, 0.3f * std::cos(py * 20.0f + static_cast<float>(model)), -0.1f, -1, u, w});
  });
  return v;
}

std::vector<TreeVertex> TreeVertices() {
  std::vector<TreeVertex> v;
  // The patch starts at y = 0, so the lean, which grows with y, leaves its foot in place. At the
  // top, 0.12 * 0.05 moves it by 0.006, about 2.4 pixels.
  PatchGrid(0.0f, 0.0f, [&](float px, float py, float u, float w) { v.push_back({px, py, 0.0f, u, w}); });
  return v;
}

std::vector<SkyVertex> SkyVertices() {
  std::vector<SkyVertex> v;
  for (int p = 0; p < kPatches; ++p) {
    float x, y, z;
    PatchOrigin(p, &x, &y, &z);
    PatchGrid(x, y, [&](float px, float py, float u, float w) {
      // Halving the depth puts a sky patch in front of the terrain patch of the same number: patch
      // 0 lies at 0.1 against 0.2. The colour is packed as ARGB, so its alpha is 0xC0, about 0.75.
      v.push_back({px, py, z * 0.5f, 0xC080A0FFu, u, w});
    });
  }
  return v;
}

// World matrix (row vectors) of draw d of a matrix-placed kind: a translation into the view.
D3DMATRIX PlacedWorld(int d) {
  float x, y, z;
  // Successive draws step three patches and start at patch 1. Draw 0 lands at about (-0.845,
  // -0.18, 0.215). Draw numbers may exceed kPatches, since PatchOrigin wraps each coordinate by
  // itself.
  PatchOrigin(d * 3 + 1, &x, &y, &z);
  D3DMATRIX m{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
  // With row vectors the translation sits in the last row.
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// The tree shader's m4x4 takes the dot product of the position with c4 to c7, so each constant
// must hold a column of the row-vector matrix. Untransposed, the translation would end up in w
// instead of x, y and z.
D3DMATRIX Transposed(const D3DMATRIX& m) {
  D3DMATRIX t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.m[r][c] = m.m[c][r];
  return t;
}

D3DMATERIAL8 ModelMaterial(int n) {
  D3DMATERIAL8 m{};
  // Ten materials, then they repeat: red climbs from 0.6 to 0.96 while blue falls from 0.7 to
  // 0.52.
  const float k = 0.6f + 0.04f * static_cast<float>(n % 10);
  m.Diffuse = {k, 0.9f, 1.0f - k * 0.5f, 1};
  m.Ambient = {0.4f, 0.4f, 0.4f, 1};
  return m;
}

// The trees lean by their height times the clock.
const char kTreeShader[] = R"(vs.1.1
mov r0, v0
mad r0.x, v0.y, c1.x, v0.x
mov r0.w, c0.z
m4x4 oPos, r0, c4
mov oT0, v7
mov oD0, c2
)";

class LayerMixed final : public Scene {
 public:
  ~LayerMixed() override {
    // Without a device Create made nothing, so there is nothing to unbind or release.
    if (d_.device == nullptr) return;
    IDirect3DDevice8* device = d_.device;
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    // Selecting an FVF code makes sure that the tree shader is not the current one when it is
    // deleted.
    device->SetVertexShader(kModelFvf);
    if (treeShader_) device->DeleteVertexShader(treeShader_);
    // The vertex and index buffers have different interface types; IUnknown is the base they
    // share, and Release is all that is needed here. Null entries are what an unfinished Create
    // leaves.
    for (IUnknown* u : {static_cast<IUnknown*>(terrain_), static_cast<IUnknown*>(trees_), static_cast<IUnknown*>(sky_),
                        static_cast<IUnknown*>(indices_)})
      if (u) u->Release();
    for (auto* m : models_)
      if (m) m->Release();
    for (auto* t : textures_)
      if (t) t->Release();
  }

  bool Create() override {
    if (!d_.Create()) return false;
    IDirect3DDevice8* device = d_.device;
    const std::vector<uint16_t> indices = PatchIndices();
    // This helper takes a count of indices, whereas LayerVertexBuffer takes a size in bytes.
    indices_ = LayerIndexBuffer(device, indices.data(), static_cast<UINT>(indices.size()));
    const auto terrain = TerrainVertices();
    terrain_ = LayerVertexBuffer(device, terrain.data(), static_cast<UINT>(terrain.size() * sizeof(TerrainVertex)), kTerrainFvf);
    for (int m = 0; m < kModels; ++m) {
      const auto model = ModelVertices(m);
      models_[m] = LayerVertexBuffer(device, model.data(), static_cast<UINT>(model.size() * sizeof(ModelVertex)), kModelFvf);
    }
    const auto trees = TreeVertices();
    // FVF 0, since the layout comes from the tree shader's declaration.
    trees_ = LayerVertexBuffer(device, trees.data(), static_cast<UINT>(trees.size() * sizeof(TreeVertex)), 0);
    const auto sky = SkyVertices();
    sky_ = LayerVertexBuffer(device, sky.data(), static_cast<UINT>(sky.size() * sizeof(SkyVertex)), kSkyFvf);
    for (int t = 0; t < 8; ++t) textures_[t] = LayerTexture(device, t, false);
    for (int t = 8; t < 10; ++t) textures_[t] = LayerTexture(device, t, true);
    // On failure the buffers and textures made so far stay in the members, and the destructor
    // releases them.
    if (!CreateTreeShader()) return false;
    SetResting();
    return true;
  }

  void Frame() override {
    IDirect3DDevice8* device = d_.device;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    // The clock is a fixed number, so the trees lean equally in every frame and all frames carry
    // the same work.
    const float clock[4] = {0.05f, 0, 0, 0};
    device->SetVertexShaderConstant(1, clock, 1);
    // These counters run on through the five rounds, reaching 750 models and 250 trees, so later
    // rounds use other places and textures. They restart with each frame. Terrain and sky repeat
    // the same draws in each round.
    int model = 0, tree = 0;
    for (int round = 0; round < kRounds; ++round) {
      DrawTerrain();
      DrawModels(&model);
      DrawTrees(&tree);
      DrawSky();
    }
    device->EndScene();
    glFinish();  // the device's context is current
  }

  int Triangles() const override { return kDrawsPerFrame * kPatchIndices / 3; }

 private:
  bool CreateTreeShader() {
    ID3DXBuffer* code = nullptr;
    // The length leaves out the string's terminating zero.
    if (D3DXAssembleShader(kTreeShader, sizeof kTreeShader - 1, 0, nullptr, &code, nullptr) != D3D_OK) return false;
    // Position goes to v0 and (u, v) to v7, the registers kTreeShader reads. They are packed one
    // after the other, which must agree with TreeVertex.
    const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(7, D3DVSDT_FLOAT2),
                                 D3DVSD_END()};
    const HRESULT hr = d_.device->CreateVertexShader(declaration, static_cast<const DWORD*>(code->GetBufferPointer()),
                                                     &treeShader_, 0);
    // The assembled code is released whether or not the shader was created; hr is tested at the
    // end.
    code->Release();
    // c0.z is the 1 that the shader writes to w, c1.x the lean, which Frame sets again, and c2 the
    // white vertex colour. DrawTrees fills c4 to c7.
    const float constants[3][4] = {{0, 0.5f, 1, 2}, {0.05f, 0, 0, 0}, {1, 1, 1, 1}};
    d_.device->SetVertexShaderConstant(0, constants, 3);
    return hr == D3D_OK;
  }

  // Sets what the Draw methods leave alone, such as the blend factors, the alpha reference and the
  // filters; they only flip the switches that put these to use. Create calls it once, before the
  // first frame.
  void SetResting() {
    IDirect3DDevice8* device = d_.device;
    SetSceneLight(device);
    const D3DMATERIAL8 material = ModelMaterial(0);
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_ALPHAREF, 128);
    // Strictly greater: an alpha of 128 is rejected and 129 is kept.
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (DWORD st = 0; st < 2; ++st) {
      device->SetTextureStageState(st, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
      device->SetTextureStageState(st, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    }
    // Stage 1 multiplies its own texture with the result of stage 0 and reads the second
    // coordinate pair. It has no effect until DrawTerrain gives it a colour operation.
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  }

  void DrawTerrain() {
    IDirect3DDevice8* device = d_.device;
    // These three undo what DrawSky left at the end of the previous round or frame. DrawModels and
    // DrawTrees depend on them too, as they set neither blending nor depth writes.
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetTransform(D3DTS_WORLD, &identity_);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    device->SetVertexShader(kTerrainFvf);
    device->SetStreamSource(0, terrain_, sizeof(TerrainVertex));
    for (int d = 0; d < kTerrainDraws; ++d) {
      device->SetTexture(0, textures_[d & 3]);
      // The detail texture alternates between 4 and 5 every eight draws, while the base texture
      // cycles through 0 to 3 on every draw.
      device->SetTexture(1, textures_[4 + ((d >> 3) & 1)]);
      // In Direct3D 8 the base vertex is an argument of SetIndices, not of the draw call, so
      // picking a patch means setting the same index buffer again. Draw 41 wraps to patch 1 and
      // base 66.
      device->SetIndices(indices_, static_cast<UINT>((d % kPatches) * kPatchVertices));
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kPatchVertices, 0, kPatchIndices / 3);
    }
    // Models, trees and sky use one stage; left on, stage 1 would go on multiplying their colours.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTexture(1, nullptr);
  }

  void DrawModels(int* n) {
    IDirect3DDevice8* device = d_.device;
    device->SetVertexShader(kModelFvf);
    // Terrain ends with the base vertex of patch 29, which is 1,914. A model buffer holds only 66
    // vertices, so the base must return to 0; DrawTrees relies on this setting as well.
    device->SetIndices(indices_, 0);
    for (int d = 0; d < kModelDraws; ++d, ++*n) {
      // Six groups of 25 alternate between the two operations, starting with MODULATE and ending
      // with MODULATE2X.
      if (d % 25 == 0)
        device->SetTextureStageState(0, D3DTSS_COLOROP, (d / 25) & 1 ? D3DTOP_MODULATE2X : D3DTOP_MODULATE);
      if (d % 10 == 0) {
        // d restarts each round while *n runs on. Because 150 is a multiple of 10, both reach a
        // new group of ten together, and each round goes on with the next material.
        const D3DMATERIAL8 material = ModelMaterial(*n / 10);
        device->SetMaterial(&material);
      }
      const D3DMATRIX world = PlacedWorld(*n);
      device->SetTransform(D3DTS_WORLD, &world);
      device->SetTexture(0, textures_[*n & 7]);
      device->SetStreamSource(0, models_[*n % kModels], sizeof(ModelVertex));
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kPatchVertices, 0, kPatchIndices / 3);
    }
  }

  void DrawTrees(int* n) {
    IDirect3DDevice8* device = d_.device;
    // The last 25 models leave MODULATE2X set. The sky also draws with the MODULATE chosen here.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetVertexShader(treeShader_);
    device->SetStreamSource(0, trees_, sizeof(TreeVertex));
    for (int d = 0; d < kTreeDraws; ++d, ++*n) {
      // The offset of 7 keeps tree n off the place of model n. Tree 0 uses PatchOrigin(22), at
      // about (-0.53, -0.84, 0.53).
      const D3DMATRIX position = Transposed(PlacedWorld(*n + 7));
      device->SetVertexShaderConstant(4, &position, 4);
      device->SetTexture(0, textures_[8 + (*n & 1)]);
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kPatchVertices, 0, kPatchIndices / 3);
    }
    // No other Draw method touches the alpha test, so left on it would also cut terrain, models
    // and sky.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  }

  void DrawSky() {
    IDirect3DDevice8* device = d_.device;
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // The last model's matrix is still set, because the trees take their position from shader
    // constants; sky vertices are already in clip space.
    device->SetTransform(D3DTS_WORLD, &identity_);
    device->SetVertexShader(kSkyFvf);
    device->SetStreamSource(0, sky_, sizeof(SkyVertex));
    for (int d = 0; d < kSkyDraws; ++d) {
      device->SetTexture(0, textures_[(d * 3) & 7]);
      // Steps of three have no common factor with 40, so the first 40 draws visit each patch once
      // and the last ten repeat the first ten.
      device->SetIndices(indices_, static_cast<UINT>(((d * 3) % kPatches) * kPatchVertices));
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kPatchVertices, 0, kPatchIndices / 3);
    }
  }

  Device d_;
  // For the kinds whose vertices are already in place: terrain and sky.
  const D3DMATRIX identity_ = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
  IDirect3DIndexBuffer8* indices_ = nullptr;
  IDirect3DVertexBuffer8* terrain_ = nullptr;
  IDirect3DVertexBuffer8* models_[kModels] = {};
  IDirect3DVertexBuffer8* trees_ = nullptr;
  IDirect3DVertexBuffer8* sky_ = nullptr;
  IDirect3DTexture8* textures_[10] = {};  // 0-7 opaque, 8-9 with alpha
  DWORD treeShader_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Plain GL.

const char kLitVertex[] = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 3) in vec3 normal;
layout(location = 7) in vec2 uv;
layout(location = 8) in vec2 uv2;
uniform mat4 worldViewProjection;
uniform mat3 normalMatrix;
uniform vec3 lightDirection;
uniform vec4 matDiffuse, matAmbient;
uniform vec3 globalAmbient;
out vec4 color;
out vec2 texCoord, texCoord2;
void main() {
  float nl = max(dot(normalMatrix * normal, -lightDirection), 0.0);
  color = clamp(vec4(matAmbient.rgb * globalAmbient + matDiffuse.rgb * nl, matDiffuse.a), 0.0, 1.0);
  texCoord = uv;
  texCoord2 = uv2;
  gl_Position = worldViewProjection * vec4(position, 1.0);
}
)";

// Clamps after each stage, as the layer's two stages do. Only colour is doubled; alpha passes
// through from the first stage.
const char kTerrainFragment[] = R"(#version 330 core
in vec4 color; in vec2 texCoord, texCoord2; uniform sampler2D tex, detail; out vec4 result;
void main() {
  vec4 c = clamp(texture(tex, texCoord) * color, 0.0, 1.0);
  result = vec4(clamp(2.0 * texture(detail, texCoord2).rgb * c.rgb, 0.0, 1.0), c.a);
}
)";

// Shared by the models' plain groups and the sky; the colour comes from lighting in one and from
// the vertices in the other.
const char kModulateFragment[] = R"(#version 330 core
in vec4 color; in vec2 texCoord; uniform sampler2D tex; out vec4 result;
void main() { result = clamp(texture(tex, texCoord) * color, 0.0, 1.0); }
)";

const char kModulate2xFragment[] = R"(#version 330 core
in vec4 color; in vec2 texCoord; uniform sampler2D tex; out vec4 result;
void main() { vec4 t = texture(tex, texCoord); result = vec4(clamp(2.0 * t.rgb * color.rgb, 0.0, 1.0), t.a * color.a); }
)";

// The lean of kTreeShader written in GLSL, with sway in the place of c1.x.
const char kTreeVertex[] = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 7) in vec2 uv;
uniform mat4 worldViewProjection;
uniform float sway;
out vec2 texCoord;
void main() {
  vec3 p = position;
  p.x += position.y * sway;
  texCoord = uv;
  gl_Position = worldViewProjection * vec4(p, 1.0);
}
)";

// Core GL has no fixed alpha test, so the shader discards. The comparison includes 128, the
// complement of the layer's GREATER.
const char kTreeFragment[] = R"(#version 330 core
in vec2 texCoord; uniform sampler2D tex; out vec4 result;
void main() { vec4 t = texture(tex, texCoord); if (t.a <= 128.0 / 255.0) discard; result = t; }
)";

const char kSkyVertex[] = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 5) in vec4 diffuse;
layout(location = 7) in vec2 uv;
uniform mat4 worldViewProjection;
out vec4 color;
out vec2 texCoord;
void main() { color = diffuse; texCoord = uv; gl_Position = worldViewProjection * vec4(position, 1.0); }
)";

// Indexes both programs_ and locations_; kProgramCount must stay last because it sizes the two
// arrays.
enum PlainProgramId { kTerrain, kModel, kModel2x, kTree, kSky, kProgramCount };

// A uniform that a program lacks has location -1, and glUniform calls silently ignore that value,
// so one setup loop can serve all five programs.
struct PlainLocations {
  GLint wvp = -1, normal = -1, diffuse = -1, ambient = -1;
};

// Records the layout in the vertex array object that is bound, together with the current
// GL_ARRAY_BUFFER, so both must be bound first. The offset is in bytes.
void Attribute(GLuint location, GLint size, GLenum type, GLboolean normalized, GLsizei stride, size_t offset) {
  glVertexAttribPointer(location, size, type, normalized, stride, reinterpret_cast<const void*>(offset));
  glEnableVertexAttribArray(location);
}

class PlainMixed final : public Scene {
 public:
  ~PlainMixed() override {
    glDeleteVertexArrays(kVaos, vaos_);
    glDeleteBuffers(kBuffers, buffers_);
    glDeleteTextures(10, textures_);
    for (GLuint p : programs_) glDeleteProgram(p);
  }

  bool Create() override {
    if (!context_.Create()) return false;  // a device only for its GL context
    target_.Create();
    CreateBuffers();
    for (int t = 0; t < 10; ++t) textures_[t] = PlainTexture(t, t >= 8);
    CreatePrograms();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    // The blend factors are set once; the Draw methods only turn blending on and off.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
  }

  void Frame() override {
    glClearColor(0, 0, 0, 1);
    // DrawSky ends the frame with depth writes off, and glClear obeys that mask. Without this line
    // the second frame would keep the first one's depths. Direct3D's Clear needs no such step.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    int model = 0, tree = 0;
    for (int round = 0; round < kRounds; ++round) {
      DrawTerrain();
      DrawModels(&model);
      DrawTrees(&tree);
      DrawSky();
    }
    glFinish();
  }

  int Triangles() const override { return kDrawsPerFrame * kPatchIndices / 3; }

 private:
  // Slots 0 to 19 are the models, 20 the terrain, 21 the trees and 22 the sky; buffer 23 holds the
  // indices and has no vertex array object of its own.
  static constexpr int kVaos = kModels + 3;  // models, terrain, trees, sky
  static constexpr int kBuffers = kVaos + 1;  // and the indices

  // Each vertex array object holds its buffer's layout and the shared indices.
  void CreateBuffers() {
    glGenBuffers(kBuffers, buffers_);
    glGenVertexArrays(kVaos, vaos_);
    const std::vector<uint16_t> indices = PatchIndices();
    // The index buffer binding is part of the vertex array object, so the object is bound first
    // and the binding repeated for each slot. Both stay bound on return, ready for the Attribute
    // calls that must follow directly.
    const auto upload = [&](int slot, const void* bytes, size_t size) {
      glBindVertexArray(vaos_[slot]);
      glBindBuffer(GL_ARRAY_BUFFER, buffers_[slot]);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), bytes, GL_STATIC_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[kVaos]);
    };
    // The indices need some vertex array object bound while they are uploaded; slot 0 is borrowed
    // and filled in properly by the loop below.
    glBindVertexArray(vaos_[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[kVaos]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    for (int m = 0; m < kModels; ++m) {
      const auto v = ModelVertices(m);
      upload(m, v.data(), v.size() * sizeof(ModelVertex));
      Attribute(0, 3, GL_FLOAT, GL_FALSE, sizeof(ModelVertex), 0);
      Attribute(3, 3, GL_FLOAT, GL_FALSE, sizeof(ModelVertex), 12);
      Attribute(7, 2, GL_FLOAT, GL_FALSE, sizeof(ModelVertex), 24);
    }
    const auto terrain = TerrainVertices();
    upload(kModels, terrain.data(), terrain.size() * sizeof(TerrainVertex));
    Attribute(0, 3, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex), 0);
    Attribute(3, 3, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex), 12);
    Attribute(7, 2, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex), 24);
    Attribute(8, 2, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex), 32);
    const auto trees = TreeVertices();
    upload(kModels + 1, trees.data(), trees.size() * sizeof(TreeVertex));
    Attribute(0, 3, GL_FLOAT, GL_FALSE, sizeof(TreeVertex), 0);
    Attribute(7, 2, GL_FLOAT, GL_FALSE, sizeof(TreeVertex), 12);
    const auto sky = SkyVertices();
    upload(kModels + 2, sky.data(), sky.size() * sizeof(SkyVertex));
    Attribute(0, 3, GL_FLOAT, GL_FALSE, sizeof(SkyVertex), 0);
    // The packed ARGB word lies in memory as B, G, R, A on a little-endian machine. GL_BGRA swaps
    // it back, and GL accepts that size for bytes only when they are normalized.
    Attribute(5, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SkyVertex), 12);
    Attribute(7, 2, GL_FLOAT, GL_FALSE, sizeof(SkyVertex), 16);
  }

  void CreatePrograms() {
    programs_[kTerrain] = PlainProgram(kLitVertex, kTerrainFragment);
    programs_[kModel] = PlainProgram(kLitVertex, kModulateFragment);
    programs_[kModel2x] = PlainProgram(kLitVertex, kModulate2xFragment);
    programs_[kTree] = PlainProgram(kTreeVertex, kTreeFragment);
    programs_[kSky] = PlainProgram(kSkyVertex, kModulateFragment);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < kProgramCount; ++i) {
      const GLuint p = programs_[i];
      glUseProgram(p);
      PlainLocations& at = locations_[i];
      at.wvp = glGetUniformLocation(p, "worldViewProjection");
      at.normal = glGetUniformLocation(p, "normalMatrix");
      at.diffuse = glGetUniformLocation(p, "matDiffuse");
      at.ambient = glGetUniformLocation(p, "matAmbient");
      // Terrain and sky keep this identity for good, since their Draw methods set no matrix.
      // Models and trees overwrite it on each draw.
      glUniformMatrix4fv(at.wvp, 1, GL_FALSE, identity);
      glUniformMatrix3fv(at.normal, 1, GL_FALSE, identity3);
      const float length = std::sqrt(0.3f * 0.3f + 0.4f * 0.4f + 0.8f * 0.8f);
      glUniform3f(glGetUniformLocation(p, "lightDirection"), 0.3f / length, -0.4f / length, 0.8f / length);
      glUniform3f(glGetUniformLocation(p, "globalAmbient"), 0.125f, 0.125f, 0.125f);
      glUniform1f(glGetUniformLocation(p, "sway"), 0.05f);
      SetMaterial(i, ModelMaterial(0));
    }
  }

  // The program must already be in use: the locations come from its index, but glUniform writes to
  // whichever program is current.
  void SetMaterial(int program, const D3DMATERIAL8& m) {
    glUniform4f(locations_[program].diffuse, m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a);
    glUniform4f(locations_[program].ambient, m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a);
  }

  void DrawPatch(GLint baseVertex) {
    // The null pointer is an offset of 0 into the index buffer of the bound vertex array object.
    // GL adds baseVertex to each index, and the count is 300 indices, not 100 triangles.
    glDrawElementsBaseVertex(GL_TRIANGLES, kPatchIndices, GL_UNSIGNED_SHORT, nullptr, baseVertex);
  }

  void DrawTerrain() {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUseProgram(programs_[kTerrain]);
    glBindVertexArray(vaos_[kModels]);
    for (int d = 0; d < kTerrainDraws; ++d) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, textures_[d & 3]);
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, textures_[4 + ((d >> 3) & 1)]);
      DrawPatch((d % kPatches) * kPatchVertices);
    }
    // The other Draw methods bind textures without choosing a unit, so unit 0 must be active again
    // or their textures would land on unit 1.
    glActiveTexture(GL_TEXTURE0);
  }

  void DrawModels(int* n) {
    int program = kModel;
    for (int d = 0; d < kModelDraws; ++d, ++*n) {
      if (d % 25 == 0) {
        program = (d / 25) & 1 ? kModel2x : kModel;
        glUseProgram(programs_[program]);
      }
      // Material uniforms belong to a program, so a switch needs them sent again even between
      // material changes. At d = 25 the doubling program receives material 2, which the layer
      // still has set from d = 20.
      if (d % 10 == 0 || d % 25 == 0) SetMaterial(program, ModelMaterial(*n / 10));
      const D3DMATRIX world = PlacedWorld(*n);
      // No transpose is needed: a row-vector matrix stored by rows has the same bytes as the
      // column-vector matrix that GL reads by columns.
      glUniformMatrix4fv(locations_[program].wvp, 1, GL_FALSE, &world.m[0][0]);
      const float normal[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // a translation turns no normal
      glUniformMatrix3fv(locations_[program].normal, 1, GL_FALSE, normal);
      glBindTexture(GL_TEXTURE_2D, textures_[*n & 7]);
      glBindVertexArray(vaos_[*n % kModels]);
      DrawPatch(0);
    }
  }

  void DrawTrees(int* n) {
    glUseProgram(programs_[kTree]);
    glBindVertexArray(vaos_[kModels + 1]);
    for (int d = 0; d < kTreeDraws; ++d, ++*n) {
      // The same places as the layer's trees, but not transposed, because the GLSL shader
      // multiplies by a whole matrix instead of taking four dot products.
      const D3DMATRIX world = PlacedWorld(*n + 7);
      glUniformMatrix4fv(locations_[kTree].wvp, 1, GL_FALSE, &world.m[0][0]);
      glBindTexture(GL_TEXTURE_2D, textures_[8 + (*n & 1)]);
      DrawPatch(0);
    }
  }

  void DrawSky() {
    // Blending and the depth mask stay like this on return. DrawTerrain undoes both at the start
    // of the next round, and Frame restores the mask before its clear.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glUseProgram(programs_[kSky]);
    glBindVertexArray(vaos_[kModels + 2]);
    for (int d = 0; d < kSkyDraws; ++d) {
      glBindTexture(GL_TEXTURE_2D, textures_[(d * 3) & 7]);
      DrawPatch(((d * 3) % kPatches) * kPatchVertices);
    }
  }

  // Declared before target_ so that it is destroyed after it, which keeps the GL context alive for
  // the target's destructor.
  Device context_;
  PlainTarget target_;
  GLuint vaos_[kVaos] = {};
  GLuint buffers_[kBuffers] = {};
  GLuint textures_[10] = {};
  GLuint programs_[kProgramCount] = {};
  PlainLocations locations_[kProgramCount];
};

}  // namespace

// The scenes come back without a device; Create has to succeed before the first Frame.
std::unique_ptr<Scene> MakeLayerMixed() { return std::make_unique<LayerMixed>(); }
std::unique_ptr<Scene> MakePlainMixed() { return std::make_unique<PlainMixed>(); }

}  // namespace bench
