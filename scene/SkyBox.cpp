#include "SkyBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BufferManager.h"
#include "MediaArchive.h"
#include "TextureManager.h"

namespace {

constexpr int kSceneArchive = 453;
constexpr char kSceneArchivePassword[] = "ZJ";

constexpr float kHalfWidth = 1000.0f;  // x and z
constexpr float kHalfHeight = 750.0f;  // y
constexpr float kLo = 0.0025f;  // texture coordinates keep clear of the edges, so no seam shows
constexpr float kHi = 0.9975f;
constexpr DWORD kWhite = 0xffffffff;

// One corner as signs of the half extents and its texture point.
struct Corner {
  int8_t x, y, z;
  float u, v;
};

// Corners in vertex order, face by face; seen from the centre every triangle runs clockwise.
constexpr Corner kCorners[kSkyVertexCount] = {
    // 0: z = +1000
    {-1, -1, 1, kHi, kHi}, {-1, 1, 1, kHi, kLo}, {1, 1, 1, kLo, kLo},
    {1, 1, 1, kLo, kLo}, {1, -1, 1, kLo, kHi}, {-1, -1, 1, kHi, kHi},
    // 1: z = -1000
    {-1, 1, -1, kLo, kLo}, {-1, -1, -1, kLo, kHi}, {1, 1, -1, kHi, kLo},
    {1, -1, -1, kHi, kHi}, {1, 1, -1, kHi, kLo}, {-1, -1, -1, kLo, kHi},
    // 2: x = -1000
    {-1, -1, -1, kHi, kHi}, {-1, 1, -1, kHi, kLo}, {-1, 1, 1, kLo, kLo},
    {-1, 1, 1, kLo, kLo}, {-1, -1, 1, kLo, kHi}, {-1, -1, -1, kHi, kHi},
    // 3: x = +1000
    {1, 1, -1, kLo, kLo}, {1, -1, -1, kLo, kHi}, {1, 1, 1, kHi, kLo},
    {1, 1, 1, kHi, kLo}, {1, -1, -1, kLo, kHi}, {1, -1, 1, kHi, kHi},
    // 4: y = +750
    {-1, 1, -1, kLo, kLo}, {1, 1, -1, kLo, kHi}, {1, 1, 1, kHi, kHi},
    {1, 1, 1, kHi, kHi}, {-1, 1, 1, kHi, kLo}, {-1, 1, -1, kLo, kLo},
    // 5: y = -750
    {1, -1, -1, kHi, kHi}, {-1, -1, -1, kLo, kHi}, {1, -1, 1, kHi, kLo},
    {1, -1, 1, kHi, kLo}, {-1, -1, -1, kLo, kHi}, {-1, -1, 1, kLo, kLo},
};

// The normal of each face. The bottom carries the top's normal, so the scene's light shades
// both alike.
const D3DXVECTOR3 kFaceNormals[kSkyFaceCount] = {
    {0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, -1, 0},
};

constexpr TextureSlot SkyFaceSet::*kFaceMembers[kSkyFaceCount] = {
    &SkyFaceSet::posZ, &SkyFaceSet::negZ, &SkyFaceSet::negX, &SkyFaceSet::posX, &SkyFaceSet::posY, &SkyFaceSet::negY,
};

// A name fits a slot's file name with its terminator.
bool StoreName(const char* name, size_t length, TextureSlot* slot) {
  if (length >= sizeof(slot->fileName)) return false;
  std::memcpy(slot->fileName, name, length);
  slot->fileName[length] = '\0';
  return true;
}

// The whole file in a malloc'ed buffer (freed by the caller); false when it cannot be read.
bool ReadWholeFile(const char* path, uint8_t** data, uint32_t* size) {
  *data = nullptr;
  *size = 0;
  if (path == nullptr) return false;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool ok = std::ferror(file) == 0 && bytes.size() <= UINT32_MAX;
  std::fclose(file);
  if (!ok) return false;
  *data = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (*data == nullptr) return false;
  if (!bytes.empty()) std::memcpy(*data, bytes.data(), bytes.size());
  *size = static_cast<uint32_t>(bytes.size());
  return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The next white-space separated word of text[*at..size); false at the end.
bool NextWord(const char* text, size_t size, size_t* at, const char** word, size_t* length) {
  while (*at < size && IsSpace(text[*at])) ++*at;
  if (*at >= size || text[*at] == '\0') return false;
  const size_t start = *at;
  while (*at < size && text[*at] != '\0' && !IsSpace(text[*at])) ++*at;
  *word = text + start;
  *length = *at - start;
  return true;
}

}  // namespace

TextureSlot& SkyFaceSet::Face(int k) { return this->*kFaceMembers[k]; }
const TextureSlot& SkyFaceSet::Face(int k) const { return this->*kFaceMembers[k]; }

SkyBox::SkyBox() = default;

void SkyBox::BuildVertices(LitVertex (&vertices)[kSkyVertexCount]) {
  for (int i = 0; i < kSkyVertexCount; ++i) {
    const Corner& c = kCorners[i];
    const D3DXVECTOR3 position(c.x * kHalfWidth, c.y * kHalfHeight, c.z * kHalfWidth);
    vertices[i] = LitVertex(position, kFaceNormals[i / 6], c.u, c.v, kWhite);
  }
}

void SkyBox::CreateVertexBuffer(IDirect3DDevice8*) {
  LitVertex vertices[kSkyVertexCount];
  BuildVertices(vertices);
  g_bufferManager.CreateVertexBuffer(&boxBuffer, kLitVertexFvf, kSkyVertexCount);
  g_bufferManager.FillVertexBuffer(boxBuffer, vertices, sizeof vertices);
}

bool SkyBox::ParseSkyList(const uint8_t* data, size_t size, std::vector<SkyFaceSet>* skies) {
  skies->clear();
  if (data == nullptr || size < 4) return false;
  const int32_t count = static_cast<int32_t>(uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                                             uint32_t{data[3]} << 24);
  // Every name takes at least its NUL, which bounds the count before anything is allocated.
  if (count < 0 || static_cast<size_t>(count) > (size - 4) / kSkyFaceCount) return false;
  std::vector<SkyFaceSet> parsed(static_cast<size_t>(count));
  size_t at = 4;
  for (SkyFaceSet& sky : parsed) {
    for (int k = 0; k < kSkyFaceCount; ++k) {
      const char* name = reinterpret_cast<const char*>(data + at);
      const void* nul = std::memchr(name, '\0', size - at);
      if (nul == nullptr) return false;
      const size_t length = static_cast<size_t>(static_cast<const char*>(nul) - name);
      if (!StoreName(name, length, &sky.Face(k))) return false;
      at += length + 1;
    }
  }
  *skies = std::move(parsed);
  return true;
}

bool SkyBox::ParseSkyListText(const char* text, size_t size, std::vector<SkyFaceSet>* skies) {
  skies->clear();
  if (text == nullptr) return false;
  size_t at = 0;
  const char* word = nullptr;
  size_t length = 0;
  if (!NextWord(text, size, &at, &word, &length)) return false;
  char digits[16] = {};
  if (length >= sizeof digits) return false;
  std::memcpy(digits, word, length);
  char* end = nullptr;
  const long count = std::strtol(digits, &end, 10);
  if (end == digits || *end != '\0' || count < 0) return false;
  // The skies grow as their names are read, so a count the text cannot back allocates nothing.
  std::vector<SkyFaceSet> parsed;
  for (long s = 0; s < count; ++s) {
    SkyFaceSet sky;
    for (int k = 0; k < kSkyFaceCount; ++k) {
      if (!NextWord(text, size, &at, &word, &length) || !StoreName(word, length, &sky.Face(k))) return false;
    }
    parsed.push_back(sky);
  }
  *skies = std::move(parsed);
  return true;
}

void SkyBox::TakeSkies(bool parsed, std::vector<SkyFaceSet>* parsedSkies) {
  skies = parsed ? std::move(*parsedSkies) : std::vector<SkyFaceSet>();
  skyCount = static_cast<int32_t>(skies.size());
}

void SkyBox::Load(const char* path, uint8_t* buffer, uint32_t size) {
  if (buffer == nullptr && !ReadWholeFile(path, &buffer, &size)) return;
  std::vector<SkyFaceSet> parsed;
  const bool ok = ParseSkyList(buffer, size, &parsed);
  std::free(buffer);
  TakeSkies(ok, &parsed);
}

void SkyBox::LoadText(const char* path) {
  uint8_t* text = nullptr;
  uint32_t size = 0;
  if (!ReadWholeFile(path, &text, &size)) return;
  std::vector<SkyFaceSet> parsed;
  const bool ok = ParseSkyListText(reinterpret_cast<const char*>(text), size, &parsed);
  std::free(text);
  TakeSkies(ok, &parsed);
}

void SkyBox::LoadTextures(IDirect3DDevice8*) {
  MemoryStream stream{};
  LoadMediaArchive(&stream, kSceneArchive);
  for (SkyFaceSet& sky : skies) {
    for (int k = 0; k < kSkyFaceCount; ++k) {
      TextureSlot& face = sky.Face(k);
      uint8_t* data = nullptr;
      uint32_t size = 0;
      if (ArchiveExtractFile(&data, &size, face.fileName, &stream, kSceneArchivePassword) != 1) continue;
      face = g_textureManager.LoadFromMemory(data, size, face.fileName, "", 0);
      std::free(data);
    }
  }
}

void SkyBox::Render(IDirect3DDevice8* device, int index) {
  // Without the box (never made, or a full buffer table) a draw would take whatever stream
  // was bound last.
  if (device == nullptr || index < 0 || index >= skyCount || boxBuffer == kNoBuffer) return;
  // Centred on the camera: the box keeps the world's orientation but never its distance.
  D3DXMATRIX view;
  device->GetTransform(D3DTS_VIEW, &view);
  D3DXMATRIX centred = view;
  centred._41 = centred._42 = centred._43 = 0.0f;
  centred._44 = 1.0f;
  device->SetTransform(D3DTS_VIEW, &centred);

  g_bufferManager.BindVertexBuffer(0, boxBuffer);
  const SkyFaceSet& sky = skies[static_cast<size_t>(index)];
  for (int k = 0; k < kSkyFaceCount; ++k) {
    g_textureManager.SetTexture(0, sky.Face(k));
    device->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(6 * k), 2);
  }
  device->SetTransform(D3DTS_VIEW, &view);
}

void SkyBox::InitDeviceObjects(IDirect3DDevice8*) {}
void SkyBox::InvalidateDeviceObjects() {}
void SkyBox::RestoreDeviceObjects() {}
