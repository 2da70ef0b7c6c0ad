// SaverApp: the configuration dialog, resource dialog 2003.
//
// The dialog edits `settings` and the video selection in place, control by control as the
// settings table describes them; OK writes them to the registry, Cancel drops them. Messages the
// procedure does not end go on to the derived class's ExtraConfigDialogProc.
#include "ConfigDialog.h"

#include "DefaultSettings.h"
#include "SaverApp.h"
#include "UiStrings.h"

namespace {

constexpr const SettingDescription& kShowFps = *FindSetting("ShowFPS");
constexpr const SettingDescription& kShowTime = *FindSetting("ShowTime");
constexpr const SettingDescription& kClock24 = *FindSetting("DigClock_24H");
constexpr const SettingDescription& kExitOnMouseMove = *FindSetting("ExitOnMouseMove");
constexpr const SettingDescription& kMusic = *FindSetting("Music");
constexpr const SettingDescription& kSfx = *FindSetting("SFX");
constexpr const SettingDescription& kVolume = *FindSetting("MusicVolume");
constexpr const SettingDescription& kGamma = *FindSetting("GmCntrl");
constexpr const SettingDescription& kUseDesktop = *FindSetting("UseDesktopSettings");
constexpr int kModeList = FindSetting("Width")->controlId;
constexpr int kAntialiasingList = FindSetting("FSAA")->controlId;

// A control's text: its UI string key and what follows the string.
struct ControlText {
  int id;
  const char16_t* key;
  const char* suffix;
};

// In the order the texts are set.
constexpr ControlText kControlTexts[] = {
    {1129, u"video_mode_selection", ""},
    {1130, u"sound_control", ""},
    {1132, u"graphics", ""},
    {1133, u"products", ""},
    {1131, u"misc_options", ""},
    {kUseDesktop.controlId, u"use_desktop_settings", ""},
    {kMusic.controlId, u"enable_music", ""},
    {kVolumeLabel, u"master_volume:", ""},
    {kSfx.controlId, u"enable_sfx", ""},
    {kGammaLabel, u"gamma_control:", " 100%"},
    {1135, u"fullscreen_antialiasing", ""},
    {1136, u"visit_our_official_web-site_for_more_great_3d_screensavers", ""},
    {kRestoreButton, u"restore_defaults", ""},
    {kVisitButton, u"visit...", ""},
    {IDOK, u"ok", ""},
    {IDCANCEL, u"cancel", ""},
    {kShowFps.controlId, u"show_fps", ""},
    {kShowTime.controlId, u"show_time", ""},
    {kClock24.controlId, u"24h_style", ""},
    {kClock24.secondControlId, u"12h_style", ""},
    {kExitOnMouseMove.controlId, u"exit_on_mouse_move", ""},
    {kAboutButton, u"about", "..."},
    {kUseBumpWaterSetting.controlId, u"use_advanced_rendering_of_water", ""},
};

constexpr const char kUnsavedText[] =
    "The settings could not be saved: the settings file cannot be written.\n"
    "The dialog stays open, so you can try again or cancel.";

void SetCheck(HWND dialog, int id, int checked) {
  SendDlgItemMessageA(dialog, id, BM_SETCHECK, checked != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Enable(HWND dialog, int id, bool enabled) { EnableWindow(GetDlgItem(dialog, id), enabled ? TRUE : FALSE); }

// A setting's control shows `value`.
void ShowSetting(HWND dialog, const SettingDescription& row, int value) {
  switch (row.control) {
    case SettingControl::kCheckBox: SetCheck(dialog, row.controlId, value); break;
    case SettingControl::kRadioPair:
      SetCheck(dialog, row.controlId, value);
      SetCheck(dialog, row.secondControlId, !value);
      break;
    case SettingControl::kTrackbar:
      SendDlgItemMessageA(dialog, row.controlId, TBM_SETRANGE, TRUE, MAKELONG(row.rangeMin, row.rangeMax));
      SendDlgItemMessageA(dialog, row.controlId, TBM_SETPOS, TRUE, value);
      SendDlgItemMessageA(dialog, row.controlId, TBM_SETPAGESIZE, 0, row.pageSize);
      break;
    case SettingControl::kModeList:
    case SettingControl::kAntialiasingList: break;  // filled by the video settings
  }
}

// The controls that depend on other settings, both ways: the mode list only without the
// desktop's mode, the clock styles only with the clock, the volume only with some sound.
void ApplyEnableRules(HWND dialog, const SaverSettings& s) {
  Enable(dialog, kModeList, !s.UseDesktopSettings);
  Enable(dialog, kClock24.controlId, s.ShowTime != 0);
  Enable(dialog, kClock24.secondControlId, s.ShowTime != 0);
  const bool sound = s.Music != 0 || s.SFX != 0;
  Enable(dialog, kVolume.controlId, sound);
  Enable(dialog, kVolumeLabel, sound);
}

void ShowGammaLabel(HWND dialog, int gamma) {
  SetDlgItemTextA(dialog, kGammaLabel, FormatPercentLabel(u"gamma_control:", gamma).c_str());
}

// Values from the registry or the default-settings text that the trackbars cannot show are
// brought into their ranges, so OK saves what the dialog shows.
void ClampToControlRanges(SaverSettings* s) {
  for (const SettingDescription& row : kSettings)
    if (IsSaverSetting(row)) row.set(*s, ClampToControlRange(row, row.get(*s)));
}

// The check box or radio button `id` of a setting changes it; false for other ids.
bool ToggleSetting(HWND dialog, SaverSettings* s, int id) {
  for (const SettingDescription& row : kSettings) {
    if (!IsSaverSetting(row)) continue;
    int value = 0;
    if (row.control == SettingControl::kCheckBox && row.controlId == id) {
      value = !row.get(*s);
    } else if (row.control == SettingControl::kRadioPair && (row.controlId == id || row.secondControlId == id)) {
      value = row.controlId == id ? 1 : 0;
    } else {
      continue;
    }
    row.set(*s, value);
    ShowSetting(dialog, row, value);
    return true;
  }
  return false;
}

}  // namespace

std::string FormatPercentLabel(std::u16string_view key, int value) {
  return GetUiString(key) + " " + std::to_string(value) + "%";
}

void SetConfigDialogTexts(HWND dialog) {
  SetWindowTextA(dialog, g_configDialogTitle.c_str());
  for (const ControlText& text : kControlTexts)
    SetDlgItemTextA(dialog, text.id, (GetUiString(text.key) + text.suffix).c_str());
}

// While the dialog is open it is mainWindow (the About box's owner); afterwards the owner is
// again, so no handle of a window that is gone stays behind.
void SaverApp::ShowConfigDialog() {
  const HWND owner = mainWindow;
  DialogBoxParamA(instance, MAKEINTRESOURCEA(kConfigDialogId), owner, &SaverApp::StaticConfigDialogProc, 0);
  mainWindow = owner;
}

INT_PTR CALLBACK SaverApp::StaticConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return g_saverApp->ConfigDialogProc(dialog, message, wParam, lParam);
}

void SaverApp::InitConfigControls(HWND dialog) {
  SetConfigDialogTexts(dialog);
  // Without the effects option the box is hidden and the effects stay off.
  if (sfxOptionShown == 0) {
    kSfx.set(settings, 0);
    ShowWindow(GetDlgItem(dialog, kSfx.controlId), SW_HIDE);
  }
  for (const SettingDescription& row : kSettings)
    if (IsSaverSetting(row)) ShowSetting(dialog, row, row.get(settings));
  ShowGammaLabel(dialog, settings.GmCntrl);
  ApplyEnableRules(dialog, settings);
}

namespace {

// Width, Height and BitCount from the current video selection; nothing without an adapter.
void TakeSelectedMode(VideoSettings& video, SaverSettings* s) {
  if (video.CurrentDevice() == nullptr) return;
  s->Width = video.width;
  s->Height = video.height;
  s->BitCount = BitsOfFormat(video.format);
}

// The video selection made from the settings' mode and multisample type, the settings
// corrected to what it selected, and both lists filled.
void ApplyVideoSelection(VideoSettings& video, SaverSettings* s, HWND dialog) {
  video.SelectMode(s->Width, s->Height, s->BitCount, s->FSAA);
  TakeSelectedMode(video, s);
  if (video.CurrentDevice() != nullptr) s->FSAA = video.multiSampleType;
  video.FillVideoDialog(dialog);
}

// The user picked entry `data` of the mode list: the mode with that index.
void SelectListedMode(VideoSettings& video, SaverSettings* s, LRESULT data) {
  VideoDevice* device = video.CurrentDevice();
  if (device == nullptr || data < 0 || data >= device->modeCount) return;
  device->currentMode = static_cast<int>(data);
  video.UpdateCurrent();
  TakeSelectedMode(video, s);
}

// The user picked entry `data` of the antialiasing list: the data-th supported type.
void SelectListedMultiSample(VideoSettings& video, SaverSettings* s, LRESULT data) {
  VideoDevice* device = video.CurrentDevice();
  if (device == nullptr) return;
  LRESULT listed = 0;
  for (int k = 0; k < kMultiSampleEntries; ++k) {
    if (device->multiSampleSupported[k] != 1) continue;
    if (listed++ == data) {
      device->multiSampleType = MultiSampleTypeOfIndex(k);
      break;
    }
  }
  video.UpdateCurrent();
  s->FSAA = video.multiSampleType;
}

}  // namespace

INT_PTR SaverApp::ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      mainWindow = dialog;
      SetWindowTextA(dialog, g_configDialogTitle.c_str());
      ReadSettings(&settings);
      ResetExtraSettings();
      ReadExtraSettings();
      ClampToControlRanges(&settings);
      log.Write("Read settings from reg complete.");
      ApplyVideoSelection(videoSettings, &settings, dialog);
      log.Write("Video mode controls init complete.");
      InitExtraConfigControls(dialog);
      log.Write("Dialog controls init complete.");
      InitConfigControls(dialog);
      log.Write("Def Dialog controls init complete.");
      log.Write("Create Config Window complete.");
      ExtraConfigDialogProc(dialog, message, wParam, lParam);
      return TRUE;  // the dialog manager gives the first control the keyboard focus
    case WM_HSCROLL:
      // Every scroll code counts (keys and Home/End too), and both trackbars are read.
      for (const SettingDescription* row : {&kVolume, &kGamma})
        row->set(settings, static_cast<int>(SendDlgItemMessageA(dialog, row->controlId, TBM_GETPOS, 0, 0)));
      ShowGammaLabel(dialog, settings.GmCntrl);
      break;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (ToggleSetting(dialog, &settings, id)) {
        ApplyEnableRules(dialog, settings);
      } else if (id == kAboutButton) {
        ShowAboutDialog();
      } else if (id == kRestoreButton) {
        ResetExtraSettings();
        settings = g_defaultSettings;
        ClampToControlRanges(&settings);
        ApplyVideoSelection(videoSettings, &settings, dialog);
        InitExtraConfigControls(dialog);
        InitConfigControls(dialog);
      } else if (id == kVisitButton) {
        ShellExecuteA(dialog, "open", g_webSiteUrl, nullptr, nullptr, SW_SHOWNORMAL);
      } else if (id == IDOK) {
        const LONG saved = WriteSettings(&settings);
        const LONG savedExtra = WriteExtraSettings();
        if (saved != ERROR_SUCCESS || savedExtra != ERROR_SUCCESS) {
          MessageBoxA(dialog, kUnsavedText, g_configDialogTitle.c_str(), MB_OK | MB_ICONERROR);
          return TRUE;
        }
        log.Write("Write settings to reg complete.");
        log.Close();
        EndDialog(dialog, IDOK);
        return TRUE;
      } else if (id == IDCANCEL) {
        log.Close();
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      } else if (code == CBN_SELENDOK && (id == kModeList || id == kAntialiasingList)) {
        const HWND list = reinterpret_cast<HWND>(lParam);
        const LRESULT index = SendMessageA(list, CB_GETCURSEL, 0, 0);
        if (index == CB_ERR) return TRUE;
        const LRESULT data = SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
        if (id == kModeList) SelectListedMode(videoSettings, &settings, data);
        else SelectListedMultiSample(videoSettings, &settings, data);
      }
      break;
    }
    default: break;
  }
  return ExtraConfigDialogProc(dialog, message, wParam, lParam);
}
