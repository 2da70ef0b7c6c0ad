// SaverApp: device seam, the frame loop and the frame step.
#include "MathUtils.h"
#include "ProcAddress.h"
#include "SaverApp.h"
#include "TextureManager.h"

namespace {
constexpr DWORD kSleepPerPassMs = 2;
constexpr DWORD kWindows9xPlatform = 1;  // VER_PLATFORM_WIN32_WINDOWS
}  // namespace

HRESULT SaverApp::ReleaseDefaultPoolObjects() {
  return 0;
}

HRESULT SaverApp::RecreateDefaultPoolObjects(IDirect3DDevice8*) {
  return 0;
}

// On Windows 9x the saver itself asks for the screensaver password when the desktop says so.
void SaverApp::LoadPasswordCheck() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_READ, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  DWORD usePassword = 0;
  DWORD size = sizeof(usePassword);
  DWORD type = 0;
  if (RegQueryValueExA(key, "ScreenSaveUsePassword", nullptr, &type, reinterpret_cast<BYTE*>(&usePassword),
                       &size) == ERROR_SUCCESS &&
      usePassword != 0) {
    passwordModule = LoadLibraryA("PASSWORD.CPL");
    if (passwordModule != nullptr) {
      verifyPassword = ProcAs<VerifyPasswordProc>(GetProcAddress(passwordModule, "VerifyScreenSavePwd"));
    }
  }
  RegCloseKey(key);
}

int SaverApp::RunSaver() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof(version);
  GetVersionExA(&version);
  isWin9x = version.dwPlatformId == kWindows9xPlatform ? 1 : 0;
  if (mode == kModeSaver && isWin9x) {
    LoadPasswordCheck();
  }

  if (mode != kModePreview) {
    const int created = CreateDevice(mainWindow);
    if (created == 1) {
      MessageBoxA(mainWindow, "Cant get Desktop DisplayMode.", "Error!", MB_ICONERROR);
      return 0;
    }
    if (created == 2) {
      MessageBoxA(mainWindow, "Could not find any compatible Direct3D\ndevices.", "Error!", MB_ICONERROR);
      return 0;
    }
    // Each loading step that fails leaves its part of the scene empty; the saver runs on.
    LoadDigitTextures(device);
    LoadScene(device);
    FinishLoading(device);
    InitSound();
    log.Write("All Data Was Loaded.");
  }

  SetTimer(mainWindow, kFpsTimer, 1000, nullptr);

  MSG message{};
  quitRequested = 0;
  lastFrameTime = timeGetTime();
  while (message.message != WM_QUIT && !quitRequested) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else if (mode != kModePreview) {
      FrameStep();
    }
    Sleep(kSleepPerPassMs);
  }
  return 0;
}

float SaverApp::TakeElapsedMilliseconds() {
  const DWORD now = timeGetTime();
  const DWORD elapsed = now - lastFrameTime;  // modulo 2^32, so a counter wrap stays a small step
  lastFrameTime = now;
  return static_cast<float>(elapsed);
}

HRESULT SaverApp::FrameStep() {
  if (device == nullptr) {
    return E_FAIL;
  }
  const float elapsed = TakeElapsedMilliseconds();

  HRESULT hr = device->TestCooperativeLevel();
  if (hr == D3DERR_DEVICELOST) {
    return hr;  // the clock has moved on, so the time of the loss is not replayed later
  }
  if (hr == D3DERR_DEVICENOTRESET) {
    ResetLostDevice();
    lastFrameTime = timeGetTime();
    return hr;
  }
  if (FAILED(hr)) {
    return hr;
  }

  FrameMove(device, elapsed);
  Render(device);
  frameParity = 1 - frameParity;
  frameCount += 1;
  return 0;
}

// A reset succeeds only while no default-pool object exists, so they all go first and come
// back after it; a failed reset leaves them released and the next idle pass tries again.
HRESULT SaverApp::ResetLostDevice() {
  log.Write("Device was lost.");
  log.Write("Try to restore.");
  g_textureManager.ReleaseRenderTargets();
  ReleaseDefaultPoolObjects();
  const HRESULT hr = device->Reset(&presentParams);
  if (FAILED(hr)) {
    log.Write("Reset failed.");
    return hr;
  }
  g_textureManager.RecreateRenderTargets();
  RecreateDefaultPoolObjects(device);
  RestoreDeviceStates(device);
  frameParity = 1;
  log.Write("Restore state to complete.");
  log.Write("");
  return hr;
}

// A fixed view from (0, 0, -1) towards the origin, up along y.
HRESULT SaverApp::FrameMove(IDirect3DDevice8* target, float) {
  D3DXMATRIX view;
  BuildViewMatrix(&view, D3DXVECTOR3(0.0f, 0.0f, -1.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  target->SetTransform(D3DTS_VIEW, &view);
  return 0;
}

HRESULT SaverApp::Render(IDirect3DDevice8* target) {
  target->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
  target->BeginScene();
  DrawOverlay(target);
  target->EndScene();
  target->Present(nullptr, nullptr, nullptr, nullptr);
  return 0;
}
