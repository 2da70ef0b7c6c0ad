// The audio library's private state: handle tables, samples, channels and streams over
// OpenAL sources, and the one process-wide library object.
//
// Every entry point takes `Library::mutex` for its whole call; the stream thread takes it for
// each refill. Sync procedures are called with it released.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <bass.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "AudioFormats.h"

namespace audio {

// --- Handles ---------------------------------------------------------------------------------
// A handle is kind (4 bits) | generation (12 bits) | slot (16 bits); 0 is never a handle, and a
// freed slot's next object gets another generation, so a stale handle finds nothing.
enum HandleKind : DWORD { kSampleHandle = 1, kChannelHandle = 2, kStreamHandle = 3, kSyncHandle = 4 };

inline DWORD KindOf(DWORD handle) { return handle >> 28; }

template <typename T>
class HandleTable {
 public:
  explicit HandleTable(HandleKind kind) : kind_(kind) {}

  // 0 when every slot is taken; `object` is then left with the caller.
  DWORD Add(std::unique_ptr<T>&& object) {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].object == nullptr) return Place(i, std::move(object));
    if (slots_.size() >= kMaxSlots) return 0;
    slots_.push_back({});
    return Place(slots_.size() - 1, std::move(object));
  }
  T* Find(DWORD handle) const {
    const size_t slot = handle & 0xFFFFu;
    if (KindOf(handle) != kind_ || slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    return s.object != nullptr && s.generation == ((handle >> 16) & 0xFFFu) ? s.object.get() : nullptr;
  }
  std::unique_ptr<T> Remove(DWORD handle) {
    if (Find(handle) == nullptr) return nullptr;
    Slot& s = slots_[handle & 0xFFFFu];
    s.generation = s.generation == 0xFFFu ? 1 : s.generation + 1;
    return std::move(s.object);
  }
  // f(handle, object) for every live object.
  template <typename F>
  void ForEach(F f) {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].object != nullptr) f(HandleOf(i), *slots_[i].object);
  }
  void Clear() {
    for (Slot& s : slots_) {
      if (s.object != nullptr) s.generation = s.generation == 0xFFFu ? 1 : s.generation + 1;
      s.object.reset();
    }
  }

 private:
  static constexpr size_t kMaxSlots = 0x10000;
  struct Slot {
    std::unique_ptr<T> object;
    DWORD generation = 1;
  };
  DWORD HandleOf(size_t slot) const { return DWORD(kind_) << 28 | slots_[slot].generation << 16 | DWORD(slot); }
  DWORD Place(size_t slot, std::unique_ptr<T>&& object) {
    slots_[slot].object = std::move(object);
    return HandleOf(slot);
  }

  HandleKind kind_;
  std::vector<Slot> slots_;
};

// --- Channels ----------------------------------------------------------------------------------
struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// What BASS_ChannelSet3DAttributes and BASS_ChannelSet3DPosition recorded; OpenAL gets it at
// BASS_Apply3D (and when a channel is made).
struct Placement {
  int mode = BASS_3DMODE_NORMAL;
  float minDistance = 1.0f;
  float maxDistance = 0.0f;  // 0: none
  int insideAngle = 360, outsideAngle = 360, outsideVolume = 100;
  Vec3 position, orientation, velocity;  // left-handed, as the caller gives them
};

// One OpenAL source and how it should sound; a sample's channel or a stream.
struct Voice {
  ALuint source = 0;
  bool isStream = false;
  bool positioned = false;  // a 3D sample's channel on an output opened with 3D
  bool loop = false;
  int channels = 1;
  int dataRate = 44100;     // frames per second of the data
  int frequency = 0;        // playback rate set by the caller, 0 for the data's own
  int volume = 100;         // 0..100
  int pan = 0;              // -100..100
  Placement placement;
  bool placementDirty = false;
  bool heldByStop = false;  // paused by BASS_Stop, resumed by BASS_Start
  uint64_t startSerial = 0; // order of the last start, for BASS_SAMPLE_OVER_POS
};

struct Sample {
  PcmFormat format;
  ALuint buffer = 0;
  DWORD flags = 0;
  DWORD maxPlaybacks = 1;
  std::vector<DWORD> channels;  // handles of the playbacks made so far
};

