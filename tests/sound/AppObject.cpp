// The application object, as the saver's executable defines it: the scene's sounds are set up
// and shut down through it.
#include "SceneApp.h"

SceneApp g_app;
