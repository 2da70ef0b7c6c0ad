// Water courses: up to 25 editable courses of flowing water, each a chain of cubic Bézier
// segments with a half-width at every knot, drawn as a flat textured band that follows the
// curve, with an editor overlay (the curve and its handles, a marker at every control point)
// and mouse editing of the points and widths. Saved to and loaded from a binary file.
//
// Geometry: points 3s are knots, the two between two knots their handles; segment s runs
// through points 3s..3s+3 (BezierPoint with t running backwards, t = 1 at point 3s). A closed
// course's last point lies on its first and the course is a loop. Units: world units.
//
// The file, little-endian and packed: int32 courseCount (0..25); per course uint16 pointCount
// (0..150), two reserved bytes (0), the texture's file name (at most 55 characters, NUL-ended,
// looked up as "Texture\" + name in archive 453), float textureLength (> 0), int32 closed (1
// closed, else open) and pointCount points of float x, y, z, halfWidth. Nothing follows.
//
// Calling order for a host: CreateShader (it empties the list, so it comes first), Load, then
// per frame Update and Render or RenderWithEditor; HandleMouse on mouse input in edit mode.
// Nothing in the scene calls any of them: the scene application only holds the one object.
//
// Buffers (a band and a line strip per course) live in g_bufferManager; each course slot keeps
// its two ids for good and every build and load re-creates the buffers in place. The shader
// and the textures stay until the process ends. Single thread: the render thread.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>
#include <d3d8.h>

#include "Model.h"
#include "TextureSlot.h"
#include "VertexTypes.h"

constexpr int kMaxWaterCourses = 25;
constexpr int kMaxCoursePoints = 150;
constexpr int kMaxCourseTextureName = 55;  // characters, so that "Texture\" + name fits 64 bytes
constexpr int kCourseSamplesPerSegment = 55;  // band samples per segment once CreateShader ran
constexpr int kCourseLineVerticesPerSegment = 58;  // handles and 50 curve samples
constexpr float kMinCourseHalfWidth = 0.1f;

struct WaterCoursePoint {
  float x = 0, y = 0, z = 0;  // world units
  float halfWidth = 0;  // world units; read at knots only
};

struct WaterCourse {
  int32_t selectedPoint = 0;  // the editor's selected point, -1 none
  BYTE closed = 0;  // a loop: the last point lies on the first
  uint16_t pointCount = 0;  // 0..150
  WaterCoursePoint points[kMaxCoursePoints];
  // The points as the geometry was last built from them; the markers and picking use these.
  WaterCoursePoint builtPoints[kMaxCoursePoints];
  int32_t stripPairCount = 0;  // vertex pairs in stripBuffer; 0 until built
  BufferId stripBuffer = kNoBuffer;  // the band: triangle strip of LitVertex
  BufferId lineBuffer = kNoBuffer;  // the editor's line strip of LitVertex
  float textureLength = 0;  // length along the course over which the texture repeats once
  int32_t segmentCount = 0;  // (pointCount - 1) / 3
  // The band's texture; its fileName is the name the file gives, also when the archive does
  // not hold the picture, so a course saves with the name it was loaded with.
  TextureSlot texture;
};

// The band shader made by WaterCourses::CreateShader from "shaders\Ondrel.vsh"; 0 for none.
extern DWORD g_waterCourseShader;

// Vertices of one course's buffers for segmentCount segments and N samples per segment.
constexpr int CourseLineVertices(int segmentCount) { return kCourseLineVerticesPerSegment * segmentCount; }
constexpr int CourseStripVertices(int segmentCount, int samples) { return 6 * samples * segmentCount; }

// The editor's line strip of the course's (pointCount - 1) / 3 segments into `lines` (room
// for CourseLineVertices): per segment P0, P1, P0, P0, P0 in yellow, 50 curve samples in white,
// P3, P2, P3 in yellow. Only positions and colours are written; the rest is zero.
void WriteCourseLines(const WaterCourse& course, LitVertex* lines);
// The band of the course into `strip` (room for CourseStripVertices) as triangle-strip pairs
// (left vertex v = 1, right v = 0, u the length along the course over textureLength): N - 1
// pairs per segment at the interpolated half-width, then one closing pair; an open course
// fades out over its last segment and ends transparent, a closed one ends on its first pair.
// A step between coincident samples keeps the previous heading. Returns the pairs written,
// (N - 1) x segments + 1; 0 for fewer than 4 points or N below 2.
int WriteCourseBand(const WaterCourse& course, int samplesPerSegment, LitVertex* strip);

