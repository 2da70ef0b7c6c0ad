// SaverApp: the display devices, the saver windows, the window procedure and the orderly end.
#include <cstring>

#include "ProcAddress.h"
#include "SaverApp.h"
#include "TextureManager.h"

namespace {

constexpr int kPreviewBitmapId = 432;
constexpr int kIconId = 224;
constexpr DWORD kMirroringDevice = 0x00000008;  // DISPLAY_DEVICE_MIRRORING_DRIVER

// Multi-monitor functions, looked up by name with a fallback to one primary display.
typedef BOOL(WINAPI* EnumDisplayDevicesProc)(LPCSTR device, DWORD index, DISPLAY_DEVICEA* info, DWORD flags);
typedef HMONITOR(WINAPI* MonitorFromRectProc)(const RECT* rect, DWORD flags);

// The one monitor that stands for all when the system lacks the multi-monitor functions.
HMONITOR const kPrimaryMonitor = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x0001));

// Plays both roles of the real function for one display. Index 0 with a null device gives the only
// adapter; a query for an adapter's monitor has a non-null device and fails, so monitorName stays
// empty in that record.
BOOL WINAPI SingleDisplayDevices(LPCSTR device, DWORD index, DISPLAY_DEVICEA* info, DWORD) {
  if (device != nullptr || index != 0 || info == nullptr) {
    return FALSE;
  }
  std::strcpy(info->DeviceName, "DISPLAY");
  std::strcpy(info->DeviceString, "DISPLAY");
  info->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;
  return TRUE;
}

// Like the real call with MONITOR_DEFAULTTONULL, it gives null when the rectangle misses the
// screen. Edges are half-open: on a 1024 by 768 screen a rectangle with left at 1024 is already
// outside.
HMONITOR WINAPI SingleMonitorFromRect(const RECT* rect, DWORD) {
  const LONG screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const LONG screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const bool onPrimary = rect->right > 0 && rect->bottom > 0 && rect->left < screenWidth && rect->top < screenHeight;
  return onPrimary ? kPrimaryMonitor : nullptr;
}

struct MonitorFunctions {
  EnumDisplayDevicesProc enumDisplayDevices;
  MonitorFromRectProc monitorFromRect;
};

// `user32` is the module the functions were found in, null for the single-display stand-ins.
MonitorFunctions LookUpMonitorFunctions(HMODULE user32) {
  MonitorFunctions single = {SingleDisplayDevices, SingleMonitorFromRect};
  if (user32 == nullptr) {
    return single;
  }
  static const char* const kRequired[] = {"GetSystemMetrics", "MonitorFromWindow", "MonitorFromRect",
                                          "MonitorFromPoint", "EnumDisplayMonitors", "GetMonitorInfoA",
                                          "EnumDisplayDevicesA"};
  for (const char* name : kRequired) {
    if (GetProcAddress(user32, name) == nullptr) {
      return single;
    }
  }
  return {ProcAs<EnumDisplayDevicesProc>(GetProcAddress(user32, "EnumDisplayDevicesA")),
          ProcAs<MonitorFromRectProc>(GetProcAddress(user32, "MonitorFromRect"))};
}

// Copies a description that the system filled into a record's fixed field, always terminated.
void CopyName(char (&target)[kMonitorNameSize], const char* source, size_t sourceCapacity) {
  size_t length = 0;
  // The source field may be full and lack a terminator, so its own capacity bounds the scan as
  // well as the target's, which keeps one byte for the terminator.
  while (length < sourceCapacity && length < kMonitorNameSize - 1 && source[length] != '\0') {
    ++length;
  }
  std::memcpy(target, source, length);
  target[length] = '\0';
}

bool IsSaverActivityMode(int mode) {
  return mode == kModeSaver || mode == kModeTest;
}

}  // namespace

