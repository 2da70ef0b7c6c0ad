// The screensaver's application base class.
//
// One object exists: the global `g_app` of the derived scene class. Being a global it is built
// during static initialisation, before WinMain, and starts zero-filled. The framework reaches
// the scene, the sound and the dialog's extra control only through the 17 virtual operations
// below, in this slot order; the class has no virtual destructor, as the object is never
// deleted through a base pointer.
//
// Run modes (SaverApp::mode): 0 configuration dialog, 1 preview, 2 full-screen saver,
// 3 test window, 4 password change.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include "Log.h"
#include "MonitorRecord.h"
#include "SaverSettings.h"
#include "SettingsRegistry.h"
#include "TextureSlot.h"
#include "VideoSettings.h"

// Window class and title of every saver window; the single-instance test looks for it.
inline constexpr char kSaverWindowClass[] = "Corvessa 3D SS";

constexpr int kDigitTextureCount = 15;

// Timers of the saver window.
constexpr UINT_PTR kPreviewStartTimer = 1;  // 500 ms, ends the preview start-up wait
constexpr UINT_PTR kFpsTimer = 7;           // 1000 ms, publishes the frames of the last second

enum SaverMode : int {
  kModeConfig = 0,
  kModePreview = 1,
  kModeSaver = 2,
  kModeTest = 3,
  kModePassword = 4,
};

typedef BOOL(WINAPI* VerifyPasswordProc)(HWND);

// One glyph of the overlay: its index into digitTextures and its top-left corner as fractions
// of the viewport.
struct GlyphPlacement {
  int glyph;
  float x, y;
};
// Ten clock positions and the longest FPS figure ("-2147483648") fit.
constexpr int kMaxOverlayGlyphs = 24;

// The display gamma of the GmCntrl setting (a byte, percent): up to 100 a ramp of slope
// 2g + 56; above it a ramp that ends at 65355 and falls by 256 - 1.5 (g - 100) per step.
void BuildGammaRamp(int gmCntrl, D3DGAMMARAMP* ramp);

class SaverApp {
 public:
  SaverApp();
  ~SaverApp();

  SaverApp(const SaverApp&) = delete;
  SaverApp& operator=(const SaverApp&) = delete;

  // --- The virtual operations, in slot order ---------------------------------------------
  // Sets the overlay layout, sfxOptionShown, debugWindowed, loggingEnabled and the defaults of
  // the derived class's own settings. Called once by Startup, right after the UI strings load.
  virtual void InitOptions();
  // Reads / writes / resets the derived class's own registry values, under the settings key.
  // Read and write return the registry's result (ERROR_SUCCESS, or the first failure).
  virtual LONG ReadExtraSettings();
  virtual LONG WriteExtraSettings();
  virtual void ResetExtraSettings();
  // The configuration dialog's extra control: set up from the derived class's settings when
  // the dialog opens and on Restore Defaults; the procedure sees every message the dialog's own
  // procedure does not end (WM_INITDIALOG included) and its result is the dialog's.
  virtual void InitExtraConfigControls(HWND dialog);
  virtual INT_PTR ExtraConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  // Every window message that WindowProc does not end itself; base: DefWindowProcA.
  virtual LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void InitSound();
  virtual void ShutdownSound();
  // Once per start, before the monitors are enumerated (every mode).
  virtual void CheckDeviceCaps();
  virtual HRESULT RestoreDeviceStates(IDirect3DDevice8* device);
  virtual HRESULT DrawLoadingScreen(IDirect3DDevice8* device);
  virtual HRESULT LoadScene(IDirect3DDevice8* device);
  virtual HRESULT FinishLoading(IDirect3DDevice8* device);
  // `elapsedMs`: milliseconds since the previous frame.
  virtual HRESULT FrameMove(IDirect3DDevice8* device, float elapsedMs);
  virtual HRESULT Render(IDirect3DDevice8* device);
  virtual HRESULT ReleaseDeviceObjects();
  // Around a device reset: release every object of the default pool (render targets and their
  // depth surfaces) that the derived class owns itself, and make them again after a successful
  // reset. The texture manager's own default-pool entries are handled by the framework.
  virtual HRESULT ReleaseDefaultPoolObjects();
  virtual HRESULT RecreateDefaultPoolObjects(IDirect3DDevice8* device);

  // --- Start-up and run modes (SaverApp.cpp) ---------------------------------------------
  // Start-up in every mode: sets mode, instance and canRun, creates the saver windows.
  void Startup(HINSTANCE instance);
  // Returns the run mode of a Windows command line (program name first) and sets
  // parentWindow from the handle digits after /a, /c or /p.
  int ParseCommandLine(const char* commandLine);
  // The work of the mode; returns 0.
  int Run();
  // Mode 4: hands the change to the system's password service when it exists.
  void ChangePassword();

  // --- Settings (SaverApp_settings.cpp) --------------------------------------------------
  // Overwrites the fields that have a usable registry value; a key that cannot be opened
  // leaves the record unchanged.
  void ReadSettings(SaverSettings* target);
  // Writes all 13 values and flushes the key. ERROR_SUCCESS, or the first failure (the
  // values after a failed one are still written).
  LONG WriteSettings(const SaverSettings* source);

