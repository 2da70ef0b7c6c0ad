// VideoSettings: the Direct3D object, adapter enumeration, mode selection, the dialog's lists
// and the start-up error messages.
#include "VideoSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Log.h"
#include "UiStrings.h"

namespace {

// Records what each adapter's HAL device can do in full screen, keeps one selection per device,
// and shows it in a dialog. CreateAndEnumerate comes first: it makes the Direct3D object, and
// BuildDeviceList fills the adapter table through EnumerateAdapter and sets a starting selection.
// Later choices are written into the current adapter's VideoDevice and then copied out by
// UpdateCurrent, so a change to the device alone does not reach the flat fields. Until enumeration
// succeeds CurrentDevice gives null, and the methods that use it leave the selection alone.
constexpr int kAntialiasingCombo = 1047;
constexpr int kDisplayModeCombo = 1011;
constexpr int kDialogTextSize = 80;
constexpr int kErrorTextSize = 512;
constexpr UINT kSdkVersion = 220;
constexpr UINT kMinWidth = 640;
constexpr UINT kMinHeight = 400;

// Candidate depth formats in the order they are checked.
constexpr D3DFORMAT kDepthFormats[] = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32};

// HRESULT is signed and these codes are negative, so the cast is what lets them match the unsigned
// labels. A code without a label gets the generic text, so the result is never null.
const char* ErrorMessage(HRESULT code) {
  switch (static_cast<uint32_t>(code)) {
    case 0x82000001u:
      return "Could not initialize Direct3D. You may\nwant to check that the latest version of\n"
             "DirectX is correctly installed on your\nsystem.";
    case 0x82000003u:
      return "Could not find any compatible Direct3D\ndevices.";
    case 0x82000004u:
      return "This program cannot run in a desktop\nwindow with the current display settings.\n"
             "Please change your desktop settings to a\n16- or 32-bit display mode and re-run this\nprogram.";
    case 0x82000005u:
      return "No hardware-accelerated Direct3D devices\nwere found.";
    case 0x82000006u:
      return "This program requires functionality that is\nnot available on your Direct3D hardware\n"
             "accelerator.";
    case 0x82000007u:
      return "Your Direct3D hardware accelerator cannot\nrender into a window.";
    case 0x82000008u:
      return "Your Direct3D hardware accelerator cannot\nrender into a window with the current\n"
             "desktop display settings.";
    case 0x82000009u:
      return "This program requires functionality that is\nnot available on your Direct3D hardware\n"
             "accelerator with the current desktop display\nsettings.";
    case 0x8200000Au:
      return "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up.";
    case 0x8200000Bu:
      return "Could not load required media.";
    case 0x8200000Cu:
      return "Could not reset the Direct3D device.";
    case 0x8876017Cu:  // D3DERR_OUTOFVIDEOMEMORY
      return "Not enough video memory.";
    case 0x8007000Eu:  // E_OUTOFMEMORY
      return "Not enough memory.";
    default:
      return "Generic application error.";
  }
}

}  // namespace

// Direct3D 8 has no multisample type 1, and the table closes that gap: index 1 gives type 2 and
// index 15 gives type 16.
int MultiSampleTypeOfIndex(int index) {
  return index == 0 ? 0 : index + 1;
}

// Format is not compared, so 800 x 600 in 16 and in 32 bits counts as equal and qsort may leave
// the two in either order. Comparing rather than subtracting avoids overflow.
int CompareDisplayModes(const void* a, const void* b) {
  const auto* left = static_cast<const VideoMode*>(a);
  const auto* right = static_cast<const VideoMode*>(b);
  const auto lw = static_cast<unsigned>(left->width), rw = static_cast<unsigned>(right->width);
  const auto lh = static_cast<unsigned>(left->height), rh = static_cast<unsigned>(right->height);
  if (lw != rw) {
    return lw < rw ? -1 : 1;
  }
  if (lh != rh) {
    return lh < rh ? -1 : 1;
  }
  return 0;
}

