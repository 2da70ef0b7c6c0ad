// The scene's sounds: where they come from and where they sit, for the sound set-up and for the
// frame step that moves them.
#pragma once

#include <windows.h>

#include <bass.h>

#include "SoundSystem.h"

// Resources of the program's own module.
constexpr WORD kMusicResource = 468;        // "SOUND": Ogg Vorbis stereo, the looping music
constexpr WORD kAmbienceResource = 475;     // "WAVE": Ogg Vorbis stereo, wind and water, flat
constexpr WORD kBellResource = 476;         // "WAVE": PCM mono, the bell, positioned
constexpr WORD kAmbientSourceResource = 477;  // "WAVE": Ogg Vorbis mono, one bird of each flock

// The library's sample flags of the positioned sounds: 3D, taking over the farthest playback.
constexpr DWORD kPositionedSampleFlags = BASS_SAMPLE_3D | BASS_SAMPLE_OVER_DIST;

// The bell model's place in the world; the frame step gives it to the bell in view space.
constexpr float kBellPosition[3] = {-585.8f, 232.18f, -106.7f};
// The scene-map instances the four ambient sources ride on (a bird of each flock). The frame
// step reads an instance only when the map has that many.
constexpr int kAmbientInstances[4] = {54, 63, 72, 77};

// Distances in world units: full volume within the minimum, fading as minimum / distance.
constexpr float kBellMinDistance = 150.0f;
constexpr float kAmbientMinDistance = 80.0f;

// The music stream's index in g_streamList (-1 until loaded) and the second SoundSystem it is
// made and played through. That one is never initialised or shut down: it plays through the
// output the scene's own sound system opens, whose shutdown frees the music too.
extern BufferId g_musicStream;
extern SoundSystem g_musicSoundSystem;

// The shape of the library's sync procedure: plays the music again from its start. Nothing
// registers it, as the music loops by itself.
void CALLBACK ReplayMusicCallback(HSYNC handle, DWORD channel, DWORD data, void* user);