  // --- Windows and user activity (SaverApp_windows.cpp) ----------------------------------
  void EnumerateMonitors();
  // 0, or E_FAIL when a window cannot be created or none exists.
  HRESULT CreateSaverWindows();
  static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // 1 when the saver was shut down, else 0 (other modes, or a refused password).
  int InterruptSaver();
  // Ends the saver in order: sound, gamma, textures, device, timer. Safe to call again.
  void ShutdownSaver();
  HRESULT ReleaseAllTextures();
  HRESULT ReleaseDevice();

  // --- Device (SaverApp_device.cpp), frame loop (SaverApp_loop.cpp), overlay ------------
  // 0 device ready, 1 no desktop display mode, 2 no device even in the safe set-up. The test
  // window (mode 3) gets a windowed device at its client size; the saver is full screen.
  int CreateDevice(HWND window);
  int RunSaver();
  // 0 after a frame, E_FAIL without a device, or the failure of the cooperative-level test.
  HRESULT FrameStep();
  // Milliseconds since the previous call (or since the loop started), from the difference of
  // the 32-bit millisecond counter, so precision does not degrade with uptime and a counter
  // wrap gives the true small step.
  float TakeElapsedMilliseconds();
  HRESULT LoadDigitTextures(IDirect3DDevice8* device);
  // Inside a scene with quadBuffer created; draws the clock and the FPS figure as set.
  HRESULT DrawOverlay(IDirect3DDevice8* device);
  // The glyphs DrawOverlay draws for the "HH:MM:SS" text timeText and the current fps, in
  // drawing order; returns how many went into out (at most capacity).
  int LayoutOverlayGlyphs(const char* timeText, GlyphPlacement* out, int capacity) const;
  // After the device reports that it can be reset: releases the default pool, resets, and on
  // success makes everything again. The reset's result.
  HRESULT ResetLostDevice();

  // --- Configuration dialog and About box (config/) --------------------------------------
  // Mode 0: the modal configuration dialog 2003 over mainWindow. It edits `settings` and the
  // video selection in place; OK writes them to the registry, Cancel drops them.
  void ShowConfigDialog();
  static INT_PTR CALLBACK StaticConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  // The dialog's texts and every control's state from `settings`.
  void InitConfigControls(HWND dialog);
  // The modal About box 235 over mainWindow (the configuration dialog).
  void ShowAboutDialog();
  static INT_PTR CALLBACK StaticAboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

  // --- Members, in declaration order -----------------------------------------------------
  BYTE quitRequested{};      // ends the frame loop
  BYTE debugWindowed{};      // forces mode 2 and a windowed 800 x 600 device; never set
  BYTE canRun{};             // enumeration succeeded and no other instance exists
  HWND parentWindow{};       // handle given after /a, /c or /p; null when none
  int mode{};                // SaverMode
  HINSTANCE instance{};      // module instance passed to WinMain
  HWND mainWindow{};         // the first saver window; the dialog while it is open
  MonitorRecord monitors[kMaxMonitors]{};
  int monitorCount{};        // records in use, at most kMaxMonitors
  HMODULE passwordModule{};  // "PASSWORD.CPL" when loaded
  int previewWaiting{};      // 1 while the preview start-up wait runs
  int isWin9x{};             // the system reports the Windows 9x platform
  VerifyPasswordProc verifyPassword{};  // "VerifyScreenSavePwd", or null
  SaverSettings settings{};
  int sfxOptionShown{};      // 0 hides the dialog's effects check box and forces SFX off there
  VideoSettings videoSettings;
  IDirect3DDevice8* device{};
  BYTE overlayColour[3]{};   // r, g, b of the clock and FPS glyphs
  TextureSlot digitTextures[kDigitTextureCount];
  BufferId quadBuffer{};     // 4-vertex screen quad of the loading screen and the overlay
  // Overlay layout, fractions of the viewport; glyphSpacing is a multiple of glyphWidth.
  float glyphHeight{}, glyphWidth{}, glyphSpacing{}, clockX{}, clockY{}, fpsX{}, fpsY{};
  int frameParity{};         // flipped after every presented frame
  int fps{};                 // frames counted in the last second
  int frameCount{};          // frames since the last FPS timer tick
  DWORD lastFrameTime{};     // timeGetTime at the previous frame step, milliseconds
  HBITMAP previewBitmap{};   // bitmap resource 432 shown by the preview window
  int mouseMoveCountdown{};  // mouse moves still tolerated before ExitOnMouseMove interrupts
  D3DPRESENT_PARAMETERS presentParams{};
  BYTE loggingEnabled{};     // copied into log.enabled by Startup; off in every configuration
  Log log;

 private:
  BYTE shutdownDone{};  // the orderly end has run; later calls only end the loop again

  bool AnotherInstanceRuns() const;
  void WaitForPreviewStart();
  void PaintPreview(HWND window);
  // Deletes previewBitmap, if loaded. The layer's GDI objects may be gone by the time the
  // global object is destroyed, so the preview window's destruction does it.
  void ReleasePreviewBitmap();
  void LoadPasswordCheck();
  HRESULT CreateSaverWindow(HWND* created, DWORD exStyle, DWORD style, RECT rect, HWND parent);
  void DrawGlyph(IDirect3DDevice8* device, int glyph, float x, float y);
};

// The application object, set by the constructor; the static window and dialog procedures
// reach it through this pointer.
extern SaverApp* g_saverApp;
