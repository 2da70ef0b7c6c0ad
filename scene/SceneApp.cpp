#include "SceneApp.h"

SceneApp g_app;

SceneApp::SceneApp() = default;

SceneApp::~SceneApp() = default;
