// Model: the EMD reader, the vertex combos and buffers, the textures and the normal lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "BufferManager.h"
#include "DataReader.h"
#include "Model.h"
#include "SceneArchive.h"
#include "TextureManager.h"

namespace {

constexpr char kTextureFolder[] = "Texture\\";
constexpr uint16_t kVersion = 0x0300;
constexpr float kStoredPower = 50.0f;  // the file's power is read and replaced
constexpr size_t kInfluenceBytes = 20;
constexpr size_t kMinPointBytes = 24;  // position and three counts
constexpr size_t kMinGroupBytes = 12;  // material, face count, channel count
constexpr size_t kTripleBytes = 12;
constexpr DWORD kNormalBaseColour = 0xFFFFFF00, kNormalTipColour = 0xFF000000;
constexpr float kNormalLineLength = 20.0f;

// What Load builds before anything of it goes into the model.
struct ParsedModel {
  std::vector<ModelMaterial> materials;
  std::vector<ModelBone> bones;
  std::vector<ModelMesh> meshes;
};

bool ReadColour(ByteReader& in, D3DCOLORVALUE* colour) {
  colour->a = 1.0f;
  return in.ReadFloat(&colour->r) && in.ReadFloat(&colour->g) && in.ReadFloat(&colour->b);
}

void SetSlot(TextureSlot* slot, const char* name) {
  std::snprintf(slot->fileName, sizeof slot->fileName, "%s", name);
  std::snprintf(slot->folder, sizeof slot->folder, "%s", kTextureFolder);
  slot->textureId = -1;
}

bool ReadMaterial(ByteReader& in, ModelMaterial* out) {
  D3DMATERIAL8& m = out->material;
  float power = 0;
  char name0[kTextureNameSize], name1[kTextureNameSize];
  if (!ReadColour(in, &m.Ambient) || !ReadColour(in, &m.Diffuse) || !ReadColour(in, &m.Specular) ||
      !in.ReadFloat(&power) || !in.ReadI32(&out->wrapU) || !in.ReadI32(&out->wrapV) ||
      !in.ReadString(name0, sizeof name0) || !in.ReadString(name1, sizeof name1))
    return false;
  m.Emissive = D3DCOLORVALUE{0, 0, 0, 0};
  m.Power = kStoredPower;
  SetSlot(&out->texture0, name0);
  SetSlot(&out->texture1, name1);
  return true;
}

bool ReadBones(ByteReader& in, std::vector<ModelBone>* bones) {
  int32_t count = 0;
  if (!in.ReadI32(&count) || !in.Fits(count, 5)) return false;
  bones->resize(static_cast<size_t>(count));
  for (ModelBone& bone : *bones)
    if (!in.ReadString(bone.name, sizeof bone.name) || !in.ReadI32(&bone.value)) return false;
  return true;
}

bool ReadInfluences(ByteReader& in, int32_t count, size_t boneCount, std::vector<BoneInfluence>* out) {
  out->resize(static_cast<size_t>(count));
  for (BoneInfluence& influence : *out) {
    if (!in.ReadI32(&influence.bone) || !in.ReadFloat(&influence.weight) || !in.ReadVec3(&influence.offset))
      return false;
    if (influence.bone < 0 || static_cast<size_t>(influence.bone) >= boneCount) return false;
  }
  return true;
}

bool ReadUvSets(ByteReader& in, SkinPoint* point) {
  int32_t sets = 0;
  if (!in.ReadI32(&sets) || !in.Fits(sets, 4)) return false;
  point->uvSets.resize(static_cast<size_t>(sets));
  for (std::vector<UVPair>& set : point->uvSets) {
    int32_t pairs = 0;
    if (!in.ReadI32(&pairs) || !in.Fits(pairs, 8)) return false;
    set.resize(static_cast<size_t>(pairs));
    for (UVPair& uv : set)
      if (!in.ReadFloat(&uv.u) || !in.ReadFloat(&uv.v)) return false;
  }
  return true;
}

bool ReadPoint(ByteReader& in, size_t boneCount, SkinPoint* point) {
  int32_t influences = 0, normals = 0;
  if (!in.ReadVec3(&point->position) || !in.ReadI32(&influences) || !in.Fits(influences, kInfluenceBytes) ||
      !ReadInfluences(in, influences, boneCount, &point->influences) || !in.ReadI32(&normals))
    return false;
  // Every normal carries as many influences as its point.
  if (!in.Fits(normals, 12 + kInfluenceBytes * static_cast<size_t>(influences))) return false;
  point->normals.resize(static_cast<size_t>(normals));
  for (SkinNormal& normal : point->normals) {
    if (!in.ReadVec3(&normal.normal) || !ReadInfluences(in, influences, boneCount, &normal.influences)) return false;
    normal.skinnedNormal = normal.tangent = D3DXVECTOR3(0, 0, 0);
  }
  return ReadUvSets(in, point);
}

bool ReadTriples(ByteReader& in, int32_t faces, std::vector<int32_t>* out) {
  out->resize(static_cast<size_t>(faces) * 3);
  for (int32_t& index : *out)
    if (!in.ReadI32(&index)) return false;
  return true;
}

bool InRange(int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

// Every corner names a point, one of its normals and, in the channels drawing reads (0 and
// 1, where the point has that many sets), one of its UV pairs.
bool GroupIndicesValid(const FaceGroup& group, const std::vector<SkinPoint>& points) {
  for (size_t corner = 0; corner < group.pointIndices.size(); ++corner) {
    const int32_t p = group.pointIndices[corner];
    if (!InRange(p, points.size())) return false;
    const SkinPoint& point = points[static_cast<size_t>(p)];
    if (!InRange(group.normalIndices[corner], point.normals.size())) return false;
    for (size_t c = 0; c < 2 && c < group.uvIndices.size() && c < point.uvSets.size(); ++c)
      if (!InRange(group.uvIndices[c][corner], point.uvSets[c].size())) return false;
  }
  return true;
}

bool ReadGroup(ByteReader& in, const std::vector<ModelMaterial>& materials, const std::vector<SkinPoint>& points,
               FaceGroup* group) {
  int32_t faces = 0, channels = 0;
  if (!in.ReadI32(&group->materialIndex) || !in.ReadI32(&faces) || !in.Fits(faces, 2 * kTripleBytes)) return false;
  if (group->materialIndex != -1 && !InRange(group->materialIndex, materials.size())) return false;
  group->faceCount = faces;
  if (!ReadTriples(in, faces, &group->pointIndices) || !ReadTriples(in, faces, &group->normalIndices) ||
      !in.ReadI32(&channels))
    return false;
  if (!in.Fits(channels, kTripleBytes * static_cast<size_t>(faces))) return false;
  group->uvIndices.resize(static_cast<size_t>(channels));
  for (std::vector<int32_t>& channel : group->uvIndices)
    if (!ReadTriples(in, faces, &channel)) return false;
  if (!GroupIndicesValid(*group, points)) return false;
  const int32_t m = group->materialIndex;
  group->alpha = m != -1 && HasAlphaName(materials[static_cast<size_t>(m)].texture0.fileName) ? 1 : 0;
  return true;
}

bool ReadMesh(ByteReader& in, const ParsedModel& model, ModelMesh* mesh) {
  int32_t points = 0, groups = 0;
  if (!in.ReadString(mesh->name, sizeof mesh->name) || !in.ReadI32(&points) || !in.Fits(points, kMinPointBytes))
    return false;
  mesh->points.resize(static_cast<size_t>(points));
  for (SkinPoint& point : mesh->points)
    if (!ReadPoint(in, model.bones.size(), &point)) return false;
  if (!in.ReadI32(&groups) || !in.Fits(groups, kMinGroupBytes)) return false;
  mesh->groups.resize(static_cast<size_t>(groups));
  for (FaceGroup& group : mesh->groups)
    if (!ReadGroup(in, model.materials, mesh->points, &group)) return false;
  return true;
}

bool ParseEmd(ByteReader& in, ParsedModel* model) {
  uint16_t materialCount = 0;
  if (!in.ReadTagAndVersion("emd", kVersion) || !in.ReadU16(&materialCount) || !in.Skip(2) ||
      !in.Fits(materialCount, 50))
    return false;
  model->materials.resize(materialCount);
  for (ModelMaterial& material : model->materials)
    if (!ReadMaterial(in, &material)) return false;
  int32_t meshCount = 0;
  if (!ReadBones(in, &model->bones) || !in.ReadI32(&meshCount) || meshCount < 0) return false;
  // Only the first meshes are read; whatever follows them is ignored.
  if (meshCount > kMaxModelMeshes) meshCount = kMaxModelMeshes;
  if (!in.Fits(meshCount, 9)) return false;
  model->meshes.resize(static_cast<size_t>(meshCount));
  for (ModelMesh& mesh : model->meshes)
    if (!ReadMesh(in, *model, &mesh)) return false;
  return true;
}

// The corner's index in UV channel c, or -1 when its point has no such set (or the group no
// such channel).
int32_t CornerUv(const FaceGroup& group, const SkinPoint& point, size_t channel, size_t corner) {
  if (point.uvSets.size() <= channel || group.uvIndices.size() <= channel) return -1;
  return group.uvIndices[channel][corner];
}

// A corner's point and vertex combination, as a key of the combos found so far.
struct ComboKey {
  int32_t point, normal, uv0, uv1;
  bool operator==(const ComboKey&) const = default;
};

struct ComboKeyHash {
  size_t operator()(const ComboKey& k) const {
    uint64_t h = uint32_t(k.point);
    for (int32_t v : {k.normal, k.uv0, k.uv1}) h = h * 0x9E3779B97F4A7C15ull + uint32_t(v);
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// Corners that share a point, a normal and the same texture coordinates become one vertex; a
// point's combos keep the order in which they first occur. False as soon as the mesh needs more
// vertices than 16-bit indices reach.
bool BuildCombos(ModelMesh& mesh) {
  std::unordered_map<ComboKey, int32_t, ComboKeyHash> found;
  int64_t vertices = 0;
  for (FaceGroup& group : mesh.groups) {
    group.comboIndices.resize(group.pointIndices.size());
    for (size_t corner = 0; corner < group.pointIndices.size(); ++corner) {
      const int32_t p = group.pointIndices[corner];
      SkinPoint& point = mesh.points[static_cast<size_t>(p)];
      const VertexCombo combo{group.normalIndices[corner], CornerUv(group, point, 0, corner),
                              CornerUv(group, point, 1, corner)};
      const auto [entry, added] =
          found.try_emplace(ComboKey{p, combo.normalIndex, combo.uv0Index, combo.uv1Index},
                            static_cast<int32_t>(point.combos.size()));
      if (added) {
        point.combos.push_back(combo);
        if (++vertices > kMaxMeshVertices) return false;
      }
      group.comboIndices[corner] = entry->second;
    }
  }
  for (const SkinPoint& point : mesh.points) {
    mesh.vertexBase.push_back(mesh.vertexCount);
    mesh.vertexCount += static_cast<int32_t>(point.combos.size());
  }
  return true;
}

UVPair PairOf(const SkinPoint& point, size_t set, int32_t index) {
  if (index < 0) return UVPair{0, 0};
  return point.uvSets[set][static_cast<size_t>(index)];
}

void WriteVertices(const ModelMesh& mesh, ModelVertex* vertex) {
  for (const SkinPoint& point : mesh.points)
    for (const VertexCombo& combo : point.combos) {
      const D3DXVECTOR3 n = point.normals[static_cast<size_t>(combo.normalIndex)].normal;
      const UVPair uv0 = PairOf(point, 0, combo.uv0Index), uv1 = PairOf(point, 1, combo.uv1Index);
      vertex->position = point.position;
      vertex->normal = n;
      vertex->diffuse = 0xFFFFFFFF;
      vertex->tu0 = uv0.u;
      vertex->tv0 = uv0.v;
      vertex->tu1 = uv1.u;
      vertex->tv1 = uv1.v;
      vertex->tangent = D3DXVECTOR3(n.z - n.y, n.x, -n.x);  // (0, 1, 1) x normal, not normalised
      ++vertex;
    }
}

// The mesh's vertex buffer and its groups' index buffers; a mesh or group that has nothing to
// hold gets none, and a buffer that cannot be locked stays as it was created.
void BuildBuffers(ModelMesh& mesh) {
  if (mesh.vertexCount > 0) {
    g_bufferManager.CreateVertexBuffer(&mesh.vertexBuffer, kModelVertexFvf, static_cast<UINT>(mesh.vertexCount));
    if (auto* vertices = static_cast<ModelVertex*>(g_bufferManager.LockVertexBuffer(mesh.vertexBuffer))) {
      WriteVertices(mesh, vertices);
      g_bufferManager.UnlockVertexBuffer(mesh.vertexBuffer);
    }
  }
  for (FaceGroup& group : mesh.groups) {
    if (group.faceCount == 0) continue;
    group.indexBuffer = g_bufferManager.CreateIndexBuffer(static_cast<UINT>(group.faceCount) * 3);
    auto* indices = static_cast<WORD*>(g_bufferManager.LockIndexBuffer(group.indexBuffer));
    if (indices == nullptr) continue;
    for (size_t corner = 0; corner < group.pointIndices.size(); ++corner)
      indices[corner] = static_cast<WORD>(mesh.vertexBase[static_cast<size_t>(group.pointIndices[corner])] +
                                          group.comboIndices[corner]);
    g_bufferManager.UnlockIndexBuffer(group.indexBuffer);
  }
}

}  // namespace

HRESULT Model::Load(const char* fileName, uint8_t* data, uint32_t size) {
  LoaderInput input(fileName, data, size);
  rotation = scaleMatrix = world = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  boneCount = 0;
  animationLoaded = 0;
  axesBuffer = kNoBuffer;
  g_bufferManager.CreateVertexBuffer(&axesBuffer, kLitVertexFvf, 12);
  if (!input.ok()) {
    std::fputs("Couldn't open the model file.\n", stderr);
    return E_FAIL;
  }
  ParsedModel parsed;
  ByteReader in = input.Reader();
  if (!ParseEmd(in, &parsed)) return E_FAIL;
  for (ModelMesh& mesh : parsed.meshes)
    if (!BuildCombos(mesh)) return E_FAIL;
  for (ModelMesh& mesh : parsed.meshes) BuildBuffers(mesh);

  materials = std::move(parsed.materials);
  materialCount = static_cast<uint16_t>(materials.size());
  bones = std::move(parsed.bones);
  boneCount = static_cast<int32_t>(bones.size());
  meshes = std::move(parsed.meshes);
  meshCount = static_cast<int32_t>(meshes.size());
  ComputeBoundingBoxes();
  UpdateScaleMatrix();
  UpdateWorldMatrix();
  return 0;
}

void Model::LoadTextures() {
  for (ModelMaterial& material : materials) {
    if (material.texture0.fileName[0] == '\0') continue;  // no texture: the folder is no image
    char path[2 * kTextureNameSize];
    std::snprintf(path, sizeof path, "%s%s", material.texture0.folder, material.texture0.fileName);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (ExtractSceneFile(path, &data, &size) != 1) continue;
    if (size == 0) {  // a folder of that name
      std::free(data);
      continue;
    }
    material.texture0 =
        g_textureManager.LoadFromMemory(data, size, material.texture0.fileName, material.texture0.folder, 0);
    std::free(data);
  }
}

void Model::BuildNormalLines() {
  normalLineCount = 0;
  for (const ModelMesh& mesh : meshes)
    for (const SkinPoint& point : mesh.points) normalLineCount += static_cast<int32_t>(point.combos.size());
  if (normalLineCount == 0) return;
  normalLineBuffer = kNoBuffer;
  g_bufferManager.CreateVertexBuffer(&normalLineBuffer, kLitVertexFvf, 2 * static_cast<UINT>(normalLineCount));
  auto* line = static_cast<LitVertex*>(g_bufferManager.LockVertexBuffer(normalLineBuffer));
  if (line == nullptr) return;
  for (const ModelMesh& mesh : meshes)
    for (const SkinPoint& point : mesh.points)
      for (const VertexCombo& combo : point.combos) {
        const D3DXVECTOR3& p = point.position;
        const D3DXVECTOR3& n = point.normals[static_cast<size_t>(combo.normalIndex)].normal;
        line[0].x = p.x;
        line[0].y = p.y;
        line[0].z = p.z;
        line[0].colour = kNormalBaseColour;
        line[1].x = p.x + kNormalLineLength * n.x;
        line[1].y = p.y + kNormalLineLength * n.y;
        line[1].z = p.z + kNormalLineLength * n.z;
        line[1].colour = kNormalTipColour;
        line += 2;
      }
  g_bufferManager.UnlockVertexBuffer(normalLineBuffer);
}

void Model::RenderNormalLines(IDirect3DDevice8* device) {
  if (normalLineCount == 0 || device == nullptr) return;
  D3DXMATRIX saved;
  device->GetTransform(D3DTS_WORLD, &saved);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetTexture(0, nullptr);
  g_bufferManager.BindVertexBuffer(0, normalLineBuffer);
  device->DrawPrimitive(D3DPT_LINELIST, 0, static_cast<UINT>(normalLineCount));
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetTransform(D3DTS_WORLD, &saved);
}
