// The landscape screensaver's application class: the one application object, `g_app`.
//
// It derives from SaverApp and reaches the framework through its virtual operations; the scene
// objects and the overrides join it as the scene is built.
#pragma once

#include "Land.h"
#include "SaverApp.h"
#include "SoundSystem.h"

class SceneApp : public SaverApp {
 public:
  SceneApp();
  ~SceneApp();

  // --- The scene's own setting, the bump-mapped water (SceneApp_settings.cpp) -----------
  // Kept as "UseBumpWater" under the framework's settings key, with its encoding; edited by
  // check box 1112 of the configuration dialog, which is live only on a bump-capable device.
  void InitOptions() override;
  LONG ReadExtraSettings() override;
  LONG WriteExtraSettings() override;
  void ResetExtraSettings() override;
  void InitExtraConfigControls(HWND dialog) override;
  INT_PTR ExtraConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
  BYTE useBumpWater{};  // draw the water on the bump-mapped path when the device can (0 or 1)

  // --- Terrain and grass (Land*.cpp, SceneApp_grass.cpp; the grass globals in Grass.h) ---
  // Builds the grass cells over `land` from g_grassPoints (none without counts), their
  // buffers and the grass shader; releases what an earlier call built first.
  void BuildGrass(IDirect3DDevice8* device);
  // Draws the cells that pass the frustum test against g_frustumPlanes, in the main pass;
  // draws nothing and changes no state while there is no grass shader.
  void RenderGrass(IDirect3DDevice8* device);

  Land land;  // the terrain

  // --- Sound (SceneApp_sound.cpp) --------------------------------------------------------
  // Once per run after the scene has loaded: the music, the flat ambience, the bell and the
  // four ambient sources, as the Music and SFX settings say, at MusicVolume. The frame step
  // gives the bell and the ambient sources their view-space positions every frame; they start
  // with the first.
  void InitSound() override;
  // When the saver ends: closes the output and unloads the audio library (deleting its file).
  void ShutdownSound() override;
  BufferId effectSample = kNoBuffer;  // the flat looping ambience, in g_sampleList
  BufferId ambientSamples[4] = {kNoBuffer, kNoBuffer, kNoBuffer, kNoBuffer};  // on map instances 54, 63, 72, 77
  BufferId bellSample = kNoBuffer;    // the bell, at the bell model
  SoundSystem soundSystem;            // opens the output and owns the effects
};

// The device offers the bump-environment-map texture operation (0 until the capability test).
extern BYTE g_bumpCapable;

// The one application object, defined with the executable (app/AppObject.cpp): built during
// static initialisation, before WinMain, and destroyed at exit.
extern SceneApp g_app;