// Rebuilds the table from nothing. Each record is reset, including its window handle, so this
// belongs before CreateSaverWindows. Devices that are not part of the desktop are still counted,
// but their monitor stays null.
void SaverApp::EnumerateMonitors() {
  HMODULE user32 = LoadLibraryA("USER32");
  const MonitorFunctions functions = LookUpMonitorFunctions(user32);
  monitorCount = 0;
  DISPLAY_DEVICEA adapter{};
  adapter.cb = sizeof(adapter);
  // The structure is cleared and its cb set again before each query, because the system checks cb
  // and old text must not leak into the next device. A skipped mirroring device advances index but
  // not monitorCount, so the two can differ.
  for (DWORD index = 0; monitorCount < kMaxMonitors && functions.enumDisplayDevices(nullptr, index, &adapter, 0);
       ++index, adapter = DISPLAY_DEVICEA{}, adapter.cb = sizeof(adapter)) {
    if (adapter.StateFlags & kMirroringDevice) {
      continue;
    }
    MonitorRecord& record = monitors[monitorCount];
    record = MonitorRecord{};
    CopyName(record.adapterName, adapter.DeviceString, sizeof(adapter.DeviceString));
    DISPLAY_DEVICEA display{};
    display.cb = sizeof(display);
    // One byte longer than the system's field, so the name is terminated even when it fills that
    // field completely.
    char adapterDeviceName[sizeof(adapter.DeviceName) + 1] = {};
    std::memcpy(adapterDeviceName, adapter.DeviceName, sizeof(adapter.DeviceName));
    if (functions.enumDisplayDevices(adapterDeviceName, 0, &display, 0)) {
      CopyName(record.monitorName, display.DeviceString, sizeof(display.DeviceString));
    }
    record.adapterIndex = -1;

    if (adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) {
      DEVMODEA current{};
      current.dmSize = sizeof(current);
      if (EnumDisplaySettingsA(adapterDeviceName, ENUM_CURRENT_SETTINGS, &current)) {
        const bool primary = (adapter.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
        // The primary display is the origin of the desktop's coordinates; the others are placed
        // relative to it. A 1280 pixel wide display at x = 1024 gets left 1024 and right 2304,
        // right and bottom being exclusive.
        record.rect.left = primary ? 0 : current.dmPosition.x;
        record.rect.top = primary ? 0 : current.dmPosition.y;
        record.rect.right = record.rect.left + static_cast<LONG>(current.dmPelsWidth);
        record.rect.bottom = record.rect.top + static_cast<LONG>(current.dmPelsHeight);
        record.monitor = functions.monitorFromRect(&record.rect, MONITOR_DEFAULTTONULL);
      }
    }
    ++monitorCount;
  }
  // The looked-up pointers lead into this module, so it is let go only after the last call through
  // them.
  if (user32 != nullptr) {
    FreeLibrary(user32);
  }
}

// Takes outer window bounds, not a client area. CreateWindowExA sends WM_CREATE before it returns,
// so *created is not yet set while WindowProc handles that message.
HRESULT SaverApp::CreateSaverWindow(HWND* created, DWORD exStyle, DWORD style, RECT rect, HWND parent) {
  *created = CreateWindowExA(exStyle, kSaverWindowClass, kSaverWindowClass, style, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, instance, nullptr);
  return *created != nullptr ? S_OK : E_FAIL;
}

HRESULT SaverApp::CreateSaverWindows() {
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = StaticWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconId));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kSaverWindowClass;
  RegisterClassA(&windowClass);

  if (mode == kModePreview) {
    const DWORD style = WS_CHILD | WS_VISIBLE;
    RECT rect{};
    GetClientRect(parentWindow, &rect);
    AdjustWindowRect(&rect, style, FALSE);
    if (FAILED(CreateSaverWindow(&mainWindow, 0, style, rect, parentWindow))) {
      return E_FAIL;
    }
  } else if (mode == kModeSaver) {
    // Cleared first so that the first window made here has no owner and becomes the main one.
    mainWindow = nullptr;
    for (int i = 0; i < monitorCount; ++i) {
      // Null for a device off the desktop or one whose current mode could not be read; there is no
      // rectangle to cover.
      if (monitors[i].monitor == nullptr) {
        continue;
      }
      // The first window owns the later ones, so they close with it.
      if (FAILED(CreateSaverWindow(&monitors[i].window, WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, monitors[i].rect,
                                   mainWindow))) {
        return E_FAIL;
      }
      if (mainWindow == nullptr) {
        mainWindow = monitors[i].window;
      }
    }
  } else if (mode == kModeTest) {
    const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // This is the client area wanted, 600 by 400; AdjustWindowRect grows it by the caption and
    // borders.
    RECT rect = {50, 50, 650, 450};
    AdjustWindowRect(&rect, style, FALSE);
    if (FAILED(CreateSaverWindow(&mainWindow, 0, style, rect, nullptr))) {
      return E_FAIL;
    }
  }

  // In saver mode this is reached with null when no record had a monitor handle.
  if (mainWindow == nullptr) {
    return E_FAIL;
  }
  SetCursor(nullptr);
  return S_OK;
}

