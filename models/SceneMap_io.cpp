// SceneMap: "Data/Map.emp" and its text form, read and written, and the slots' models loaded.
//
// Binary, little-endian, packed: i32 model count; per model its file name and its animation's,
// each NUL-terminated; i32 instance count; per instance 35 words (140 bytes): position, size,
// rotation (16 floats, row by row), fogStart, fogEnd, maxDistance, animationTime, reserved,
// orientationMode, animationSpeed, trackOffset, track, startSegment, followedOnly,
// sphereMapped, modelIndex. The text form holds the same values as tokens, and each model's
// alphaRef after its two names.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FieldSources.h"
#include "SceneArchive.h"
#include "SceneMap.h"

TextureSlot g_sphereMapTexture;

namespace {

constexpr char kArchiveFolder[] = "Models\\";
constexpr char kDiskFolder[] = "Meshes\\";  // the text form's models are files on disk
constexpr int32_t kLoadedAlphaRef = 50;

struct SlotRecord {
  std::string modelName, animationName;
  int32_t alphaRef = kLoadedAlphaRef;
};

struct ParsedMap {
  std::vector<SlotRecord> slots;
  std::vector<MapInstance> instances;  // the stored fields only
};

template <typename Fields>
bool ReadInstance(Fields& in, MapInstance* r) {
  D3DXMATRIX& m = r->rotation;
  bool ok = in.Vec3(&r->position) && in.Float(&r->size);
  for (int row = 0; row < 4 && ok; ++row)
    for (int column = 0; column < 4 && ok; ++column) ok = in.Float(&m.m[row][column]);
  return ok && in.Float(&r->fogStart) && in.Float(&r->fogEnd) && in.Float(&r->maxDistance) &&
         in.Float(&r->animationTime) && in.Int(&r->reserved) && in.Int(&r->orientationMode) &&
         in.Float(&r->animationSpeed) && in.Vec3(&r->trackOffset) && in.Int(&r->track) && in.Int(&r->startSegment) &&
         in.Int(&r->followedOnly) && in.Int(&r->sphereMapped) && in.Int(&r->modelIndex);
}

// Records past the capacities are read over and not kept.
template <typename Fields>
bool ReadMap(Fields& in, bool withAlphaRef, ParsedMap* map) {
  int32_t models = 0, count = 0;
  if (!in.Int(&models) || models < 0) return false;
  for (int32_t m = 0; m < models; ++m) {
    SlotRecord slot;
    if (!in.Word(&slot.modelName) || !in.Word(&slot.animationName) || (withAlphaRef && !in.Int(&slot.alphaRef)))
      return false;
    if (m < kMaxMapModels) map->slots.push_back(slot);
  }
  if (!in.Int(&count) || count < 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    MapInstance record{};
    if (!ReadInstance(in, &record)) return false;
    if (i < kMaxMapInstances) map->instances.push_back(record);
  }
  return true;
}

void CopyStoredFields(const MapInstance& from, MapInstance* to) {
  to->position = from.position;
  to->size = from.size;
  to->rotation = from.rotation;
  to->fogStart = from.fogStart;
  to->fogEnd = from.fogEnd;
  to->maxDistance = from.maxDistance;
  to->animationTime = from.animationTime;
  to->reserved = from.reserved;
  to->orientationMode = from.orientationMode;
  to->animationSpeed = from.animationSpeed;
  to->trackOffset = from.trackOffset;
  to->track = from.track;
  to->startSegment = from.startSegment;
  to->followedOnly = from.followedOnly;
  to->sphereMapped = from.sphereMapped;
  to->modelIndex = from.modelIndex;
}

// A name into its field; one that does not fit leaves it empty (and names no file).
void SetName(char (&field)[kMapNameSize], const std::string& name) {
  std::snprintf(field, sizeof field, "%s", name.size() < sizeof field ? name.c_str() : "");
}

using ModelLoader = HRESULT (Model::*)(const char*, uint8_t*, uint32_t);

// folder + name through load (Model::Load or Model::LoadAnimation): from archive 453, or from
// the disk.
bool LoadFile(Model& model, ModelLoader load, const char* folder, const char* name, bool fromDisk) {
  const std::string path = std::string(folder) + name;
  if (fromDisk) return (model.*load)(path.c_str(), nullptr, 0) == 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  return ExtractSceneFile(path.c_str(), &data, &size) == 1 && (model.*load)(path.c_str(), data, size) == 0;
}

void LoadSlot(MapModelSlot& slot, const SlotRecord& record, bool fromDisk) {
  const char* folder = fromDisk ? kDiskFolder : kArchiveFolder;
  slot.model = Model();
  SetName(slot.modelFolder, folder);
  SetName(slot.modelName, record.modelName);
  SetName(slot.animationFolder, folder);
  SetName(slot.animationName, record.animationName);
  if (slot.modelName[0] != '\0' && LoadFile(slot.model, &Model::Load, slot.modelFolder, slot.modelName, fromDisk))
    slot.model.LoadTextures();
  if (slot.animationName[0] != '\0')
    LoadFile(slot.model, &Model::LoadAnimation, slot.animationFolder, slot.animationName, fromDisk);
  slot.model.BuildNormalLines();
  slot.alphaRef = record.alphaRef;
}

void WriteInstanceBinary(ByteWriter& out, const MapInstance& r) {
  out.Vec3(r.position);
  out.Float(r.size);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) out.Float(r.rotation.m[row][column]);
  out.Float(r.fogStart);
  out.Float(r.fogEnd);
  out.Float(r.maxDistance);
  out.Float(r.animationTime);
  out.I32(r.reserved);
  out.I32(r.orientationMode);
  out.Float(r.animationSpeed);
  out.Vec3(r.trackOffset);
  out.I32(r.track);
  out.I32(r.startSegment);
  out.I32(r.followedOnly);
  out.I32(r.sphereMapped);
  out.I32(r.modelIndex);
}

