// The landscape screensaver's application class: the one application object, `g_app`.
//
// It derives from SaverApp and reaches the framework through its virtual operations; the scene
// objects and the overrides join it as the scene is built.
#pragma once

#include "SaverApp.h"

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
};

// The device offers the bump-environment-map texture operation (0 until the capability test).
extern BYTE g_bumpCapable;

// The one application object, defined with the executable (app/AppObject.cpp): built during
// static initialisation, before WinMain, and destroyed at exit.
extern SceneApp g_app;
