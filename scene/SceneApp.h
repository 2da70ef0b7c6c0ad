// The landscape screensaver's application class: the one application object, `g_app`.
//
// It derives from SaverApp and reaches the framework through its virtual operations; the scene
// objects and the overrides join it as the scene is built.
#pragma once

#include "Land.h"
#include "SaverApp.h"

class SceneApp : public SaverApp {
 public:
  SceneApp();
  ~SceneApp();

  // --- Terrain and grass (Land*.cpp, SceneApp_grass.cpp; the grass globals in Grass.h) ---
  // Builds the grass cells over `land` from g_grassPoints (none without counts), their
  // buffers and the grass shader; releases what an earlier call built first.
  void BuildGrass(IDirect3DDevice8* device);
  // Draws the cells that pass the frustum test against g_frustumPlanes, in the main pass;
  // draws nothing and changes no state while there is no grass shader.
  void RenderGrass(IDirect3DDevice8* device);

  Land land;  // the terrain
};

// The one application object, defined with the executable (app/AppObject.cpp): built during
// static initialisation, before WinMain, and destroyed at exit.
extern SceneApp g_app;