// Windows calls a plain function, so messages reach the object through g_saverApp; while that is
// null they get the default handling.
LRESULT CALLBACK SaverApp::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_saverApp == nullptr) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return g_saverApp->WindowProc(window, message, wParam, lParam);
}

// A case that breaks goes on to DefaultWindowProc; one that returns keeps the message from it.
// User input, focus loss and suspend end the run through InterruptSaver, whose result becomes the
// message's result.
LRESULT SaverApp::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (mode == kModePreview) {
        previewBitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(kPreviewBitmapId));
      }
      break;

    case WM_DESTROY:
    case WM_CLOSE:
      // Closing or destroying a window still ends in order, so sound, gamma and the audio
      // library's temporary file are cleaned up.
      ShutdownSaver();
      if (message == WM_DESTROY && mode == kModePreview) {
        // The picture goes with the window that shows it: on every way out, a signal's too.
        ReleasePreviewBitmap();
      }
      // Returning here bypasses the default handling, which would destroy the window on WM_CLOSE.
      return 1;

    case WM_PAINT:
      if (mode == kModePreview) {
        PaintPreview(window);
        return 0;
      }
      break;

    case WM_SETCURSOR:
      // A nonzero result stops the default handling from putting back the class's arrow, so the
      // pointer stays hidden.
      if (mode == kModeSaver) {
        return 1;
      }
      break;

    case WM_ACTIVATEAPP:
      // A zero wParam means the application is losing activation. The test window may lose it and
      // carry on.
      if (wParam == 0 && mode != kModeTest) {
        return InterruptSaver();
      }
      break;

    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (mode != kModeTest) {
        return InterruptSaver();
      }
      break;

    case WM_MOUSEMOVE:
      if (mode != kModePreview && settings.ExitOnMouseMove) {
        // Tolerates a number of moves, since Windows can send this message without the mouse being
        // touched. With the countdown at 3, three moves bring it to 0 and the fourth, at -1,
        // interrupts. Test mode counts moves too.
        --mouseMoveCountdown;
        if (mouseMoveCountdown < 0) {
          return InterruptSaver();
        }
      }
      break;

    case WM_TIMER:
      // The start timer is used once: its first tick ends the waiting and kills it. The other
      // timer repeats, and each tick publishes the frames counted since the one before.
      if (LOWORD(wParam) == kPreviewStartTimer) {
        previewWaiting = 0;
        KillTimer(window, kPreviewStartTimer);
      } else if (LOWORD(wParam) == kFpsTimer) {
        fps = frameCount;
        frameCount = 0;
      }
      break;

    case WM_POWERBROADCAST:
      if (wParam == PBT_APMSUSPEND && verifyPassword == nullptr) {
        return InterruptSaver();
      }
      break;

    case WM_SYSCOMMAND:
      // These commands are kept from the default handling even when InterruptSaver returns 0, so a
      // rejected password also blocks closing and window switching.
      if (mode == kModeSaver &&
          (wParam == SC_CLOSE || wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW || wParam == SC_SCREENSAVE)) {
        return InterruptSaver();
      }
      break;

    case WM_USER:
      SetTimer(window, kPreviewStartTimer, 500, nullptr);
      break;

    default:
      break;
  }
  return DefaultWindowProc(window, message, wParam, lParam);
}

