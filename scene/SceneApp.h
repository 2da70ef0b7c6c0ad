// The landscape screensaver's application class: the one application object, `g_app`.
//
// SceneApp derives from SaverApp and is the only class that overrides its virtual operations:
// the overlay layout and the scene's own setting, the capability test of the bump-mapped water,
// the fixed device states and projection, the loading of the whole scene, the animation of each
// frame with the camera's playlist of shots, the drawing of a frame, and the scene's sounds.
// It owns every scene object that is not a plain global (SceneGlobals.h, Grass.h).
//
// Calling order (the framework's): InitOptions and CheckDeviceCaps at start-up; then in the
// saver modes RestoreDeviceStates after the device is made, LoadScene once, InitSound, and per
// frame FrameMove and Render; around a device reset ReleaseDefaultPoolObjects and, after a
// successful reset, RecreateDefaultPoolObjects and RestoreDeviceStates; at the end
// ShutdownSound and ReleaseDeviceObjects. Scene time: dt = elapsed milliseconds x 0.01.
#pragma once

#include <cstdint>

#include "CamTracks.h"
#include "CrossFade.h"
#include "Land.h"
#include "SaverApp.h"
#include "SceneMap.h"
#include "SkyBox.h"
#include "SoundSystem.h"
#include "Sun.h"
#include "WaterCourses.h"

// The device offers the bump-environment-map texture operation (0 until the capability test).
extern BYTE g_bumpCapable;

constexpr int kMaxPlaylistEntries = 100;
constexpr int kAmbientSourceCount = 4;

// What a camera shot does.
enum ShotKind : BYTE {
  kShotFlyTrack = 0,       // the camera flies along a camera track
  kShotWatchInstance = 1,  // the camera watches a placed model as it rides its track
};

// One camera shot.
struct PlaylistEntry {
  int32_t index = 0;  // kShotFlyTrack: a track of camTracks; kShotWatchInstance: an instance of sceneMap
  BYTE kind = kShotFlyTrack;
};

class SceneApp : public SaverApp {
 public:
  SceneApp();
  ~SceneApp();

  // --- Options, capabilities and device states (SceneApp.cpp) ----------------------------
  // The overlay's colour and layout, the framework's switches and the default of useBumpWater.
  void InitOptions() override;
  // g_bumpCapable: adapter 0 offers the bump-environment-map texture operation.
  void CheckDeviceCaps() override;
  // The fixed states every drawing starts from, the light, the material and the projection.
  HRESULT RestoreDeviceStates(IDirect3DDevice8* device) override;
  // At the end of the saver: releases what the scene owns on the device itself.
  HRESULT ReleaseDeviceObjects() override;
  // Around a reset: the reflection target with its depth surface and the cross-fade's pair.
  HRESULT ReleaseDefaultPoolObjects() override;
  HRESULT RecreateDefaultPoolObjects(IDirect3DDevice8* device) override;

  // --- Loading (SceneApp_load.cpp) --------------------------------------------------------
  // Builds everything the frames need, in a fixed order; a step whose data is missing leaves
  // its part of the scene empty and the rest loads. 0, or E_FAIL when the water buffer could not
  // be made (everything else is loaded all the same).
  HRESULT LoadScene(IDirect3DDevice8* device) override;
  // The trees from `buffer` (size bytes; malloc'ed, taken over and freed here) or, with no
  // buffer, from the file at path. At most kMaxBillboards are kept. The device is not used.
  void LoadBillboards(IDirect3DDevice8* device, const char* path, uint8_t* buffer, uint32_t size);

  // --- Frames (SceneApp_frame.cpp) --------------------------------------------------------
  // Moves everything by elapsedMs: boat, bell, water, cross-fade, placed models, shader clock
  // and the camera's shot, then sets the view, the frustum, the frame's constants and the
  // positions of the sounds. 0, or the device's error while it is lost or waiting for a reset.
  HRESULT FrameMove(IDirect3DDevice8* device, float elapsedMs) override;
  // The shots: every followable camera track, then every camera subject with a followable
  // track, at most kMaxPlaylistEntries, shuffled with rand(); a rebuilt list does not start with
  // the shot that just ended. playlistPosition = 0.
  void BuildPlaylist();
  // Starts the shot at playlistPosition: the camera's follower on its track, or the watched
  // model back at the start of its ride; `firstShot` keeps the saved follower point.
  void StartShot(bool firstShot);

  // --- Drawing (SceneApp_draw.cpp) --------------------------------------------------------
  // Clear, scene, cross-fade, overlay, present.
  HRESULT Render(IDirect3DDevice8* device) override;
  // The scene inside a BeginScene / EndScene pair: sky, sun glow, reflection, water, trees,
  // terrain, models, boat, bell, grass, sun glow with lens flare.
  void RenderScene(IDirect3DDevice8* device);
  // The scene mirrored in the water plane into g_reflectionTexture; nothing without it and its
  // depth surface.
  void RenderReflection(IDirect3DDevice8* device);
  // The picture of the shot that ends, into the cross-fade's target; outside a scene.
  void CaptureFrame(IDirect3DDevice8* device);

