// The Direct3D object and the current video selection of the saver.
//
// This holds the selection that the device is created from. The adapter and mode enumeration
// fill it; until the enumeration is built, CreateAndEnumerate succeeds without a Direct3D object
// and SelectMode takes the requested mode as it stands.
#pragma once

#include <d3d8.h>

class Log;

class VideoSettings {
 public:
  VideoSettings();

  VideoSettings(const VideoSettings&) = delete;
  VideoSettings& operator=(const VideoSettings&) = delete;

  // 0 on success; on failure the failure's code, after its message box has been shown.
  HRESULT CreateAndEnumerate();
  // Selects the mode closest to width x height at `bits` (16 or 32) and the multisample type.
  void SelectMode(int width, int height, int bits, int multiSample);

  int changed = 0;
  int width = 0;                               // pixels
  int height = 0;                              // pixels
  D3DFORMAT format = D3DFMT_UNKNOWN;           // back-buffer format of the selected mode
  D3DFORMAT depthFormat = D3DFMT_UNKNOWN;      // selected depth-stencil format
  int multiSampleType = 0;                     // a D3DMULTISAMPLE_TYPE value
  int windowed = 0;                            // 1 windowed, 0 full screen
  int adapterCount = 0;
  int currentAdapter = 0;
  IDirect3D8* direct3D = nullptr;              // owned; released by SaverApp::ReleaseDevice
  Log* log = nullptr;                          // the application's log
};

// The bit depth of a display format: 32 for the 8-bit-per-channel formats, 16 for all others.
int BitsOfFormat(D3DFORMAT format);
