// A recording stand-in for the audio library: a shared object with the same entry points that
// writes each call it gets into the test program's log and answers as the test's script says.
// The test program defines the two functions below (and exports them, ENABLE_EXPORTS).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct FakeAudioScript {
  int initError = 0;          // BASS_Init: 0 succeeds; 21 fails only when asked for 3D; else always fails
  DWORD volume = 77;          // what BASS_GetVolume answers (0xFFFFFFFF: it cannot say)
  bool refuseSamples = false; // BASS_SampleLoad answers 0
  DWORD activeChannel = 0;    // the channel BASS_ChannelIsActive calls playing
};

extern "C" void FakeAudioRecord(const char* call);
extern "C" FakeAudioScript* FakeAudioScriptOf();