int BitsOfFormat(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 32 : 16;
}

VideoSettings::VideoSettings()
    : sendItemMessage(&SendDlgItemMessageA), createDirect3D(&Direct3DCreate8), messageBox(&MessageBoxA) {}

VideoSettings::~VideoSettings() {
  if (direct3D != nullptr) {
    direct3D->Release();
    direct3D = nullptr;
  }
}

// The check is against adapterCount, so index 0 also gives null while the table is empty.
VideoDevice* VideoSettings::CurrentDevice() {
  if (currentAdapter < 0 || currentAdapter >= adapterCount) {
    return nullptr;
  }
  return &adapters[currentAdapter].device;
}

// Expects direct3D to be null, since the assignment releases no earlier object. Both failure paths
// leave it null again.
HRESULT VideoSettings::CreateAndEnumerate() {
  direct3D = createDirect3D(kSdkVersion);
  if (direct3D == nullptr) {
    return ReportError(kErrorNoDirect3D);
  }
  // The first letter is a Cyrillic Es in the Windows-1251 code page, as the log has always had it.
  if (log != nullptr) log->Write("\xD1reate D3D complete");
  const HRESULT result = BuildDeviceList();
  if (result != 0) {
    if (log != nullptr) log->Write("Cant Enumerate Device List");
    direct3D->Release();
    // Cleared so that the destructor does not release the object a second time.
    direct3D = nullptr;
    return ReportError(result);
  }
  if (log != nullptr) log->Write("Enumerate Device List complete");
  return 0;
}

// Fills record from adapter `ordinal`; true when it has at least one usable mode.
bool VideoSettings::EnumerateAdapter(UINT ordinal, VideoAdapter* record) {
  direct3D->GetAdapterIdentifier(ordinal, 0, &record->identifier);

  // Works in three steps: gather distinct modes and their formats, test each format once, then
  // keep the modes whose format passed. Refresh rate is not compared, so 800 x 600 at 60 Hz and at
  // 75 Hz in one format become a single entry.
  VideoMode distinct[kMaxDistinctModes];
  int distinctCount = 0;
  D3DFORMAT formats[kMaxFormats];
  int formatCount = 0;
  const UINT modeTotal = direct3D->GetAdapterModeCount(ordinal);
  for (UINT m = 0; m < modeTotal; ++m) {
    D3DDISPLAYMODE mode{};
    if (FAILED(direct3D->EnumAdapterModes(ordinal, m, &mode)) || mode.Width < kMinWidth || mode.Height < kMinHeight) {
      continue;
    }
    bool listed = false;
    for (int d = 0; d < distinctCount && !listed; ++d) {
      listed = distinct[d].width == static_cast<int>(mode.Width) && distinct[d].height == static_cast<int>(mode.Height) &&
               distinct[d].format == mode.Format;
    }
    if (!listed && distinctCount < kMaxDistinctModes) {
      distinct[distinctCount++] = {static_cast<int>(mode.Width), static_cast<int>(mode.Height), mode.Format};
      bool known = false;
      for (int f = 0; f < formatCount && !known; ++f) {
        known = formats[f] == mode.Format;
      }
      // A format that no longer fits stays out of formats, and its modes are then dropped by the
      // last loop because they find no match there.
      if (!known && formatCount < kMaxFormats) {
        formats[formatCount++] = mode.Format;
      }
    }
  }
  std::qsort(distinct, static_cast<size_t>(distinctCount), sizeof(VideoMode), &CompareDisplayModes);

  VideoDevice& device = record->device;
  // BuildDeviceList passes the same record again after an adapter without usable modes. The flags
  // below are only ever set to 1 and modeCount only grows, so leftovers would mix with this
  // adapter's results.
  std::memset(&device, 0, sizeof(device));
  direct3D->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, &device.caps);
  device.deviceTypeName = "HAL";

  bool usable[kMaxFormats] = {};
  for (int f = 0; f < formatCount; ++f) {
    const D3DFORMAT format = formats[f];
    // Display and back buffer use the same format, and FALSE asks about full screen.
    if (FAILED(direct3D->CheckDeviceType(ordinal, D3DDEVTYPE_HAL, format, format, FALSE))) {
      continue;
    }
    usable[f] = true;
    // Runs parallel to kDepthFormats, so a change of order in one needs the same change in the
    // other. The flags belong to the device as a whole: one usable display format that passes is
    // enough to set them.
    int* depthFlags[] = {&device.d16Supported, &device.d24x8Supported, &device.d32Supported};
    for (int d = 0; d < 3; ++d) {
      if (SUCCEEDED(direct3D->CheckDeviceFormat(ordinal, D3DDEVTYPE_HAL, format, D3DUSAGE_DEPTHSTENCIL,
                                                D3DRTYPE_SURFACE, kDepthFormats[d])) &&
          SUCCEEDED(direct3D->CheckDepthStencilMatch(ordinal, D3DDEVTYPE_HAL, format, format, kDepthFormats[d]))) {
        *depthFlags[d] = 1;
      }
    }
    for (int k = 0; k < kMultiSampleEntries; ++k) {
      if (SUCCEEDED(direct3D->CheckDeviceMultiSampleType(ordinal, D3DDEVTYPE_HAL, format, FALSE,
                                                         static_cast<D3DMULTISAMPLE_TYPE>(MultiSampleTypeOfIndex(k))))) {
        device.multiSampleSupported[k] = 1;
      }
    }
  }

  // Copies in sorted order, so index 0 is the smallest usable mode.
  for (int d = 0; d < distinctCount && device.modeCount < kMaxModes; ++d) {
    for (int f = 0; f < formatCount; ++f) {
      if (formats[f] == distinct[d].format && usable[f]) {
        device.modes[device.modeCount++] = distinct[d];
        break;
      }
    }
  }
  return device.modeCount > 0;
}