struct Channel {
  DWORD sample = 0;
  Voice voice;
};

struct Sync {
  HSYNC handle = 0;
  DWORD type = 0;
  SYNCPROC* proc = nullptr;
  void* user = nullptr;
};

constexpr int kStreamBuffers = 4;
constexpr size_t kStreamBufferFrames = 8192;  // about 190 ms at 44.1 kHz each

struct Stream {
  Voice voice;
  std::vector<uint8_t> ownedData;  // a stream from a file holds the file here
  StreamDecoder decoder;
  ALuint buffers[kStreamBuffers] = {};
  enum class State { Stopped, Playing, Paused } state = State::Stopped;
  bool endOfData = false;  // everything decoded and queued; stops when drained
  std::vector<Sync> syncs;
  std::vector<uint8_t> scratch;  // one buffer's worth of decoded bytes
};

// A sync that fired, to be called once the lock is released.
struct FiredSync {
  SYNCPROC* proc;
  HSYNC handle;
  DWORD channel;
  void* user;
};

// --- The library ---------------------------------------------------------------------------
struct Library {
  ~Library();
  std::mutex mutex;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool with3D = false;        // opened with BASS_DEVICE_3D
  bool deferredUpdates = false;  // AL_SOFT_deferred_updates is there to batch BASS_Apply3D
  int masterVolume = 100;
  int sampleVolume = 100, streamVolume = 100;  // survive BASS_Free, like any configuration
  float distanceFactor = 1.0f, rolloffFactor = 1.0f, dopplerFactor = 1.0f;
  bool factorsDirty = false;
  uint64_t nextStartSerial = 1;
  HandleTable<Sample> samples{kSampleHandle};
  HandleTable<Channel> channels{kChannelHandle};
  HandleTable<Stream> streams{kStreamHandle};
  DWORD nextSyncSlot = 1;

  std::thread streamThread;
  std::condition_variable wake;
  bool stopThread = false;
  std::vector<FiredSync> firedSyncs;  // called by the stream thread with the lock released

  bool IsOpen() const { return context != nullptr; }
};

// The one library object, destroyed when the process ends or the library is unloaded.
Library& TheLibrary();

// The code BASS_ErrorGetCode reports on this thread.
void SetError(int code);
// Sets `code` and returns `result`, for one-line failures.
template <typename R>
R Fail(int code, R result) {
  SetError(code);
  return result;
}

// --- Voices (Voice.cpp) ----------------------------------------------------------------------
// OpenAL's buffer format for PCM of `format`.
ALenum AlFormatOf(const PcmFormat& format);
// A new source set up for `voice` (flat or positioned, gain, rate, placement); false when
// OpenAL has no source left.
bool CreateSource(Library& library, Voice* voice);
void DeleteSource(Voice* voice);
void ApplyGain(const Library& library, const Voice& voice);
void ApplyRate(const Voice& voice);
void ApplyPlacement(const Library& library, Voice* voice);
// BASS_ACTIVE_* of a sample's channel from its source.
DWORD SourceActivity(const Voice& voice);
// The voice behind any channel handle (a sample's channel or a stream); null for others.
Voice* FindVoice(Library& library, DWORD handle);
// Distance of a positioned voice from the listener, for BASS_SAMPLE_OVER_DIST.
float DistanceFromListener(const Voice& voice);

// --- Streams (Streams.cpp) ---------------------------------------------------------------------
void StartStreamThread(Library& library);
void StopStreamThread(std::unique_lock<std::mutex>& lock, Library& library);
bool PlayStream(Library& library, DWORD handle, Stream& stream, bool restart);
void PauseStream(Stream& stream);
void StopStream(Stream& stream);
DWORD StreamActivity(const Stream& stream);
void FreeStreamObject(Stream& stream);

// --- Samples (Samples.cpp) -------------------------------------------------------------------
void FreeSampleObject(Library& library, Sample& sample);
// The bytes a load call names: the caller's memory (mem), or the file read into `owned`.
// BASS_OK or the error code.
int TakeData(BOOL mem, const void* file, DWORD offset, DWORD length, std::vector<uint8_t>* owned,
             const uint8_t** data, size_t* size);
int ErrorOfFormat(FormatStatus status);

}  // namespace audio
