#include "WinMain.h"

#include "SceneApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  g_app.Startup(instance);
  g_app.Run();
  return 0;
}
