// Water courses: construction, the shader, the course file and the rebuilds.
#include "WaterCourses.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <d3dx8shader.h>

#include "BufferManager.h"
#include "DataReader.h"
#include "DataWriter.h"
#include "SceneResources.h"

// Reads the water courses from their file, writes them back in the same layout and has their
// geometry rebuilt after a load. Load parses into a separate record first and touches the course
// list only once the whole file has proved valid. CreateShader and Load set rebuildCount, and
// Update works it down, calling BuildCourseGeometry for each course in use. CreateShader also
// empties the list, so it has to run before Load.
DWORD g_waterCourseShader = 0;

namespace {

constexpr char kShaderEntry[] = "shaders\\Ondrel.vsh";
constexpr char kTextureFolder[] = "Texture\\";

// LitVertex: position in v0, normal in v3, colour in v5, texture coordinates in v7.
const DWORD kCourseShaderDeclaration[] = {D3DVSD_STREAM(0),
                                          D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                          D3DVSD_REG(3, D3DVSDT_FLOAT3),
                                          D3DVSD_REG(5, D3DVSDT_D3DCOLOR),
                                          D3DVSD_REG(7, D3DVSDT_FLOAT2),
                                          D3DVSD_END()};

// One course as the file holds it, before it replaces a course of the list.
struct CourseRecord {
  uint16_t pointCount = 0;
  char textureName[kMaxCourseTextureName + 1] = {};
  float textureLength = 0;
  BYTE closed = 0;
  WaterCoursePoint points[kMaxCoursePoints];
};

struct CourseFile {
  int32_t courseCount = 0;
  CourseRecord courses[kMaxWaterCourses];
};

bool ReadPoint(ByteReader* in, WaterCoursePoint* point) {
  return in->ReadFloat(&point->x) && in->ReadFloat(&point->y) && in->ReadFloat(&point->z) &&
         in->ReadFloat(&point->halfWidth);
}

// A texture length that is not a positive number would make every u infinite or undefined.
bool ReadCourse(ByteReader* in, CourseRecord* course) {
  int32_t closed = 0;
  // The point count is checked before any point is read, because the points go into an array of
  // fixed size. The two skipped bytes are the upper half of the 32-bit count that FileBytes
  // writes. Writing the length test as !(x > 0) also rejects NaN.
  if (!in->ReadU16(&course->pointCount) || course->pointCount > kMaxCoursePoints || !in->Skip(2) ||
      !in->ReadString(course->textureName, sizeof course->textureName) || !in->ReadFloat(&course->textureLength) ||
      !(course->textureLength > 0) || !std::isfinite(course->textureLength) || !in->ReadI32(&closed))
    return false;
  // Only the value 1 means closed; any other number is read as open.
  course->closed = closed == 1 ? 1 : 0;
  for (int p = 0; p < course->pointCount; ++p)
    if (!ReadPoint(in, &course->points[p])) return false;
  return true;
}

bool ParseCourseFile(ByteReader* in, CourseFile* file) {
  if (!in->ReadI32(&file->courseCount) || file->courseCount < 0 || file->courseCount > kMaxWaterCourses) return false;
  for (int i = 0; i < file->courseCount; ++i)
    if (!ReadCourse(in, &file->courses[i])) return false;
  // Bytes left over after the last course make the whole file invalid.
  return in->Remaining() == 0;
}

// The texture keeps the file's name whether or not the archive holds the picture.
TextureSlot CourseTexture(const char* name) {
  TextureSlot slot = LoadSceneTexture(name);
  // FileBytes saves this name, so a course whose picture is missing still keeps its reference when
  // the list is written again.
  std::snprintf(slot.fileName, sizeof slot.fileName, "%s", name);
  std::snprintf(slot.folder, sizeof slot.folder, "%s", kTextureFolder);
  return slot;
}

// The slot's buffers made again empty: the ids stay the slot's, the memory goes.
void EmptyBuffers(WaterCourse* course) {
  if (course->stripBuffer != kNoBuffer) g_bufferManager.CreateVertexBuffer(&course->stripBuffer, kLitVertexFvf, 0);
  if (course->lineBuffer != kNoBuffer) g_bufferManager.CreateVertexBuffer(&course->lineBuffer, kLitVertexFvf, 0);
  // Reset along with the memory, so that the count never describes vertices that are gone.
  course->stripPairCount = 0;
}

}  // namespace