// The operations a host calls are virtual; the destructor is not, and the class is final, so
// nothing derived from it is ever deleted through it.
class WaterCourses final {
 public:
  WaterCourses();
  ~WaterCourses();
  WaterCourses(const WaterCourses&) = delete;
  WaterCourses& operator=(const WaterCourses&) = delete;

  // --- The operations a host calls (WaterCourses.cpp, _draw.cpp, _edit.cpp) -------------
  // Writes the file; false when it cannot be written whole.
  virtual bool Save(const char* path) const;
  // Reads the file from `buffer` (size bytes, malloc'ed; taken over and freed in every case)
  // or, without one, from the file at path, and loads each course's texture. A file that
  // cannot be read or breaks a limit of the format changes nothing and gives false. After a
  // load every selectedPoint is -1, selectedCourse is 0 (-1 without courses) and the next two
  // Updates rebuild. The device is not used.
  virtual bool Load(IDirect3DDevice8* device, const char* path, uint8_t* buffer, uint32_t size);
  // Resets the editor state and empties the course list, then makes g_waterCourseShader from
  // "shaders\Ondrel.vsh" (0 when it is missing or does not assemble: no bands are drawn).
  virtual void CreateShader(IDirect3DDevice8* device);
  // While rebuildCount is above 0: rebuilds every course and lowers it by one.
  virtual void Update();
  // Render, then with editMode the selected course's curve and a marker at each of its
  // points (magenta the selected one, with its axes; cyan handles; green knots).
  virtual void RenderWithEditor(IDirect3DDevice8* device);
  // Mouse input in edit mode on the selected course: dx, dy and wheel are deltas, button a
  // click, mouseX and mouseY the cursor in fractions of the viewport from its top-left corner.
  // Motion moves the selected point along the axes moveX, moveY, moveZ allow (x and z follow
  // dx, y follows dy, 0.25 world units a step); with editWidth the wheel changes a knot's
  // half-width by 0.005 a step; a click selects the point under the cursor.
  virtual void HandleMouse(IDirect3DDevice8* device, int32_t dx, int32_t dy, int32_t wheel, BYTE button,
                           int32_t unused, float mouseX, float mouseY);
  virtual void EmptyHandler(int32_t, int32_t, int32_t) {}
  virtual void EmptyCoursePass() {}

  // --- Steps of those ----------------------------------------------------------------------
  // The file's bytes as Save writes them.
  std::vector<uint8_t> FileBytes() const;
  // Builds both buffers of one course; nothing for an index outside the list, a course of
  // fewer than 4 points, or before CreateShader set the samples.
  void BuildCourseGeometry(int course);
  // The bands of every built course, with the shader; nothing without the shader.
  void Render(IDirect3DDevice8* device);
  // Moves the selected point of the selected course: a knot carries its handles (and on a
  // closed course knot 0 the closing knot and its in-handle), a handle swings the opposite
  // handle of its knot onto a straight line through the knot, keeping that one's length. Only
  // existing points are touched. Requests a rebuild in every case.
  void MoveSelectedPoint(float dx, float dy, float dz);
  // The selected knot's half-width += delta, never below 0.1; a handle is left alone. Requests
  // a rebuild in every case.
  void AdjustSelectedWidth(float delta);

  // --- Members ----------------------------------------------------------------------------
  BYTE editMode = 0;  // the editor overlay and mouse editing are on
  int32_t rebuildCount = 0;  // Updates that still rebuild; every change sets it to 2
  int32_t samplesPerSegment = 0;  // band samples per segment
  int32_t courseCount = 0;  // 0..25
  int32_t selectedCourse = 0;  // the course the editor works on, -1 none
  WaterCourse courses[kMaxWaterCourses];
  int32_t highlightedAxis = 0;  // handed to the marker's highlightedAxis for the selected point
  Model marker;  // drawn at every control point in edit mode; nothing here loads a model into it
  BYTE moveX = 0, moveY = 0, moveZ = 0;  // mouse motion moves the selected point along x, y, z
  BYTE editWidth = 0;  // the wheel changes the selected knot's half-width

 private:
  int CoursesInUse() const;
  WaterCourse* SelectedCourse();
  void RenderEditorOverlay(IDirect3DDevice8* device, const WaterCourse& course);
  void PickPoint(IDirect3DDevice8* device, WaterCourse* course, float mouseX, float mouseY);
};
