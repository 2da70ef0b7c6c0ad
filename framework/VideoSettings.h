// The Direct3D object, what the display adapters can do in full screen, and the video selection.
//
// CreateAndEnumerate makes the Direct3D object and lists, per adapter with at least one usable
// mode, the HAL device's display modes of at least 640 x 400 (sorted by width, then height),
// its depth-stencil formats and multisample types. The current selection (adapter, mode, depth
// format, multisample type) lives in the adapter's VideoDevice; UpdateCurrent copies it into the
// flat fields below, from which the device is created.
//
// Capacities: kMaxAdapters records, kMaxModes modes per device; while one adapter is enumerated
// at most kMaxDistinctModes distinct modes and kMaxFormats distinct formats are held. What lies
// beyond a table is not listed. Every index taken from outside (the registry's Width, Height,
// BitCount and FSAA, a dialog's choice) is checked before it is used.
#pragma once

#include <windows.h>
#include <d3d8.h>

class Log;

// Start-up failures that ReportError knows by code.
constexpr HRESULT kErrorNoDirect3D = static_cast<HRESULT>(0x82000001);
constexpr HRESULT kErrorNoCompatibleDevices = static_cast<HRESULT>(0x82000003);

struct VideoMode {
  int width;
  int height;
  D3DFORMAT format;
};

constexpr int kMaxAdapters = 10;
constexpr int kMaxModes = 150;
constexpr int kMaxDistinctModes = 100;
constexpr int kMaxFormats = 20;
constexpr int kMultiSampleEntries = 16;

// The HAL device of one adapter and its selection.
struct VideoDevice {
  D3DCAPS8 caps;
  const char* deviceTypeName;  // "HAL"
  int modeCount;
  VideoMode modes[kMaxModes];
  int currentMode;  // index into modes
  int windowed;
  int multiSampleType;  // a D3DMULTISAMPLE_TYPE value
  int multiSampleSupported[kMultiSampleEntries];  // by table index, see MultiSampleTypeOfIndex
  D3DFORMAT depthFormat;
  int d16Supported, d24x8Supported, d32Supported;
};

struct VideoAdapter {
  D3DADAPTER_IDENTIFIER8 identifier;
  VideoDevice device;
};

// The multisample table: index 0 is type 0 (none), index k = 1..15 is type k + 1.
int MultiSampleTypeOfIndex(int index);

// qsort comparator of two VideoMode records: by width, then height, both unsigned.
int CompareDisplayModes(const void* a, const void* b);

// The bit depth of a display format: 32 for the 8-bit-per-channel formats, 16 for all others.
int BitsOfFormat(D3DFORMAT format);

class VideoSettings {
 public:
  // How FillVideoDialog reaches a control of the dialog; SendDlgItemMessageA's shape.
  typedef LRESULT (*SendItemMessageProc)(HWND dialog, int item, UINT message, WPARAM wParam, LPARAM lParam);

  VideoSettings();
  // Releases the Direct3D object when nothing did before (the modes that never shut a saver down).
  ~VideoSettings();

  VideoSettings(const VideoSettings&) = delete;
  VideoSettings& operator=(const VideoSettings&) = delete;

  // 0 on success; on failure the failure's code, after its message box has been shown.
  HRESULT CreateAndEnumerate();
  // Lists the adapters of direct3D; 0, or kErrorNoCompatibleDevices when no adapter has a mode.
  HRESULT BuildDeviceList();
  // Fills and selects the antialiasing combo box 1047 and the display-mode combo box 1011.
  void FillVideoDialog(HWND dialog);
  // Shows the message of code in an "Error!" box (and the log); returns code.
  HRESULT ReportError(HRESULT code, int flag = 0);
  // Copies the current adapter's selection into the flat fields; `changed` tells whether any moved.
  void UpdateCurrent();
  // Selects the multisample type and the first mode of width x height at bits (16 or 32) of the
  // current adapter; values that match nothing keep the previous selection.
  void SelectMode(int width, int height, int bits, int multiSample);

  // The selection file: "game.txt" written, "game.ini" read, in the current directory.
  void WriteGameFile();
  void SetDefaultSelection();
  void ReadGameFile();

  // The current adapter's device, or null before a successful enumeration.
  VideoDevice* CurrentDevice();

  int changed = 0;
  int width = 0;                               // pixels
  int height = 0;                              // pixels
  D3DFORMAT format = D3DFMT_UNKNOWN;           // back-buffer format of the selected mode
  D3DFORMAT depthFormat = D3DFMT_UNKNOWN;      // selected depth-stencil format
  int multiSampleType = 0;                     // a D3DMULTISAMPLE_TYPE value
  int windowed = 0;                            // 1 windowed, 0 full screen
  VideoAdapter adapters[kMaxAdapters]{};
  int adapterCount = 0;
  int currentAdapter = 0;
  IDirect3D8* direct3D = nullptr;              // owned; released by SaverApp::ReleaseDevice
  Log* log = nullptr;                          // the application's log
  // The dialog's control access (SendDlgItemMessageA); null fills nothing.
  SendItemMessageProc sendItemMessage;
  // The Direct3D object's maker and the message box, replaceable for tests.
  IDirect3D8* (WINAPI* createDirect3D)(UINT sdkVersion);
  int (*messageBox)(HWND, LPCSTR, LPCSTR, UINT);

 private:
  // The selection steps shared by SelectMode and ReadGameFile.
  static void SelectMultiSample(VideoDevice* device, int multiSample);
  static void SelectDisplayMode(VideoDevice* device, int width, int height, int bits);
  bool EnumerateAdapter(UINT ordinal, VideoAdapter* record);
};
