// The program's entry in its Windows shape: main hands the command line to the layer and calls
// WinMain, which runs the application object.
#pragma once

#include <windows.h>

// Start-up, then the work of the run mode. Only `instance` is used; returns 0 in every case.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
