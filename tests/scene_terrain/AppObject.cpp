// The application object, as the saver's executable defines it: the grass tests build and draw
// the grass through it and its terrain.
#include "SceneApp.h"

SceneApp g_app;