  // --- Terrain and grass (Land*.cpp, SceneApp_grass.cpp; the grass globals in Grass.h) ---
  // Builds the grass cells over `land` from g_grassPoints (none without counts), their
  // buffers and the grass shader; releases what an earlier call built first.
  void BuildGrass(IDirect3DDevice8* device);
  // Draws the cells that pass the frustum test against g_frustumPlanes, in the main pass;
  // draws nothing and changes no state while there is no grass shader.
  void RenderGrass(IDirect3DDevice8* device);
  // The cells' buffers and the grass shader, released when the saver ends.
  void ReleaseGrassObjects(IDirect3DDevice8* device);

  // --- Sound (SceneApp_sound.cpp) --------------------------------------------------------
  // Once per run after the scene has loaded: the music, the flat ambience, the bell and the
  // four ambient sources, as the Music and SFX settings say, at MusicVolume. The frame step
  // gives the bell and the ambient sources their view-space positions every frame; they start
  // with the first.
  void InitSound() override;
  // When the saver ends: closes the output and unloads the audio library (deleting its file).
  void ShutdownSound() override;

  // --- The scene's own setting, the bump-mapped water (SceneApp_settings.cpp) -----------
  // Kept as "UseBumpWater" under the framework's settings key, with its encoding; edited by
  // check box 1112 of the configuration dialog, which is live only on a bump-capable device.
  LONG ReadExtraSettings() override;
  LONG WriteExtraSettings() override;
  void ResetExtraSettings() override;
  void InitExtraConfigControls(HWND dialog) override;
  INT_PTR ExtraConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

  // --- Members, in declaration order -----------------------------------------------------
  Sun sun;
  SkyBox skyBox;
  CrossFade crossFade;
  WaterCourses waterCourses;  // the editable water bands: built and destroyed, never drawn by the saver
  SceneMap sceneMap;
  CamTracks camTracks;
  float cameraYaw = 0;    // degrees about the vertical axis
  float cameraPitch = 0;  // degrees, upwards
  D3DXVECTOR3 cameraEye{0, 0, 0};
  D3DXVECTOR3 savedFollowerPosition{0, 0, 0};  // the watched point of a stationary-camera shot
  int32_t playlistCount = 0;  // entries in use, 0..kMaxPlaylistEntries
  PlaylistEntry playlist[kMaxPlaylistEntries];
  int32_t playlistPosition = 0;  // the current shot
  float savedTrackDistance = 0;  // the camera's progress on its track between frames
  int32_t savedTrackSegment = 0;
  Land land;  // the terrain
  BufferId effectSample = kNoBuffer;  // the flat looping ambience, in g_sampleList
  BufferId ambientSamples[kAmbientSourceCount] = {kNoBuffer, kNoBuffer, kNoBuffer, kNoBuffer};  // on map instances 54, 63, 72, 77
  BufferId bellSample = kNoBuffer;    // the bell, at the bell model
  // Scene time since loading in units of 100 ms; the cross-fade moves only once it passes 2.
  float fadeStartClock = 0;
  SoundSystem soundSystem;  // opens the output and owns the effects
  BYTE useBumpWater{};  // draw the water on the bump-mapped path when the device can (0 or 1)

 private:
  bool BumpWaterPath() const { return g_bumpCapable && useBumpWater; }

  // Loading steps (SceneApp_load.cpp).
  void CreateReflectionTarget(IDirect3DDevice8* device);
  void ReleaseReflectionTarget();
  void LoadBumpTexture();
  HRESULT CreateWaterGrid(IDirect3DDevice8* device);
  void LoadTracks(IDirect3DDevice8* device);
  void LoadTerrainAndGrass(IDirect3DDevice8* device);
  void LoadTrees(IDirect3DDevice8* device);
  void LoadMap(IDirect3DDevice8* device);
  void LoadSunAndSky(IDirect3DDevice8* device);
  void LoadTreeShaders(IDirect3DDevice8* device);
  void StartRides();
  void StartFirstShot();
  void LoadTreeTextures();
  void LoadBoatAndBell();

  // Frame steps (SceneApp_frame.cpp).
  void RockBoatAndBell(float elapsedMs);
  void ScrollWater(float dt);
  void MoveCamera(IDirect3DDevice8* device, float dt);
  void WatchInstance(IDirect3DDevice8* device, int instance);
  void FlyTrack(IDirect3DDevice8* device, int track, float dt);
  void EndShot(IDirect3DDevice8* device);
  // The view from cameraEye along (cameraYaw, cameraPitch), up along y.
  void BuildCameraView(D3DXMATRIX* view) const;
  void SetView(IDirect3DDevice8* device, D3DXMATRIX* view);
  void SetFrameConstants(IDirect3DDevice8* device);
  void PlaceSounds(const D3DXMATRIX& view);

  // Drawing steps (SceneApp_draw.cpp).
  void DrawWater(IDirect3DDevice8* device);
  void SetTreeStates(IDirect3DDevice8* device);
  void SetTreeConstants(IDirect3DDevice8* device);
  void FillTreeBuffers();
  void DrawTrees(IDirect3DDevice8* device, DWORD shader, bool skipEmpty);
  void DrawTerrainAndModels(IDirect3DDevice8* device);
  void DrawGrass(IDirect3DDevice8* device);
  void DrawFlare(IDirect3DDevice8* device);
};

// The one application object, defined with the executable (app/AppObject.cpp): built during
// static initialisation, before WinMain, and destroyed at exit.
extern SceneApp g_app;
