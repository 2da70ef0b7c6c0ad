// SoundSystem: the wrapper over the audio library that the scene's sounds use.
//
// The library, its output device and the two record lists below are process-wide: one
// instance opens the device (Init) and closes it (Shutdown), and any other instance loads and
// plays through the same device without an Init of its own. Samples and streams are addressed by
// their index in their list (a BufferId, -1 for none); an operation given an index outside the
// list, or one whose record the library refused, does nothing. While no library is loaded
// (before Init, after Shutdown, or when Init failed) every operation does nothing and the load
// operations return -1.
//
// Positions are in the camera's view space (x right, y up, z ahead), as the listener stays at
// the origin looking down +z. A positioned (3D) sample that is played before it was given any
// position starts when its first position arrives, so it is never heard from the wrong place.
#pragma once

#include <windows.h>

#include <bass.h>

#include <vector>

#include "TextureSlot.h"

constexpr int kSoundNameSize = 128;  // characters of a record's name, with its terminator

struct SampleRecord {
  HSAMPLE handle = 0;          // the library's sample, 0 when it refused the data (or was freed)
  char name[kSoundNameSize] = {};  // the file path (cut to fit), or "Sample" from memory
  BYTE loaded = 0;             // handle is nonzero
  HCHANNEL channel = 0;        // the channel of the last playback, 0 before the first
  float position[3] = {};      // last 3D position given, view space
  float velocity[3] = {};      // last 3D velocity given, units per second
  // Kept so a playback that starts later (see above) starts with them.
  BYTE is3D = 0;               // loaded with BASS_SAMPLE_3D
  BYTE positionGiven = 0;
  BYTE startPending = 0;       // PlaySample waits for the first position
  BYTE startLoop = 0;          // ... and then plays looping
  BYTE attributesGiven = 0;
  float minDistance = 0.0f, maxDistance = 0.0f;
  int insideAngle = 0, outsideAngle = 0, outsideVolume = 0;
};

struct StreamRecord {
  HSTREAM handle = 0;          // the library's stream, which is also its channel; 0 when refused
  char name[kSoundNameSize] = {};  // the file path (cut to fit), or "Stream" from memory
  BYTE loaded = 0;
  float position[3] = {};      // kept for symmetry with samples; nothing writes them
  float velocity[3] = {};
};

// The records of every SoundSystem. A freed record stays in its place (unloaded), so the
// indices callers hold keep naming the same sound.
extern std::vector<SampleRecord> g_sampleList;
extern std::vector<StreamRecord> g_streamList;

class SoundSystem {
 public:
  // The fields' initial values; empties both lists (no instance exists after a load).
  SoundSystem();

  // Loads the library and opens the default output with 3D at 44.1 kHz; without 3D when the
  // output has none. When the library cannot be loaded or no output opens, `enabled` is cleared,
  // the library is unloaded again (its file deleted) and the system stays silent.
  void Init(HWND window);
  // Only while `enabled`: masterVolume = volume and the library's master volume (a gain inside
  // the library; the system's mixer is never touched).
  void SetMasterVolume(BYTE volume);
  // The global stream and sample volumes, 0..100.
  void SetStreamVolume(BYTE volume);
  void SetSampleVolume(BYTE volume);

  // The new record's index, also when the library refused the data (the record is then
  // unloaded); -1 while no library is loaded. `flags` are the library's sample flags.
  BufferId LoadSampleFromFile(const char* path, DWORD flags);
  BufferId LoadSampleFromMemory(const void* data, DWORD length, DWORD flags);
  // A stream from memory reads that memory for as long as it lives.
  BufferId LoadStreamFromFile(const char* path, DWORD flags);
  BufferId LoadStreamFromMemory(const void* data, DWORD length, DWORD flags);

  // Starts a playback unless the last one still plays; loops when `loop` is nonzero.
  void PlaySample(BufferId index, int loop);
  void PauseSample(BufferId index);
  void ResumeSample(BufferId index);
  void StopSample(BufferId index);
  // Rate in Hz, volume 0..100 and pan -100..100 of the last playback (the library's -1 / -101
  // leave one unchanged).
  void SetSampleAttributes(BufferId index, int frequency, int volume, int pan);
  // Minimum distance (full volume within it), maximum distance (0: none), cone angles in
  // degrees and outside volume 0..100.
  void SetSample3DAttributes(BufferId index, float minDistance, float maxDistance, int insideAngle, int outsideAngle,
                             int outsideVolume);
  // Position in view space and velocity in units per second.
  void SetSample3DPosition(BufferId index, float x, float y, float z, float vx, float vy, float vz);
  // Frees the sample; its record stays, unloaded.
  void FreeSample(BufferId index);

  // From the start; loops when `loop` is nonzero.
  void PlayStream(BufferId index, int loop);
  void PauseStream(BufferId index);
  void ResumeStream(BufferId index);
  void StopStream(BufferId index);
  void SetStreamSync(BufferId index, DWORD type, SYNCPROC* callback);
  void FreeStream(BufferId index);

  // Only while `enabled`: gives the library's master volume back what Init found (when it found
  // one), frees every sample and stream (the records stay, unloaded), closes the output and
  // unloads the library, deleting its temporary file.
  void Shutdown();

  // --- Fields, in order ---
  int32_t enabled = 1;       // the device is usable; cleared when it cannot be opened and by Shutdown
  int32_t has3D = 1;         // cleared when the output lacks 3D support
  BYTE masterVolume = 100;   // 0..100
  BYTE savedSystemVolume = 0;  // the library's master volume found by Init
  BYTE streamVolume = 100;   // 0..100
  BYTE sampleVolume = 100;   // 0..100
  BYTE volumeSaved = 0;      // savedSystemVolume holds a value Init read

 private:
  SampleRecord* Sample(BufferId index) const;
  StreamRecord* Stream(BufferId index) const;
  void StartSample(SampleRecord* record, int loop);
};
