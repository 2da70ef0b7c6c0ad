// The saver's sounds, synthesised deterministically. Each is a loop that plays on without a seam.
#pragma once

#include <string>

#include "SoundFiles.h"

namespace mediagen {

// The music: stereo, 44.1 kHz, 80 s (Music.cpp).
Sound MusicLoop();
// The flat ambience: wind in the valley and water running over stones; stereo, 44.1 kHz, 16 s.
Sound WindAndWater();
// A struck church bell ringing out; mono, 22,050 Hz, 2.5 s, for the 16-bit PCM WAVE.
Sound ChurchBell();
// A songbird: two phrases of song in 9 s of open air; mono, 44.1 kHz.
Sound Songbird();

// Writes music_468.ogg, effect_475.ogg, bell_476.wav and ambient_477.ogg into `folder`.
bool WriteSounds(const std::string& folder);
// Writes a few short sound files in every layout the audio library reads, as fuzzing seeds.
bool WriteSoundSeeds(const std::string& folder);

}  // namespace mediagen