// One item a line, but the position, each row of the rotation, the fog range, the track offset
// and the track with its start segment each on one line; an empty line after the instance.
void WriteInstanceText(TextWriter& out, const MapInstance& r) {
  out.Vec3(r.position).Line();
  out.Float(r.size).Line();
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) out.Float(r.rotation.m[row][column]);
    out.Line();
  }
  out.Float(r.fogStart).Float(r.fogEnd).Line();
  out.Float(r.maxDistance).Line();
  out.Float(r.animationTime).Line();
  out.Int(r.reserved).Line();
  out.Int(r.orientationMode).Line();
  out.Float(r.animationSpeed).Line();
  out.Vec3(r.trackOffset).Line();
  out.Int(r.track).Int(r.startSegment).Line();
  out.Int(r.followedOnly).Line();
  out.Int(r.sphereMapped).Line();
  out.Int(r.modelIndex).Line();
  out.Line();
}

// The instance's model exists, and so do its track and start segment when it rides one.
bool InstanceValid(const MapInstance& r, int32_t modelCount, const CamTracks* tracks) {
  if (r.modelIndex < 0 || r.modelIndex >= modelCount) return false;
  if (r.track == -1) return true;
  return tracks != nullptr && tracks->Followable(r.track) && r.startSegment >= 0 &&
         r.startSegment < tracks->tracks[r.track].segmentCount;
}

// Takes a map that read whole: its models loaded into the slots, its valid instances kept.
void Publish(SceneMap& map, const ParsedMap& parsed, bool fromDisk) {
  map.modelCount = static_cast<int32_t>(parsed.slots.size());
  for (int32_t m = 0; m < map.modelCount; ++m) LoadSlot(map.models[m], parsed.slots[size_t(m)], fromDisk);
  int32_t kept = 0;
  for (const MapInstance& record : parsed.instances)
    if (InstanceValid(record, map.modelCount, map.tracks)) CopyStoredFields(record, &map.instances[kept++]);
  map.instanceCount = kept;
}

}  // namespace

HRESULT SceneMap::Load(IDirect3DDevice8*, const char* path, uint8_t* buffer, uint32_t size) {
  LoaderInput input(path, buffer, size);
  if (!input.ok()) return E_FAIL;
  BinaryFields fields{input.Reader()};
  ParsedMap parsed;
  if (!ReadMap(fields, false, &parsed)) return E_FAIL;
  Publish(*this, parsed, false);
  return 0;
}

HRESULT SceneMap::LoadText(const char* path) {
  std::vector<uint8_t> text;
  if (!ReadDataFile(path, &text)) return E_FAIL;
  TextFields fields{TextReader(text)};
  ParsedMap parsed;
  if (!ReadMap(fields, true, &parsed)) return E_FAIL;
  Publish(*this, parsed, true);
  for (int32_t i = 0; i < instanceCount; ++i) instances[i].extraAngles = D3DXVECTOR3(0, 0, 0);
  currentModel = 0;
  selectedInstance = -1;
  return 0;
}

HRESULT SceneMap::Save(const char* path) const {
  ByteWriter out;
  out.I32(modelCount);
  for (int32_t m = 0; m < modelCount && m < kMaxMapModels; ++m) {
    out.String(models[m].modelName);
    out.String(models[m].animationName);
  }
  out.I32(instanceCount);
  for (int32_t i = 0; i < instanceCount && i < kMaxMapInstances; ++i) WriteInstanceBinary(out, instances[i]);
  return WriteWholeFile(path, out.bytes.data(), out.bytes.size()) ? 0 : E_FAIL;
}

HRESULT SceneMap::SaveText(const char* path) const {
  TextWriter out;
  out.Int(modelCount).Line();
  for (int32_t m = 0; m < modelCount && m < kMaxMapModels; ++m) {
    out.Word(models[m].modelName).Line();
    out.Word(models[m].animationName).Line();
    out.Int(models[m].alphaRef).Line();
  }
  out.Int(instanceCount).Line();
  for (int32_t i = 0; i < instanceCount && i < kMaxMapInstances; ++i) WriteInstanceText(out, instances[i]);
  return WriteWholeFile(path, out.text.data(), out.text.size()) ? 0 : E_FAIL;
}

void SceneMap::InitDeviceObjects(IDirect3DDevice8* device) {
  for (int32_t m = 0; m < modelCount; ++m) models[m].model.InitDeviceObjects(device);
}

void SceneMap::InvalidateDeviceObjects() {
  for (int32_t m = 0; m < modelCount; ++m) models[m].model.InvalidateDeviceObjects();
}

void SceneMap::RestoreDeviceObjects() {
  for (int32_t m = 0; m < modelCount; ++m) models[m].model.RestoreDeviceObjects();
}

void SceneMap::LoadModelTextures() {
  for (int32_t m = 0; m < modelCount; ++m) models[m].model.LoadTextures();
}

void SceneMap::Clear() {
  for (int32_t m = 0; m < modelCount; ++m) models[m].model.ClearMaterials();
  modelCount = 0;
  instanceCount = 0;
}

void SceneMap::Reset() {
  editMode = 0;
  currentModel = 0;
  selectedInstance = -1;
  instanceCount = 0;
  modelCount = 0;
  followTracks = 0;
}
