// The placed models of the landscape, from "Data/Map.emp".
//
// Up to 50 model files (an EMD mesh from archive 453's "Models\", optionally with an ESA
// animation) and up to 200 placements of them. An instance has its size (the model's height),
// orientation, an optional fog range and view-distance limit, its own animation clock and speed,
// an optional sphere-map reflection, and optionally a track of CamTracks to ride: it borrows
// the one follower for its ride every frame. A followedOnly instance is a camera subject,
// drawn only while the camera follows it (shownNow).
//
// Loading checks the file against the capacities and against itself: model records past 50 and
// instances past 200 are not read; a model record whose name does not fit its field is left
// empty; an instance whose model, track or start segment does not exist is dropped. Damaged
// data changes nothing and gives E_FAIL. The text forms carry each slot's alphaRef; the binary
// form does not, so it comes back as 50.
//
// Single thread: the render thread.
#pragma once

#include <cstdint>

#include <windows.h>
#include <d3d8.h>

#include <d3dx8math.h>

#include "CamTracks.h"
#include "Model.h"
#include "TextureSlot.h"

constexpr int kMaxMapModels = 50;
constexpr int kMaxMapInstances = 200;
constexpr int kMapNameSize = 100;  // characters of a slot's folder and file names, with the NUL

// "Texture\spheremap2.bmp", loaded by the scene; the sphere-mapped instances reflect it.
extern TextureSlot g_sphereMapTexture;

struct MapModelSlot {
  Model model;
  char modelFolder[kMapNameSize] = {};  // "Models\" after loading
  char modelName[kMapNameSize] = {};
  char animationFolder[kMapNameSize] = {};
  char animationName[kMapNameSize] = {};  // a name no entry has ("none"): no animation
  int32_t alphaRef = 0;  // the model's alpha-test reference when drawn; 50 after loading
};

struct MapInstance {
  D3DXVECTOR3 position;  // base position: where the model stands when it rides no track
  float size;  // height the model is scaled to
  float fogStart;  // own fog range; -1: none
  float fogEnd;
  float maxDistance;  // not drawn deeper than this in view space; -1: no limit
  int32_t reserved;  // kept, never used
  D3DXMATRIX rotation;  // placement, upper 3 x 3 used
  int32_t modelIndex;
  float pickRadius;  // 0.75 x the scaled box's diagonal, set when drawn (editor picking)
  float animationTime;  // the instance's own clock, ms
  int32_t startSegment;  // of `track`, where the ride starts
  int32_t segment;  // the ride's progress
  float distance;
  D3DXVECTOR3 trackOffset;  // start knot - base position: drawn at the ride's point less this
  int32_t track;  // -1: none
  D3DXVECTOR3 followerPosition;  // the ride's point
  float yaw, pitch;  // the ride's heading, degrees
  D3DXVECTOR3 extraAngles;  // degrees about x, y, z after the heading; kept only in mode 1
  int32_t orientationMode;  // 1: keeps its base height and extraAngles while riding
  int32_t sphereMapped;
  int32_t followedOnly;
  BYTE shownNow;  // the camera follows it now
  float animationSpeed;  // factor on the clock, 1 by default
};

class SceneMap {
 public:
  SceneMap() = default;

  // ---- Files (SceneMap_io.cpp) ----
  // The binary form from buffer (size bytes; malloc'ed, taken over and freed here) or, with no
  // buffer, from the file at path; loads every model and animation it names from archive 453.
  // `tracks` must be set first (instances riding tracks are checked against them). The device
  // is unused. 0, or E_FAIL (nothing changed) for a file that cannot be read or damaged data.
  HRESULT Load(IDirect3DDevice8* device, const char* path, uint8_t* buffer, uint32_t size);
  HRESULT Save(const char* path) const;
  // The text forms; LoadText reads the model and animation files from the disk folder
  // "Meshes\". E_FAIL when a file cannot be read or written, or the text is damaged.
  HRESULT LoadText(const char* path);
  HRESULT SaveText(const char* path) const;

  void InitDeviceObjects(IDirect3DDevice8* device);
  void InvalidateDeviceObjects();
  void RestoreDeviceObjects();
  void LoadModelTextures();
  void Clear();
  void Reset();