HRESULT VideoSettings::BuildDeviceList() {
  adapterCount = 0;
  const UINT ordinals = direct3D->GetAdapterCount();
  for (UINT i = 0; i < ordinals && adapterCount < kMaxAdapters; ++i) {
    // The slot advances only for a usable adapter, so a table index can differ from the Direct3D
    // ordinal: if ordinal 0 has no mode, ordinal 1 lands in adapters[0].
    if (EnumerateAdapter(i, &adapters[adapterCount])) {
      ++adapterCount;
    }
  }
  if (adapterCount == 0) {
    return kErrorNoCompatibleDevices;
  }
  currentAdapter = 0;
  VideoDevice& first = adapters[0].device;
  first.currentMode = 0;
  first.multiSampleType = 0;
  first.windowed = 0;
  // Takes the deepest supported format; D16 is the last resort and its flag is not consulted.
  first.depthFormat = first.d32Supported ? D3DFMT_D32 : first.d24x8Supported ? D3DFMT_D24X8 : D3DFMT_D16;
  UpdateCurrent();
  return 0;
}

void VideoSettings::UpdateCurrent() {
  changed = 0;
  VideoDevice* device = CurrentDevice();
  // Without a valid mode the flat fields keep their old values and changed stays 0.
  if (device == nullptr || device->currentMode < 0 || device->currentMode >= device->modeCount) {
    return;
  }
  const VideoMode& mode = device->modes[device->currentMode];
  // Generic because the fields are both int and D3DFORMAT. One differing field is enough to set
  // changed, and later equal ones do not clear it.
  auto take = [this](auto& field, auto value) {
    if (field != value) {
      field = value;
      changed = 1;
    }
  };
  take(depthFormat, device->depthFormat);
  take(multiSampleType, device->multiSampleType);
  take(format, mode.format);
  take(height, mode.height);
  take(width, mode.width);
  take(windowed, device->windowed);
}

