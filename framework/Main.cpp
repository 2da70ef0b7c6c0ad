/*
 * Enters WinMain from a plain main, after passing on the arguments.
 */
#include "WinMain.h"

int main(int argc, char** argv) {
  platform::SetCommandLine(argc, argv);
  return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