  // ---- Frames (SceneMap_frame.cpp) ----
  // Advances the rides (through the follower of `tracks`) and the animation clocks by dt time
  // units (elapsed ms x 0.01).
  void Update(float dt);
  // Draws every instance that is shown, with the view and projection of the pass already set
  // and g_frustumPlanes made from them.
  void Render(IDirect3DDevice8* device);

  // ---- Editing (SceneMap_edit.cpp; nothing in the saver calls these) ----
  // The selection is selectedInstance; operations on a selection do nothing without one. An
  // instance's start knot is point 3 x startSegment of its track; "with a track" means a
  // track that exists in `tracks`. Angles are degrees; the camera's direction for yaw y and
  // pitch p is (cos p cos y, sin p, cos p sin y). Instances are never appended beyond 200.
  void ResizeSelected(float d);  // size += d; 0 or less becomes 0.05
  // position += (dx, -dy, dz); with a track, trackOffset = start knot - position.
  void MoveSelected(float dx, float dy, float dz);
  // rotation = rotation x Rx(ax) x Ry(ay) x Rz(az).
  void RotateSelected(float ax, float ay, float az);
  // Selects the last instance whose pick box (its base position, pickRadius wide) holds the
  // mouse, in pixels of the viewport; -1 for none. The model of a picked one becomes current.
  void PickInstance(IDirect3DDevice8* device, float mouseX, float mouseY);
  // trunc(|d|) steps to the next (d > 0) or previous object track, wrapping; then the ride
  // starts at segment 0 (trackOffset stays). Nothing without an object track.
  void StepSelectedTrack(float d);
  // startSegment += trunc(d), wrapping over the track's segments; trackOffset follows.
  void StepSelectedStartSegment(float d);
  void AdjustSelectedAnimationSpeed(float d);  // += d, within 0.05 .. 15
  void SelectNext();  // wrapping; the new selection's model becomes current
  void SelectPrevious();
  // A new instance of the current model 7 units in front of the camera, size 15, selected.
  void AddInstance(float x, float y, float z, float yaw, float pitch);
  void DuplicateSelected();  // a copy with its clock at 0, selected
  // Later instances move down; the selection stays at its index, or moves to the new last.
  void DeleteSelected();
  void MoveSelectedToCamera(float x, float y, float z, float yaw, float pitch);
  // Unbinds the selected instance's track, or binds the first object track (the first track
  // when none is an object track) at its start; the ride starts at segment 0, not followed.
  void ToggleSelectedTrack();
  void BakeSelectedTrackOffset();  // position += trackOffset; trackOffset = 0
  void ToggleSelectedFollowedOnly();
  void NextModel();  // currentModel + 1 or - 1, wrapping over the loaded models
  void PreviousModel();
  void RemoveModelAnimation();  // the current model stops animating; its animation "none"
  // Removes the current model slot (later slots move down, the vacated last one is emptied)
  // and every instance of it; later model indices drop by one; no selection afterwards.
  void DeleteModel();
  // The camera pose that frames the selection: in front of it along -z, looking along +z.
  void GetFocusPose(float* x, float* y, float* z, float* yaw, float* pitch) const;
  void EmptyInstancePass(int32_t) {}

  BYTE editMode = 0;  // editor display; 0 in the saver
  int32_t currentModel = 0;
  int32_t selectedInstance = 0;
  int32_t highlightedAxis = 0;
  int32_t instanceCount = 0;  // 0..200
  MapInstance instances[kMaxMapInstances] = {};
  int32_t modelCount = 0;  // 0..50
  MapModelSlot models[kMaxMapModels];
  BYTE followTracks = 0;  // instances with a track ride it
  CamTracks* tracks = nullptr;  // the tracks and the shared follower; not owned

 private:
  MapInstance* Selected();
  bool HasTrack(const MapInstance& instance) const;
  bool StartKnot(const MapInstance& instance, D3DXVECTOR3* knot) const;
  void FollowStartKnot(MapInstance* instance);
  bool Riding(const MapInstance& instance) const;
  D3DXVECTOR3 DrawnPosition(const MapInstance& instance) const;
  void Ride(MapInstance& instance, float dt);
  void RenderInstance(IDirect3DDevice8* device, int index, const D3DXMATRIX& view);
  void PlaceModel(Model& model, const MapInstance& instance) const;
  void RenderTrackOf(IDirect3DDevice8* device, const MapInstance& instance);
};