// A request for 4 matches k = 3 and needs multiSampleSupported[3]; a request for 1 matches no
// index.
void VideoSettings::SelectMultiSample(VideoDevice* device, int multiSample) {
  for (int k = 0; k < kMultiSampleEntries; ++k) {
    if (MultiSampleTypeOfIndex(k) == multiSample && device->multiSampleSupported[k] == 1) {
      device->multiSampleType = multiSample;
      return;
    }
  }
}

// Formats of equal depth are not told apart, so the first in list order wins.
void VideoSettings::SelectDisplayMode(VideoDevice* device, int modeWidth, int modeHeight, int bits) {
  for (int p = 0; p < device->modeCount; ++p) {
    const VideoMode& mode = device->modes[p];
    if (mode.width == modeWidth && mode.height == modeHeight && BitsOfFormat(mode.format) == bits) {
      device->currentMode = p;
      return;
    }
  }
}

void VideoSettings::SelectMode(int modeWidth, int modeHeight, int bits, int multiSample) {
  VideoDevice* device = CurrentDevice();
  if (device == nullptr) {
    return;
  }
  // The two choices are independent: an unsupported sample type does not stop the mode change.
  // UpdateCurrent has to follow both.
  SelectMultiSample(device, multiSample);
  SelectDisplayMode(device, modeWidth, modeHeight, bits);
  UpdateCurrent();
}

void VideoSettings::FillVideoDialog(HWND dialog) {
  VideoDevice* device = CurrentDevice();
  if (device != nullptr && sendItemMessage != nullptr) {
    char text[kDialogTextSize];
    sendItemMessage(dialog, kAntialiasingCombo, CB_RESETCONTENT, 0, 0);
    int listed = -1;
    for (int k = 0; k < kMultiSampleEntries; ++k) {
      if (device->multiSampleSupported[k] != 1) {
        continue;
      }
      // The item data is the running number among supported entries, not the table index. With k =
      // 0, 1 and 3 supported, "4 samples" carries 2, so reading a choice back means counting
      // supported entries again.
      ++listed;
      if (k == 0) {
        std::snprintf(text, sizeof(text), "%s", GetUiString(u"none").c_str());
      } else {
        std::snprintf(text, sizeof(text), "%i %s", k + 1, GetUiString(u"samples").c_str());
      }
      const LRESULT item = sendItemMessage(dialog, kAntialiasingCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      sendItemMessage(dialog, kAntialiasingCombo, CB_SETITEMDATA, static_cast<WPARAM>(item), listed);
      if (device->multiSampleType == MultiSampleTypeOfIndex(k)) {
        sendItemMessage(dialog, kAntialiasingCombo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
      }
    }

    sendItemMessage(dialog, kDisplayModeCombo, CB_RESETCONTENT, 0, 0);
    for (int p = 0; p < device->modeCount; ++p) {
      const VideoMode& mode = device->modes[p];
      std::snprintf(text, sizeof(text), "%ld x %ld %s", static_cast<long>(mode.width), static_cast<long>(mode.height),
                    BitsOfFormat(mode.format) == 32 ? "32 bits" : "16 bits");
      const LRESULT item = sendItemMessage(dialog, kDisplayModeCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      // Here the item data is the index into modes itself. It is attached to the position the
      // control returned, which need not equal p if the list sorts its items.
      sendItemMessage(dialog, kDisplayModeCombo, CB_SETITEMDATA, static_cast<WPARAM>(item), p);
      if (p == device->currentMode) {
        sendItemMessage(dialog, kDisplayModeCombo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
      }
    }
  }
  UpdateCurrent();
}

// Logs before showing the box, which blocks until it is closed. The code comes back unchanged so
// that callers can return this call directly; the second argument is ignored.
HRESULT VideoSettings::ReportError(HRESULT code, int) {
  char text[kErrorTextSize];
  std::snprintf(text, sizeof(text), "%s", ErrorMessage(code));
  if (log != nullptr) log->Write(text);
  messageBox(nullptr, text, "Error!", MB_ICONERROR);
  return code;
}