// The still picture of the preview, unscaled at the window's top-left corner.
void SaverApp::PaintPreview(HWND window) {
  PAINTSTRUCT paint{};
  // BeginPaint marks the area as painted. It must run even without a bitmap, or Windows would keep
  // sending WM_PAINT.
  HDC target = BeginPaint(window, &paint);
  if (previewBitmap != nullptr) {
    BITMAP info{};
    GetObjectA(previewBitmap, sizeof(info), &info);
    HDC memory = CreateCompatibleDC(target);
    HGDIOBJ previous = SelectObject(memory, previewBitmap);
    BitBlt(target, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // GDI cannot delete a bitmap that is still selected into a device context, so it is taken out
    // before ReleasePreviewBitmap may need to.
    SelectObject(memory, previous);
    DeleteDC(memory);
  }
  EndPaint(window, &paint);
}

void SaverApp::ReleasePreviewBitmap() {
  if (previewBitmap != nullptr) {
    DeleteObject(previewBitmap);
    previewBitmap = nullptr;
  }
}

// Returns 1 when the saver was shut down, 0 when it goes on: outside saver and test mode, or after
// a rejected password.
int SaverApp::InterruptSaver() {
  if (!IsSaverActivityMode(mode)) {
    return 0;
  }
  // Only Windows 9x leaves the password check to the saver itself; on the NT line the system does
  // it.
  if (isWin9x && mode == kModeSaver && verifyPassword != nullptr) {
    // The password dialog shows over the last presented frame.
    if (frameParity == 0 && device != nullptr) {
      device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    if (!verifyPassword(mainWindow)) {
      // The saver resumes: the pointer shown for the dialog is hidden, the next mouse move counts
      // as an interruption at once, and the frame clock restarts so the time spent in the dialog
      // is not taken for one long frame.
      SetCursor(nullptr);
      mouseMoveCountdown = 0;
      frameParity = 1;
      lastFrameTime = timeGetTime();
      return 0;
    }
  }
  ShutdownSaver();
  return 1;
}

void SaverApp::ShutdownSaver() {
  // Several messages can lead here for one exit. The flag is set before any work, so a nested or
  // later call skips the teardown and just repeats the quit request and the log's closing.
  if (!shutdownDone) {
    shutdownDone = 1;
    ShutdownSound();
    if (device != nullptr) {
      // Puts back a neutral ramp while the device still exists. Entry i is 256 * i, so the last is
      // 65280 and fits a WORD.
      D3DGAMMARAMP linear{};
      for (int i = 0; i < 256; ++i) {
        linear.red[i] = linear.green[i] = linear.blue[i] = static_cast<WORD>(256 * i);
      }
      device->SetGammaRamp(D3DSGR_CALIBRATE, &linear);
    }
    ReleaseAllTextures();
    ReleaseDeviceObjects();
    ReleaseDevice();
    KillTimer(mainWindow, kFpsTimer);
    if (passwordModule != nullptr) {
      FreeLibrary(passwordModule);
      passwordModule = nullptr;
      verifyPassword = nullptr;  // it pointed into the freed module
    }
  }
  quitRequested = 1;
  log.Close();
}

// The textures go before the device that made them.
HRESULT SaverApp::ReleaseAllTextures() {
  g_textureManager.ReleaseAll();
  return 0;
}

HRESULT SaverApp::ReleaseDevice() {
  // The device goes before the Direct3D object that created it. Nulling both pointers lets this
  // run again and makes the other null checks on device hold.
  if (device != nullptr) {
    device->Release();
    device = nullptr;
  }
  if (videoSettings.direct3D != nullptr) {
    videoSettings.direct3D->Release();
    videoSettings.direct3D = nullptr;
  }
  return 0;
}
