// Reading and writing "Data/Land.eld", and the editor's brush text.
//
// The file, little-endian and packed: int32 n (named layers); n NUL-terminated texture file
// names for layers 1..n; float32 extentX, extentZ; int32 W, H; then W x H point records, rows
// outer and columns inner, each int32 layer and float32 x, y, z. Nothing follows.
//
// Limits a file must keep, all checked before anything is taken: n in 0..49, each name at
// most 127 characters, W and H at least 2, every point layer in 0..n, the length exactly what
// the counts say, and a layer's vertex buffer ((W - 1)(H - 1) x 216 bytes) within 32 bits.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Land.h"
#include "DataReader.h"

namespace {

// Everything a valid file holds, before it replaces the terrain's.
struct LandFileContents {
  int32_t nameCount = 0;
  char names[Land::kMaxLayers][LandLayer::kNameSize] = {};  // index 0 unused
  float extentX = 0, extentZ = 0;
  int32_t width = 0, height = 0;
  std::vector<LandPoint> points;
};

constexpr uint64_t kPointRecordBytes = 16;

bool ReadNames(ByteReader* in, LandFileContents* out) {
  if (!in->ReadI32(&out->nameCount)) return false;
  if (out->nameCount < 0 || out->nameCount > Land::kMaxLayers - 1) return false;
  for (int i = 1; i <= out->nameCount; ++i)
    if (!in->ReadString(out->names[i], LandLayer::kNameSize)) return false;
  return true;
}

bool ReadGridSize(ByteReader* in, LandFileContents* out) {
  if (!in->ReadFloat(&out->extentX) || !in->ReadFloat(&out->extentZ) || !in->ReadI32(&out->width) ||
      !in->ReadI32(&out->height))
    return false;
  if (out->width < 2 || out->height < 2) return false;
  const uint64_t cells = uint64_t(out->width - 1) * uint64_t(out->height - 1);
  if (cells * 6 * sizeof(LitVertex) > UINT32_MAX) return false;
  return in->Remaining() == uint64_t(out->width) * uint64_t(out->height) * kPointRecordBytes;
}

bool ReadPoints(ByteReader* in, LandFileContents* out) {
  out->points.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->height));
  for (LandPoint& point : out->points) {
    if (!in->ReadI32(&point.layer) || !in->ReadFloat(&point.position.x) || !in->ReadFloat(&point.position.y) ||
        !in->ReadFloat(&point.position.z))
      return false;
    if (point.layer < 0 || point.layer > out->nameCount) return false;
    point.brightness = 255;
  }
  return true;
}

bool ParseLandFile(ByteReader* in, LandFileContents* out) {
  return ReadNames(in, out) && ReadGridSize(in, out) && ReadPoints(in, out);
}

// --- Brush text -------------------------------------------------------------------------------

// Whitespace-separated decimal numbers; every token must read whole.
class NumberTokens {
 public:
  explicit NumberTokens(std::string text) : text_(std::move(text)) {}

  bool Int(int32_t* out) {
    const char* token = Next();
    if (token == nullptr) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(token, &end, 10);
    if (errno != 0 || end != cursor_ || value < INT32_MIN || value > INT32_MAX) return false;
    *out = static_cast<int32_t>(value);
    return true;
  }

  bool Float(float* out) {
    const char* token = Next();
    if (token == nullptr) return false;
    char* end = nullptr;
    *out = std::strtof(token, &end);
    return end == cursor_ && std::isfinite(*out);
  }

 private:
  // The next token; cursor_ ends up just past it.
  const char* Next() {
    const char* p = text_.c_str() + offset_;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' || *p == '\v') ++p;
    if (*p == '\0') return nullptr;
    const char* token = p;
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != '\f' && *p != '\v') ++p;
    cursor_ = p;
    offset_ = static_cast<size_t>(p - text_.c_str());
    return token;
  }

  std::string text_;
  size_t offset_ = 0;
  const char* cursor_ = nullptr;
};

bool ReadBrush(NumberTokens* in, LandBrush* brush) {
  if (!in->Int(&brush->size) || brush->size < 1 || brush->size > Land::kMaxBrushSize) return false;
  brush->halfSize = static_cast<int32_t>(static_cast<float>(brush->size) * 0.5f);
  brush->cells.resize(static_cast<size_t>(brush->size) * static_cast<size_t>(brush->size));
  for (LandBrushCell& cell : brush->cells)
    if (!in->Float(&cell.weight) || !in->Int(&cell.flag)) return false;
  return true;
}

void PutBytes(std::vector<uint8_t>* out, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

void PutInt32(std::vector<uint8_t>* out, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
  PutBytes(out, bytes, 4);
}

void PutFloat(std::vector<uint8_t>* out, float value) {
  int32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutInt32(out, bits);
}

}  // namespace

void Land::Load(IDirect3DDevice8* device, const char* path, uint8_t* buffer, uint32_t size) {
  {
    const LoaderInput input(path, buffer, size);  // frees the buffer at the end of this block
    if (!input.ok()) return;                      // a file that cannot be opened changes nothing either
    ByteReader in = input.Reader();
    if (!TakeGrid(&in)) return;
  }
  CreateLayerBuffers(device);
  BuildMesh();
}

bool Land::LoadGrid(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  return TakeGrid(&in);
}

bool Land::TakeGrid(ByteReader* in) {
  auto file = std::make_unique<LandFileContents>();
  if (!ParseLandFile(in, file.get())) return false;
  Clear();
  currentLayer = 1;
  tilePeriod = 3;
  layerCount = file->nameCount + 1;
  std::strcpy(layers[0].name, "Black.bmp");
  for (int i = 1; i < layerCount; ++i) std::memcpy(layers[i].name, file->names[i], LandLayer::kNameSize);
  extentX = file->extentX;
  extentZ = file->extentZ;
  width = file->width;
  height = file->height;
  cellX = extentX / static_cast<float>(width - 1);
  cellZ = extentZ / static_cast<float>(height - 1);
  points = std::move(file->points);
  selection.assign(points.size(), LandSelection{});
  return true;
}

bool Land::Save(const char* path) const {
  if (width < 2 || height < 2 || layerCount < 1 || path == nullptr) return false;
  std::vector<uint8_t> file;
  PutInt32(&file, layerCount - 1);
  for (int i = 1; i < layerCount; ++i) PutBytes(&file, layers[i].name, std::strlen(layers[i].name) + 1);
  PutFloat(&file, extentX);
  PutFloat(&file, extentZ);
  PutInt32(&file, width);
  PutInt32(&file, height);
  for (const LandPoint& point : points) {
    PutInt32(&file, point.layer);
    PutFloat(&file, point.position.x);
    PutFloat(&file, point.position.y);
    PutFloat(&file, point.position.z);
  }
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return (std::fclose(out) == 0) && written;
}

// The text: the brush count, then per brush its size and size x size cells in index order
// (i fastest), each a float weight followed by an integer flag. At most kMaxBrushes brushes of
// at most kMaxBrushSize points a side.
void Land::LoadBrushesText(const char* path) {
  currentBrush = 0;
  std::vector<uint8_t> text;
  if (!ReadDataFile(path, &text)) return;
  NumberTokens in(std::string(text.begin(), text.end()));
  int32_t count = 0;
  if (!in.Int(&count) || count < 0 || count > kMaxBrushes) return;
  std::vector<LandBrush> read(static_cast<size_t>(count));
  for (LandBrush& brush : read)
    if (!ReadBrush(&in, &brush)) return;
  brushes = std::move(read);
  brushCount = count;
}