WaterCourses::WaterCourses() = default;
WaterCourses::~WaterCourses() = default;

// courseCount is clamped here so that loops and the selection test stay inside the array whatever
// the member holds.
int WaterCourses::CoursesInUse() const { return std::clamp(courseCount, 0, kMaxWaterCourses); }

WaterCourse* WaterCourses::SelectedCourse() {
  if (selectedCourse < 0 || selectedCourse >= CoursesInUse()) return nullptr;
  return &courses[selectedCourse];
}

void WaterCourses::CreateShader(IDirect3DDevice8* device) {
  rebuildCount = 2;
  selectedCourse = -1;
  courseCount = 0;
  samplesPerSegment = kCourseSamplesPerSegment;
  editMode = 0;
  // The old shader is deleted before its handle is overwritten, so calling this again with a
  // device does not leave it behind.
  if (g_waterCourseShader != 0 && device != nullptr) device->DeleteVertexShader(g_waterCourseShader);
  g_waterCourseShader = CreateSceneShader(device, kShaderEntry, kCourseShaderDeclaration);
}

bool WaterCourses::Load(IDirect3DDevice8*, const char* path, uint8_t* buffer, uint32_t size) {
  // The record holds room for the maximum number of courses and points, so it is kept on the heap
  // and not on the stack.
  auto file = std::make_unique<CourseFile>();
  {
    const LoaderInput input(path, buffer, size);  // frees the buffer at the end of this block
    if (!input.ok()) return false;
    ByteReader in = input.Reader();
    if (!ParseCourseFile(&in, file.get())) return false;
  }
  // Runs over every slot, not just those in the file, so that courses left from a longer list lose
  // their geometry too.
  for (int i = 0; i < kMaxWaterCourses; ++i) {
    WaterCourse& course = courses[i];
    EmptyBuffers(&course);
    if (i >= file->courseCount) continue;
    const CourseRecord& record = file->courses[i];
    course.pointCount = record.pointCount;
    course.textureLength = record.textureLength;
    course.texture = CourseTexture(record.textureName);
    course.selectedPoint = -1;
    course.closed = record.closed;
    std::copy(record.points, record.points + kMaxCoursePoints, course.points);
    // The first segment takes four points and each further one three more: 4 points make one
    // segment and 7 make two, while 8 or 9 still make two.
    course.segmentCount = (course.pointCount - 1) / 3;
  }
  courseCount = file->courseCount;
  selectedCourse = courseCount > 0 ? 0 : -1;
  // Arms Update, which builds the new geometry on its next two calls; nothing is built here.
  rebuildCount = 2;
  return true;
}

std::vector<uint8_t> WaterCourses::FileBytes() const {
  ByteWriter out;
  // The clamped count is both written and used as the loop bound, so the header always matches the
  // number of records that follow.
  const int count = CoursesInUse();
  out.I32(count);
  for (int i = 0; i < count; ++i) {
    const WaterCourse& course = courses[i];
    out.I32(course.pointCount);  // as 32 bits: the two reserved bytes are 0
    out.String(course.texture.fileName);
    out.Float(course.textureLength);
    out.I32(course.closed != 0 ? 1 : 0);
    for (int p = 0; p < course.pointCount && p < kMaxCoursePoints; ++p) {
      const WaterCoursePoint& point = course.points[p];
      out.Float(point.x);
      out.Float(point.y);
      out.Float(point.z);
      out.Float(point.halfWidth);
    }
  }
  // The explicit move is needed because bytes is a member of the local writer; returning it
  // plainly would copy the vector.
  return std::move(out.bytes);
}

bool WaterCourses::Save(const char* path) const {
  const std::vector<uint8_t> bytes = FileBytes();
  return WriteWholeFile(path, bytes.data(), bytes.size());
}

// Rebuilds all courses in use on each call until the counter reaches zero, then returns at once.
// Code that changes a course has to raise rebuildCount for the change to reach the buffers through
// here.
void WaterCourses::Update() {
  if (rebuildCount <= 0) return;
  for (int i = 0; i < CoursesInUse(); ++i) BuildCourseGeometry(i);
  --rebuildCount;
}
