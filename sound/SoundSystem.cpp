// SoundSystem: device set-up, the record lists, playback and 3D placement.
#include "SoundSystem.h"

#include <cstring>

#include "AudioLibrary.h"

// Constant-initialised, so they are ready before any static SoundSystem is built.
constinit std::vector<SampleRecord> g_sampleList;
// An id handed to a caller is an index into one of these two lists, so loads only append and frees
// only blank a slot; erasing a record would shift the ids after it.
constinit std::vector<StreamRecord> g_streamList;

namespace {

constexpr int kDefaultDevice = 1;
constexpr DWORD kMixRate = 44100;

// The entry points in g_audio are null without a library, so the methods check this, directly or
// through Sample and Stream, before calling one.
bool LibraryLoaded() { return g_audioLibrary != nullptr; }

// A name that always fits its field and is always terminated.
void CopyName(char (&target)[kSoundNameSize], const char* source) {
  // Stops one short of the field to leave room for the terminator; a null source gives an empty
  // name.
  const size_t length = source != nullptr ? strnlen(source, kSoundNameSize - 1) : 0;
  std::memcpy(target, source, length);
  target[length] = '\0';
}

// A failed load (handle 0) still takes a slot and returns its index, but with loaded at 0, so
// Sample or Stream later gives null for it. If two records exist and the third load fails, the
// caller gets id 2 and calls with it do nothing.
template <typename Record>
BufferId Append(std::vector<Record>* list, DWORD handle, const char* name) {
  Record record;
  record.handle = handle;
  CopyName(record.name, name);
  record.loaded = handle != 0 ? 1 : 0;
  list->push_back(record);
  return BufferId(list->size() - 1);
}

// Replays the placement kept in the record onto its current channel, because settings may have
// arrived before that channel existed. BASS holds 3D changes back until BASS_Apply3D.
void ApplyPlacement(const SampleRecord& record) {
  if (record.attributesGiven) {
    g_audio.BASS_ChannelSet3DAttributes(record.channel, BASS_3DMODE_NORMAL, record.minDistance, record.maxDistance,
                                        record.insideAngle, record.outsideAngle, record.outsideVolume);
  }
  if (record.positionGiven) {
    const BASS_3DVECTOR position = {record.position[0], record.position[1], record.position[2]};
    const BASS_3DVECTOR velocity = {record.velocity[0], record.velocity[1], record.velocity[2]};
    g_audio.BASS_ChannelSet3DPosition(record.channel, &position, nullptr, &velocity);
  }
  g_audio.BASS_Apply3D();
}

}  // namespace

// The lists are global, so building another SoundSystem empties them for every object and ends the
// meaning of ids given out before.
SoundSystem::SoundSystem() {
  g_sampleList.clear();
  g_streamList.clear();
}

// The pointer leads into the vector and may dangle after the next sample load, so use it at once
// and keep the id instead.
SampleRecord* SoundSystem::Sample(BufferId index) const {
  if (!LibraryLoaded() || index < 0 || size_t(index) >= g_sampleList.size()) return nullptr;
  SampleRecord* record = &g_sampleList[size_t(index)];
  return record->loaded ? record : nullptr;
}

StreamRecord* SoundSystem::Stream(BufferId index) const {
  if (!LibraryLoaded() || index < 0 || size_t(index) >= g_streamList.size()) return nullptr;
  StreamRecord* record = &g_streamList[size_t(index)];
  return record->loaded ? record : nullptr;
}

void SoundSystem::Init(HWND window) {
  if (!LoadAudioLibrary()) {
    enabled = 0;
    return;
  }
  BOOL opened = g_audio.BASS_Init(kDefaultDevice, kMixRate, BASS_DEVICE_3D, window, nullptr);
  // An output without 3D still plays everything else; the 3D calls then do nothing.
  if (!opened && g_audio.BASS_ErrorGetCode() == BASS_ERROR_NO3D) {
    // PlaySample reads this: without 3D output it does not hold a 3D sample back to wait for a
    // position.
    has3D = 0;
    opened = g_audio.BASS_Init(kDefaultDevice, kMixRate, 0, window, nullptr);
  }
  if (opened) {
    enabled = 1;
    g_audio.BASS_Start();
    const DWORD found = g_audio.BASS_GetVolume();
    // As a DWORD, -1 is 4294967295 and fails the test, so Shutdown then leaves the system volume
    // alone.
    volumeSaved = found <= 100 ? 1 : 0;  // -1: the library could not say
    savedSystemVolume = volumeSaved ? BYTE(found) : 0;
    // Needs enabled set above, since SetMasterVolume ignores calls while it is 0. The old volume
    // must already have been read, or Shutdown would restore our own.
    SetMasterVolume(masterVolume);
  }
  // In BASS a negative factor leaves the current value, so only the rolloff factor is set here.
  g_audio.BASS_Set3DFactors(-1.0f, 1.0f, -1.0f);
  g_audio.BASS_Apply3D();
  // Unloading comes last because the calls above, including those after a failed open, still go
  // through the table.
  if (!opened) {
    enabled = 0;
    UnloadAudioLibrary();
  }
}

