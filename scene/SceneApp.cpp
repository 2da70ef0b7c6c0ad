#include "SceneApp.h"

SceneApp::SceneApp() = default;

SceneApp::~SceneApp() = default;
