// The program's entry in its Windows shape: start-up, then the work of the run mode, on the one
// application object. The framework does not know the object's class: the derived object's
// constructor set g_saverApp during static initialisation.
#include <windows.h>

#include "SaverApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  g_saverApp->Startup(instance);
  g_saverApp->Run();
  return 0;
}
