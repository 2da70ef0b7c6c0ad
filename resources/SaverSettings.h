// The user's configuration of the saver, one field per registry value of the same name.
//
// The record is shared by the default-settings text (which fills the built-in defaults), the
// registry code and the configuration dialog, all of which reach its fields through the
// settings table (SettingsTable.h). Booleans in memory are 0 or 1.
#pragma once

#include <windows.h>

struct SaverSettings {
  BOOL ShowFPS;             // draw the frames-per-second figure
  BOOL ExitOnMouseMove;     // mouse moves end the saver
  BOOL ShowTime;            // draw the clock
  BOOL Music;               // play the music
  BOOL SFX;                 // play the sound effects
  int MusicVolume;          // master volume in percent, 1..100 in the dialog
  int Width;                // display mode width in pixels
  int Height;               // display mode height in pixels
  int BitCount;             // display mode colour depth, 16 or 32
  int FSAA;                 // multisample type: 0 (none) or 2..16
  BOOL UseDesktopSettings;  // use the desktop's mode instead of Width, Height and BitCount
  BYTE DigClock_24H;        // 24-hour clock, else 12-hour
  BYTE GmCntrl;             // display gamma in percent, 10..200 in the dialog, 100 neutral

  bool operator==(const SaverSettings&) const = default;
};