void SoundSystem::SetMasterVolume(BYTE volume) {
  if (!enabled || !LibraryLoaded()) return;
  masterVolume = volume;
  g_audio.BASS_SetVolume(volume);
}

void SoundSystem::SetStreamVolume(BYTE volume) {
  streamVolume = volume;
  if (LibraryLoaded()) g_audio.BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, volume);
}

void SoundSystem::SetSampleVolume(BYTE volume) {
  sampleVolume = volume;
  if (LibraryLoaded()) g_audio.BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, volume);
}

// kNoBuffer means only that no library is loaded or the path is null; a file BASS rejects still
// yields an id. The 1 before the flags allows one simultaneous playback, matching the single
// channel in the record.
BufferId SoundSystem::LoadSampleFromFile(const char* path, DWORD flags) {
  if (!LibraryLoaded() || path == nullptr) return kNoBuffer;
  const BufferId index = Append(&g_sampleList, g_audio.BASS_SampleLoad(FALSE, path, 0, 0, 1, flags), path);
  g_sampleList.back().is3D = (flags & BASS_SAMPLE_3D) != 0 ? 1 : 0;
  return index;
}

BufferId SoundSystem::LoadSampleFromMemory(const void* data, DWORD length, DWORD flags) {
  if (!LibraryLoaded()) return kNoBuffer;
  const BufferId index = Append(&g_sampleList, g_audio.BASS_SampleLoad(TRUE, data, 0, length, 1, flags), "Sample");
  g_sampleList.back().is3D = (flags & BASS_SAMPLE_3D) != 0 ? 1 : 0;
  return index;
}

BufferId SoundSystem::LoadStreamFromFile(const char* path, DWORD flags) {
  if (!LibraryLoaded() || path == nullptr) return kNoBuffer;
  return Append(&g_streamList, g_audio.BASS_StreamCreateFile(FALSE, path, 0, 0, flags), path);
}

// BASS streams straight from this memory, so the caller must keep it valid until the stream is
// freed.
BufferId SoundSystem::LoadStreamFromMemory(const void* data, DWORD length, DWORD flags) {
  if (!LibraryLoaded()) return kNoBuffer;
  return Append(&g_streamList, g_audio.BASS_StreamCreateFile(TRUE, data, 0, length, flags), "Stream");
}

// A channel that is playing or paused is left as it is, so repeated calls do not restart the
// sound. Otherwise a channel is fetched anew and placed before it plays, so that it is not heard
// from a wrong spot first.
void SoundSystem::StartSample(SampleRecord* record, int loop) {
  if (g_audio.BASS_ChannelIsActive(record->channel) != BASS_ACTIVE_STOPPED) return;
  record->channel = g_audio.BASS_SampleGetChannel(record->handle, FALSE);
  if (record->is3D) ApplyPlacement(*record);
  g_audio.BASS_ChannelPlay(record->channel, TRUE);
  g_audio.BASS_ChannelSetFlags(record->channel, loop ? BASS_SAMPLE_LOOP : 0);
}

// A 3D sample without a position is only noted as pending, and the first SetSample3DPosition
// starts it. PlaySample(4, 1) followed by a position for 4 starts it looped; later plays start at
// once from the last position given.
void SoundSystem::PlaySample(BufferId index, int loop) {
  SampleRecord* record = Sample(index);
  if (record == nullptr) return;
  if (record->is3D && has3D && !record->positionGiven) {
    record->startPending = 1;
    record->startLoop = loop ? 1 : 0;
    return;
  }
  StartSample(record, loop);
}

void SoundSystem::PauseSample(BufferId index) {
  SampleRecord* record = Sample(index);
  if (record != nullptr && g_audio.BASS_ChannelIsActive(record->channel) != BASS_ACTIVE_STOPPED)
    g_audio.BASS_ChannelPause(record->channel);
}

// FALSE continues from where the channel paused; the activity test keeps a sample that has ended
// from being started again.
void SoundSystem::ResumeSample(BufferId index) {
  SampleRecord* record = Sample(index);
  if (record != nullptr && g_audio.BASS_ChannelIsActive(record->channel) != BASS_ACTIVE_STOPPED)
    g_audio.BASS_ChannelPlay(record->channel, FALSE);
}

void SoundSystem::StopSample(BufferId index) {
  SampleRecord* record = Sample(index);
  if (record == nullptr) return;
  // Cancels a start still waiting for its position, which the next SetSample3DPosition would
  // otherwise carry out.
  record->startPending = 0;
  if (g_audio.BASS_ChannelIsActive(record->channel) != BASS_ACTIVE_STOPPED) g_audio.BASS_ChannelStop(record->channel);
}

