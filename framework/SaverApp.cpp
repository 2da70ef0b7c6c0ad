// SaverApp: construction, start-up, the command line and the run modes.
#include "ProcAddress.h"
#include "SaverApp.h"

#include "DefaultSettings.h"
#include "UiStrings.h"

SaverApp* g_saverApp = nullptr;

namespace {

// Window handles on the command line are decimal numbers of at most 32 bits; anything longer
// is no handle at all rather than a wrapped or overflowing one.
constexpr uint64_t kMaxHandleValue = 0xFFFFFFFFu;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

char ToLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The handle digits after a switch letter: the first decimal digits anywhere after it.
HWND ParseHandleDigits(const char* text) {
  while (*text != '\0' && !IsDigit(*text)) {
    ++text;
  }
  if (*text == '\0') {
    return nullptr;
  }
  uint64_t value = 0;
  for (; IsDigit(*text); ++text) {
    value = value * 10 + static_cast<uint64_t>(*text - '0');
    if (value > kMaxHandleValue) {
      return nullptr;
    }
  }
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

// Past the program name: a quoted name ends at the closing quote, a plain one at the first blank.
const char* SkipProgramName(const char* text) {
  if (*text == '"') {
    ++text;
    while (*text != '\0' && *text != '"') {
      ++text;
    }
  } else {
    while (*text != '\0' && *text != ' ') {
      ++text;
    }
  }
  return *text != '\0' ? text + 1 : text;
}

typedef DWORD(WINAPI* ChangePasswordProc)(LPCSTR provider, HWND parent, DWORD reserved1, LPVOID reserved2);

}  // namespace

SaverApp::SaverApp() {
  LoadDefaultSettings();
  ApplyDefaultSettings();
  SaverApp::ResetExtraSettings();
  settings = g_defaultSettings;

  debugWindowed = 0;
  g_saverApp = this;
  previewBitmap = nullptr;
  mouseMoveCountdown = 30;
  device = nullptr;
  quadBuffer = kNoBuffer;

  overlayColour[0] = overlayColour[1] = overlayColour[2] = 255;
  glyphHeight = 0.048f;
  glyphWidth = 0.037f;
  glyphSpacing = 1.0f;
  clockX = 0.7f;
  clockY = 0.92f;
  fpsX = 0.01f;
  fpsY = 0.01f;

  frameParity = 1;
  videoSettings.log = &log;
  loggingEnabled = 0;
  sfxOptionShown = 1;
}

// The preview picture normally went with its window; this catches a window never destroyed.
SaverApp::~SaverApp() { ReleasePreviewBitmap(); }

// --- Base versions of the virtual operations -------------------------------------------------

void SaverApp::InitOptions() {}
LONG SaverApp::ReadExtraSettings() { return ERROR_SUCCESS; }
LONG SaverApp::WriteExtraSettings() { return ERROR_SUCCESS; }
void SaverApp::ResetExtraSettings() {}
void SaverApp::InitExtraConfigControls(HWND) {}

INT_PTR SaverApp::ExtraConfigDialogProc(HWND, UINT, WPARAM, LPARAM) {
  return 0;
}

LRESULT SaverApp::DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

void SaverApp::InitSound() {}
void SaverApp::ShutdownSound() {}
void SaverApp::CheckDeviceCaps() {}

HRESULT SaverApp::LoadScene(IDirect3DDevice8*) {
  return 0;
}

HRESULT SaverApp::FinishLoading(IDirect3DDevice8*) {
  return 0;
}

HRESULT SaverApp::ReleaseDeviceObjects() {
  return 0;
}

// --- Start-up ----------------------------------------------------------------------------------

void SaverApp::Startup(HINSTANCE moduleInstance) {
  LoadUiStrings();
  InitOptions();
  InitCommonControls();

  instance = moduleInstance;
  mode = ParseCommandLine(GetCommandLineA());
  if (debugWindowed) {
    mode = kModeSaver;
  }

  log.enabled = loggingEnabled;
  if (mode == kModePreview || mode == kModeSaver || mode == kModeTest) {
    log.Open("Saver_Log.txt");
  } else if (mode == kModeConfig) {
    log.Open("Config_Log.txt");
  }

  canRun = videoSettings.CreateAndEnumerate() == 0 ? 1 : 0;
  if (AnotherInstanceRuns()) {
    canRun = 0;
  }
  if (!canRun) {
    return;
  }

  CheckDeviceCaps();
  EnumerateMonitors();

  if (mode == kModePreview || mode == kModeSaver || mode == kModeTest) {
    if (FAILED(CreateSaverWindows())) {
      log.Write("Cannot create Saver Window!");
    }
    log.Write("Create Saver Window complete");
    // Without a saver window nothing would ever end the wait or the frame loop.
    if (mainWindow == nullptr) {
      canRun = 0;
      return;
    }
  }

  if (mode == kModePreview) {
    WaitForPreviewStart();
  }
}

// A saver window, or the configuration dialog by its title, of this or another process. An
// empty title (a table without the text) would match any untitled window, so it is not looked for.
bool SaverApp::AnotherInstanceRuns() const {
  if (FindWindowA(kSaverWindowClass, nullptr) != nullptr) {
    return true;
  }
  return !g_configDialogTitle.empty() && FindWindowA(nullptr, g_configDialogTitle.c_str()) != nullptr;
}

// Timer 1, started by the window's answer to WM_USER, ends the wait 500 ms later; a WM_QUIT
// taken here is posted again so that the frame loop ends at once.
void SaverApp::WaitForPreviewStart() {
  previewWaiting = 1;
  PostMessageA(mainWindow, WM_USER, 0, 0);
  MSG message{};
  while (previewWaiting) {
    BOOL got = GetMessageA(&message, mainWindow, 0, 0);
    if (got == 0 || got == -1) {
      PostQuitMessage(0);
      break;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

int SaverApp::ParseCommandLine(const char* commandLine) {
  parentWindow = nullptr;
  if (commandLine == nullptr) {
    return kModeConfig;
  }
  const char* text = SkipProgramName(commandLine);
  while (*text != '\0' && *text != '/' && *text != '-') {
    ++text;
  }
  if (*text == '\0') {
    return kModeConfig;
  }
  const char* letter = text + 1;
  switch (ToLowerAscii(*letter)) {
    case 'a':
      parentWindow = ParseHandleDigits(letter + 1);
      return kModePassword;
    case 'c':
      parentWindow = ParseHandleDigits(letter + 1);
      return kModeConfig;
    case 'p':
      parentWindow = ParseHandleDigits(letter + 1);
      return kModePreview;
    case 't':
      return kModeTest;
    default:
      return kModeSaver;
  }
}

// --- Run modes -----------------------------------------------------------------------------

int SaverApp::Run() {
  if (!canRun) {
    return 0;
  }
  if (mode == kModeConfig) {
    ShowConfigDialog();
  } else if (mode == kModePassword) {
    ChangePassword();
  } else {
    ReadSettings(&settings);
    ReadExtraSettings();
    videoSettings.SelectMode(settings.Width, settings.Height, settings.BitCount, settings.FSAA);
    // The registry keeps what the user chose; memory holds what the display can do.
    settings.Width = videoSettings.width;
    settings.Height = videoSettings.height;
    settings.BitCount = BitsOfFormat(videoSettings.format);
    settings.FSAA = videoSettings.multiSampleType;
    RunSaver();
    DestroyWindow(mainWindow);
  }
  return 0;
}

void SaverApp::ChangePassword() {
  HMODULE library = LoadLibraryA("MPR.DLL");
  if (library == nullptr) {
    return;
  }
  auto change = ProcAs<ChangePasswordProc>(GetProcAddress(library, "PwdChangePasswordA"));
  if (change != nullptr) {
    change("SCRSAVE", parentWindow, 0, nullptr);
  }
  FreeLibrary(library);
}
