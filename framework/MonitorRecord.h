// One display device as the saver found it at start-up (SaverApp::EnumerateMonitors).
#pragma once

#include <windows.h>

constexpr int kMonitorNameSize = 128;  // characters, the terminating zero included
constexpr int kMaxMonitors = 9;        // records of SaverApp::monitors

struct MonitorRecord {
  char adapterName[kMonitorNameSize];  // description of the display adapter, always terminated
  char monitorName[kMonitorNameSize];  // description of its first monitor; empty when none
  HMONITOR monitor;                    // null for a device not attached to the desktop
  RECT rect;                           // desktop coordinates; all zero when not attached
  int adapterIndex;                    // -1; nothing reads it
  HWND window;                         // the full-screen window created on this monitor
};