// These go to the current channel only and are not kept in the record, so StartSample does not
// send them again.
void SoundSystem::SetSampleAttributes(BufferId index, int frequency, int volume, int pan) {
  if (SampleRecord* record = Sample(index)) g_audio.BASS_ChannelSetAttributes(record->channel, frequency, volume, pan);
}

void SoundSystem::SetSample3DAttributes(BufferId index, float minDistance, float maxDistance, int insideAngle,
                                        int outsideAngle, int outsideVolume) {
  SampleRecord* record = Sample(index);
  if (record == nullptr) return;
  record->attributesGiven = 1;
  record->minDistance = minDistance;
  record->maxDistance = maxDistance;
  record->insideAngle = insideAngle;
  record->outsideAngle = outsideAngle;
  record->outsideVolume = outsideVolume;
  if (record->channel == 0) return;  // the playback that starts later takes them
  g_audio.BASS_ChannelSet3DAttributes(record->channel, BASS_3DMODE_NORMAL, minDistance, maxDistance, insideAngle,
                                      outsideAngle, outsideVolume);
  g_audio.BASS_Apply3D();
}

void SoundSystem::SetSample3DPosition(BufferId index, float x, float y, float z, float vx, float vy, float vz) {
  SampleRecord* record = Sample(index);
  if (record == nullptr) return;
  record->position[0] = x;
  record->position[1] = y;
  record->position[2] = z;
  record->velocity[0] = vx;
  record->velocity[1] = vy;
  record->velocity[2] = vz;
  record->positionGiven = 1;
  if (record->startPending) {
    // Cleared first so that later positions only move the sound. StartSample sends the position
    // stored above, hence the return.
    record->startPending = 0;
    StartSample(record, record->startLoop);
    return;
  }
  if (record->channel == 0) return;
  const BASS_3DVECTOR position = {x, y, z}, velocity = {vx, vy, vz};
  g_audio.BASS_ChannelSet3DPosition(record->channel, &position, nullptr, &velocity);
  g_audio.BASS_Apply3D();
}

// The slot is blanked, not removed: after freeing 2, id 3 still means the same sample.
void SoundSystem::FreeSample(BufferId index) {
  SampleRecord* record = Sample(index);
  if (record == nullptr) return;
  g_audio.BASS_SampleFree(record->handle);
  *record = SampleRecord{};
}

// A stream's handle is its own channel. Unlike PlaySample, this restarts from the beginning even
// while the stream is playing.
void SoundSystem::PlayStream(BufferId index, int loop) {
  StreamRecord* record = Stream(index);
  if (record == nullptr) return;
  g_audio.BASS_ChannelPlay(record->handle, TRUE);
  g_audio.BASS_ChannelSetFlags(record->handle, loop ? BASS_SAMPLE_LOOP : 0);
}

void SoundSystem::PauseStream(BufferId index) {
  if (StreamRecord* record = Stream(index)) g_audio.BASS_ChannelPause(record->handle);
}

void SoundSystem::ResumeStream(BufferId index) {
  if (StreamRecord* record = Stream(index)) g_audio.BASS_ChannelPlay(record->handle, FALSE);
}

void SoundSystem::StopStream(BufferId index) {
  if (StreamRecord* record = Stream(index)) g_audio.BASS_ChannelStop(record->handle);
}

// The sync handle is not kept, so each call adds another sync. BASS may run the callback on a
// thread of its own.
void SoundSystem::SetStreamSync(BufferId index, DWORD type, SYNCPROC* callback) {
  if (StreamRecord* record = Stream(index)) g_audio.BASS_ChannelSetSync(record->handle, type, 0, callback, nullptr);
}

void SoundSystem::FreeStream(BufferId index) {
  StreamRecord* record = Stream(index);
  if (record == nullptr) return;
  g_audio.BASS_StreamFree(record->handle);
  *record = StreamRecord{};
}

// The volume is restored first, while enabled is still 1 and the device open. A second call
// returns at once.
void SoundSystem::Shutdown() {
  if (!enabled || !LibraryLoaded()) return;
  if (volumeSaved) SetMasterVolume(savedSystemVolume);
  for (SampleRecord& record : g_sampleList) {
    if (record.handle != 0) {
      g_audio.BASS_SampleStop(record.handle);
      g_audio.BASS_SampleFree(record.handle);
    }
    record.handle = 0;  // the records stay; their handles die with the library
    record.loaded = 0;
    record.channel = 0;
    record.startPending = 0;
  }
  for (StreamRecord& record : g_streamList) {
    if (record.handle != 0) g_audio.BASS_StreamFree(record.handle);
    record.handle = 0;
    record.loaded = 0;
  }
  // The device must be released before the unload, which empties the table these calls go through.
  g_audio.BASS_Stop();
  g_audio.BASS_Free();
  UnloadAudioLibrary();
  enabled = 0;
}
