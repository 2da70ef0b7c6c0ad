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
};

// The one application object, defined with the executable (app/AppObject.cpp): built during
// static initialisation, before WinMain, and destroyed at exit.
extern SceneApp g_app;
