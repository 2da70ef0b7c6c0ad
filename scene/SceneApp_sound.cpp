// SceneApp: the scene's sounds, set up once per run and released when the saver ends.
#include <algorithm>

#include "SceneApp.h"
#include "SceneSounds.h"

// Built after the application object, never destroyed (a SoundSystem has nothing to destroy).
BufferId g_musicStream = kNoBuffer;
SoundSystem g_musicSoundSystem;

namespace {

struct ResourceData {
  const void* data = nullptr;
  DWORD size = 0;
};

// A sound resource of the program's own module; empty when it is missing, empty or unreadable.
ResourceData FindSound(WORD id, const char* type) {
  ResourceData found;
  HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
  if (resource == nullptr) return found;
  const DWORD size = SizeofResource(nullptr, resource);
  HGLOBAL loaded = size > 0 ? LoadResource(nullptr, resource) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data != nullptr) found = {data, size};
  return found;
}

}  // namespace

void CALLBACK ReplayMusicCallback(HSYNC, DWORD, DWORD, void*) {
  g_musicSoundSystem.PlayStream(g_musicStream, 1);
}

void SceneApp::InitSound() {
  const bool anySound = settings.Music || settings.SFX;
  if (anySound) {
    // The registry may hold anything; the volume is a percentage.
    soundSystem.masterVolume = BYTE(std::clamp(settings.MusicVolume, 1, 100));
    soundSystem.Init(mainWindow);
    soundSystem.SetStreamVolume(100);
    soundSystem.SetSampleVolume(100);
    if (!soundSystem.enabled) log.Write("SoundSys: no sound device or audio library, running silent.");
  }

  if (settings.Music) {
    const ResourceData music = FindSound(kMusicResource, "SOUND");
    if (music.data != nullptr) g_musicStream = g_musicSoundSystem.LoadStreamFromMemory(music.data, music.size, 0);
    g_musicSoundSystem.PlayStream(g_musicStream, 1);
  }

  if (settings.SFX) {
    const ResourceData ambience = FindSound(kAmbienceResource, "WAVE");
    if (ambience.data != nullptr) {
      effectSample = soundSystem.LoadSampleFromMemory(ambience.data, ambience.size, 0);
      soundSystem.PlaySample(effectSample, 1);
    }
    // The positioned sounds start with the first position the frame step gives them, so none
    // is heard from a wrong place first.
    const ResourceData bell = FindSound(kBellResource, "WAVE");
    if (bell.data != nullptr) {
      bellSample = soundSystem.LoadSampleFromMemory(bell.data, bell.size, kPositionedSampleFlags);
      soundSystem.SetSample3DAttributes(bellSample, kBellMinDistance, 0.0f, 360, 360, 0);
      soundSystem.PlaySample(bellSample, 1);
    }
    const ResourceData ambient = FindSound(kAmbientSourceResource, "WAVE");
    if (ambient.data != nullptr) {
      for (BufferId& source : ambientSamples) {
        source = soundSystem.LoadSampleFromMemory(ambient.data, ambient.size, kPositionedSampleFlags);
        soundSystem.SetSample3DAttributes(source, kAmbientMinDistance, 0.0f, 360, 360, 50);
        soundSystem.PlaySample(source, 1);
      }
    }
  }
  log.Write("SoundSys Init Comlete.");
}

void SceneApp::ShutdownSound() {
  if (settings.Music || settings.SFX) soundSystem.Shutdown();
}
