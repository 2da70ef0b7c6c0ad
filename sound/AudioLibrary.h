// The audio library, loaded at run time from the program's own resource "BASS" 471.
//
// The library is written to a temporary file of its own (prefix "bas", created exclusively,
// readable and writable by the user alone), loaded from there and its entry points looked up by
// name. The file lives as long as the library is loaded: UnloadAudioLibrary deletes it, and so
// does the end of the process if the library is still loaded then.
#pragma once

#include <windows.h>

#include <bass.h>

// The entry points the sound system calls, in one list.
#define FENMARROW_AUDIO_ENTRY_POINTS(X)                                                          \
  X(BASS_Init) X(BASS_ErrorGetCode) X(BASS_Start) X(BASS_Stop) X(BASS_Free) X(BASS_GetVolume)   \
  X(BASS_SetVolume) X(BASS_SetConfig) X(BASS_Set3DFactors) X(BASS_Apply3D) X(BASS_SampleLoad)   \
  X(BASS_SampleGetChannel) X(BASS_SampleStop) X(BASS_SampleFree) X(BASS_StreamCreateFile)       \
  X(BASS_StreamFree) X(BASS_ChannelIsActive) X(BASS_ChannelPlay) X(BASS_ChannelPause)           \
  X(BASS_ChannelStop) X(BASS_ChannelSetFlags) X(BASS_ChannelSetAttributes)                      \
  X(BASS_ChannelSet3DAttributes) X(BASS_ChannelSet3DPosition) X(BASS_ChannelSetSync)

// The table of entry points; every one is null while no library is loaded, and all are set
// while one is.
struct AudioEntryPoints {
#define FENMARROW_AUDIO_ENTRY_MEMBER(name) decltype(&::name) name;
  FENMARROW_AUDIO_ENTRY_POINTS(FENMARROW_AUDIO_ENTRY_MEMBER)
#undef FENMARROW_AUDIO_ENTRY_MEMBER
};

extern HMODULE g_audioLibrary;          // the loaded library, null when none
extern char g_audioTempPath[MAX_PATH];  // its temporary file, empty when none
extern AudioEntryPoints g_audio;

// Finds the resource, writes it to a new temporary file, loads that and resolves every entry
// point. Each step is checked: on any failure nothing stays behind (no file, no library, an
// empty table) and the result is FALSE. TRUE at once when a library is loaded already.
BOOL LoadAudioLibrary();
// When a library is loaded: frees it, empties the table and deletes the temporary file.
void UnloadAudioLibrary();
