// The C entry of every program built on the layer's Windows shape: what the Windows start-up
// code does before it calls WinMain.
#include <windows.h>

int main(int argc, char** argv) {
  platform::SetCommandLine(argc, argv);
  return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
