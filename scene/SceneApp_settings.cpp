// SceneApp: its own setting, the bump-mapped water, beside the framework's settings in the same
// registry key and encoding, and its check box in the configuration dialog.
#include "DefaultSettings.h"
#include "SceneApp.h"

BYTE g_bumpCapable = 0;

void SceneApp::InitOptions() { useBumpWater = g_defaultUseBumpWater; }

LONG SceneApp::ReadExtraSettings() {
  HKEY key = nullptr;
  const LONG opened = OpenSettingsKey(KEY_READ, &key);
  if (opened != ERROR_SUCCESS) return opened;
  int value = 0;
  if (QuerySetting(key, kUseBumpWaterSetting, &value)) useBumpWater = static_cast<BYTE>(value);
  return RegCloseKey(key);
}

LONG SceneApp::WriteExtraSettings() {
  HKEY key = nullptr;
  const LONG opened = OpenSettingsKey(KEY_WRITE, &key);
  if (opened != ERROR_SUCCESS) return opened;
  LONG result = StoreSetting(key, kUseBumpWaterSetting, useBumpWater);
  const LONG flushed = RegFlushKey(key);
  const LONG closed = RegCloseKey(key);
  if (result == ERROR_SUCCESS) result = flushed;
  return result != ERROR_SUCCESS ? result : closed;
}

void SceneApp::ResetExtraSettings() { useBumpWater = g_defaultUseBumpWater; }

// Without the device's support the box is disabled and its mark left alone: the setting keeps
// whatever the registry or the default gave it, for a device that can.
void SceneApp::InitExtraConfigControls(HWND dialog) {
  if (g_bumpCapable) {
    SendDlgItemMessageA(dialog, kUseBumpWaterSetting.controlId, BM_SETCHECK, useBumpWater, 0);
  } else {
    EnableWindow(GetDlgItem(dialog, kUseBumpWaterSetting.controlId), FALSE);
  }
}

INT_PTR SceneApp::ExtraConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wParam) == kUseBumpWaterSetting.controlId) {
    useBumpWater = !useBumpWater;
    SendDlgItemMessageA(dialog, kUseBumpWaterSetting.controlId, BM_SETCHECK, useBumpWater, 0);
  }
  return 0;
}
