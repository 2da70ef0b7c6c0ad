// The saver's one application object. Its constructor sets g_saverApp, through which WinMain
// and the window and dialog procedures of the framework reach it.
#include "SceneApp.h"

SceneApp g_app;
