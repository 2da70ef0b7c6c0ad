// The audio library's output: opening and closing it, the master and global volumes, the 3D
// factors and BASS_Apply3D.
#include <AL/alext.h>

#include <cstdlib>

#include "AudioEngine.h"
#include "Debug.h"

namespace audio {
namespace {

// One per thread, so a failure on one thread cannot overwrite the code another is about to read.
thread_local int t_lastError = BASS_OK;

constexpr ALCint kStereoSources = 16;
constexpr float kSpeedOfSound = 343.3f;  // metres per second

// Every source, listener and context property change between the two calls lands at once.
void BeginBatch(const Library& library) {
  // The extension's functions are called only if BASS_Init found it; otherwise each change takes
  // effect as it is made.
  if (library.deferredUpdates) alDeferUpdatesSOFT();
}
// Has to follow every BeginBatch, since deferred changes are not heard until updates are
// processed.
void EndBatch(const Library& library) {
  if (library.deferredUpdates) alProcessUpdatesSOFT();
}

// Opens the default device and makes its context current. On failure both pointers are null again,
// so IsOpen stays false and BASS_Init can be tried anew.
bool OpenOutput(Library& library, DWORD freq) {
  library.device = alcOpenDevice(nullptr);
  if (library.device == nullptr) return false;
  const ALCint attributes[] = {ALC_FREQUENCY, ALCint(freq), ALC_STEREO_SOURCES, kStereoSources, 0};
  // The list is key and value pairs ended by 0. With freq 0 the pointer skips the first pair,
  // leaving {ALC_STEREO_SOURCES, 16, 0}, and the device picks its own rate.
  library.context = alcCreateContext(library.device, freq != 0 ? attributes : attributes + 2);
  if (library.context == nullptr || !alcMakeContextCurrent(library.context)) {
    // The context exists here if only making it current failed. It must go before the device,
    // which cannot be closed while it still has contexts.
    if (library.context != nullptr) alcDestroyContext(library.context);
    alcCloseDevice(library.device);
    library.context = nullptr;
    library.device = nullptr;
    return false;
  }
  return true;
}

// With OpenAL every output positions mono sources; one that offers none has no 3D.
bool OutputHas3D(const Library& library) {
  // Starts at 0 so that a query that fails counts as no mono sources.
  ALCint monoSources = 0;
  alcGetIntegerv(library.device, ALC_MONO_SOURCES, 1, &monoSources);
  return monoSources > 0;
}

// The order is fixed by OpenAL: the context is released as current, then destroyed, then its
// device closed. Nulling the context is what makes IsOpen false.
void CloseOutput(Library& library) {
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(library.context);
  alcCloseDevice(library.device);
  library.context = nullptr;
  library.device = nullptr;
}

// Speed of sound and Doppler factor belong to the whole context. Rolloff is a property of each
// source in OpenAL, so it is not set here.
void ApplyFactors(const Library& library) {
  alSpeedOfSound(kSpeedOfSound * library.distanceFactor);
  alDopplerFactor(library.dopplerFactor);
}

// Frees everything and closes the output; the caller holds the lock.
void FreeAll(std::unique_lock<std::mutex>& lock, Library& library) {
  // The thread is stopped first, since it works on the streams freed next. It is handed the
  // caller's lock, which is why callers hold a unique_lock and not a lock_guard.
  StopStreamThread(lock, library);
  library.streams.ForEach([](DWORD, Stream& stream) { FreeStreamObject(stream); });
  // Clearing a table moves on the generation of each slot in use, so handles from before BASS_Free
  // do not find objects made after the next BASS_Init.
  library.streams.Clear();
  library.samples.ForEach([&](DWORD, Sample& sample) { FreeSampleObject(library, sample); });
  library.samples.Clear();
  library.channels.Clear();
  // Comes last, because sources and buffers can only be deleted while their context is current.
  CloseOutput(library);
}

}  // namespace

// A process that ends (or unloads the library) without BASS_Free still closes the output, so a
// wave file gets its header, and joins the stream thread before OpenAL goes.
Library::~Library() {
  // A local, so it releases the mutex before the mutex member itself is destroyed.
  std::unique_lock<std::mutex> lock(mutex);
  if (IsOpen()) FreeAll(lock, *this);
}

Library& TheLibrary() {
  // Built on the first call, which C++ makes safe even when several threads arrive together.
  static Library library;
  return library;
}

void SetError(int code) { t_lastError = code; }

}  // namespace audio

using namespace audio;

BASSDEF(int) BASS_ErrorGetCode() { return t_lastError; }

BASSDEF(BOOL) BASS_Init(int device, DWORD freq, DWORD flags, HWND, const void*) {
  Library& library = TheLibrary();
  std::unique_lock<std::mutex> lock(library.mutex);
  TRACE("audio", "device %d, %u Hz, flags 0x%x", device, freq, flags);
  if (library.IsOpen()) return Fail(BASS_ERROR_ALREADY, FALSE);
  // Both 1 and -1 mean the default device; every other number, 0 included, is refused.
  if (device != 1 && device != -1) return Fail(BASS_ERROR_DEVICE, FALSE);
  if (freq > 192000) return Fail(BASS_ERROR_ILLPARAM, FALSE);
  if (!OpenOutput(library, freq)) {
    WARN("audio", "no output device could be opened");
    return Fail(BASS_ERROR_DRIVER, FALSE);
  }
  const bool want3D = (flags & BASS_DEVICE_3D) != 0;
  if (want3D && !OutputHas3D(library)) {
    // The output is already open at this point and has to be closed again, or the next BASS_Init
    // would report BASS_ERROR_ALREADY.
    CloseOutput(library);
    return Fail(BASS_ERROR_NO3D, FALSE);
  }
  library.with3D = want3D;
  // Asked only now because the query needs a current context.
  library.deferredUpdates = alIsExtensionPresent("AL_SOFT_deferred_updates") == AL_TRUE;
  // These start afresh with each output, whereas the sample and stream volumes are left as
  // BASS_SetConfig set them.
  library.masterVolume = 100;
  library.distanceFactor = library.rolloffFactor = library.dopplerFactor = 1.0f;
  library.factorsDirty = false;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alListenerf(AL_GAIN, 1.0f);
  ApplyFactors(library);
  // Started last, once the state above is complete, and still under the lock.
  StartStreamThread(library);
  // Fail with BASS_OK is the usual way out on success: it clears this thread's error and returns
  // the result.
  return Fail(BASS_OK, TRUE);
}

BASSDEF(BOOL) BASS_Free() {
  Library& library = TheLibrary();
  std::unique_lock<std::mutex> lock(library.mutex);
  if (!library.IsOpen()) return Fail(BASS_ERROR_INIT, FALSE);
  // A sync procedure runs on the stream thread, which cannot wait for itself to end.
  if (std::this_thread::get_id() == library.streamThread.get_id()) return Fail(BASS_ERROR_NOTAVAIL, FALSE);
  FreeAll(lock, library);
  return Fail(BASS_OK, TRUE);
}

BASSDEF(BOOL) BASS_Stop() {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> lock(library.mutex);
  if (!library.IsOpen()) return Fail(BASS_ERROR_INIT, FALSE);
  // Only voices playing now are marked, so those the caller paused earlier stay paused after
  // BASS_Start.
  library.channels.ForEach([](DWORD, Channel& channel) {
    if (SourceActivity(channel.voice) == BASS_ACTIVE_PLAYING) {
      alSourcePause(channel.voice.source);
      channel.voice.heldByStop = true;
    }
  });
  library.streams.ForEach([](DWORD, Stream& stream) {
    if (stream.state == Stream::State::Playing) {
      PauseStream(stream);
      stream.voice.heldByStop = true;
    }
  });
  return Fail(BASS_OK, TRUE);
}

BASSDEF(BOOL) BASS_Start() {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> lock(library.mutex);
  if (!library.IsOpen()) return Fail(BASS_ERROR_INIT, FALSE);
  library.channels.ForEach([](DWORD, Channel& channel) {
    if (channel.voice.heldByStop && SourceActivity(channel.voice) == BASS_ACTIVE_PAUSED)
      alSourcePlay(channel.voice.source);
    // Cleared on every channel, resumed or not, so that one BASS_Start uses up the marks of the
    // BASS_Stop before it.
    channel.voice.heldByStop = false;
  });
  library.streams.ForEach([&](DWORD handle, Stream& stream) {
    // Passing false for restart continues the stream from where it was paused.
    if (stream.voice.heldByStop && stream.state == Stream::State::Paused) PlayStream(library, handle, stream, false);
    stream.voice.heldByStop = false;
  });
  return Fail(BASS_OK, TRUE);
}

BASSDEF(DWORD) BASS_GetVolume() {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> lock(library.mutex);
  if (!library.IsOpen()) return Fail(BASS_ERROR_INIT, DWORD(-1));
  return Fail(BASS_OK, DWORD(library.masterVolume));
}

BASSDEF(BOOL) BASS_SetVolume(DWORD volume) {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> lock(library.mutex);
  if (!library.IsOpen()) return Fail(BASS_ERROR_INIT, FALSE);
  // The parameter is unsigned, so a negative argument arrives as a huge number and fails this test
  // too.
  if (volume > 100) return Fail(BASS_ERROR_ILLPARAM, FALSE);
  library.masterVolume = int(volume);
  // The listener's gain scales the whole mix, so no voice needs updating; a volume of 50 gives
  // 0.5.
  alListenerf(AL_GAIN, float(volume) / 100.0f);
  return Fail(BASS_OK, TRUE);
}

BASSDEF(BOOL) BASS_SetConfig(DWORD option, DWORD value) {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> lock(library.mutex);
  if (option != BASS_CONFIG_GVOL_SAMPLE && option != BASS_CONFIG_GVOL_STREAM) return Fail(BASS_ERROR_ILLTYPE, FALSE);
  if (value > 100) return Fail(BASS_ERROR_ILLPARAM, FALSE);
  (option == BASS_CONFIG_GVOL_SAMPLE ? library.sampleVolume : library.streamVolume) = int(value);
  // The setting is accepted while the library is closed. Only an open output has voices whose gain
  // must be worked out again.
  if (library.IsOpen()) {
    library.channels.ForEach([&](DWORD, Channel& channel) { ApplyGain(library, channel.voice); });
    library.streams.ForEach([&](DWORD, Stream& stream) { ApplyGain(library, stream.voice); });
  }
  return Fail(BASS_OK, TRUE);
}

BASSDEF(BOOL) BASS_Set3DFactors(float distanceFactor, float rolloffFactor, float dopplerFactor) {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> lock(library.mutex);
  if (!library.IsOpen()) return Fail(BASS_ERROR_INIT, FALSE);
  if (!library.with3D) return Fail(BASS_ERROR_NO3D, FALSE);
  // The distance factor must be above 0, while rolloff and Doppler may be 0, which switches the
  // effect off. Values outside these ranges keep the current factor.
  if (distanceFactor > 0.0f) library.distanceFactor = distanceFactor;
  if (rolloffFactor >= 0.0f) library.rolloffFactor = rolloffFactor;
  if (dopplerFactor >= 0.0f) library.dopplerFactor = dopplerFactor;
  library.factorsDirty = true;
  return Fail(BASS_OK, TRUE);
}

BASSDEF(void) BASS_Apply3D() {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> lock(library.mutex);
  if (!library.IsOpen()) return SetError(BASS_ERROR_INIT);
  BeginBatch(library);
  // Copied before the flag is cleared, because the lambda below still needs to know whether the
  // factors changed.
  const bool factors = library.factorsDirty;
  if (factors) ApplyFactors(library);
  library.factorsDirty = false;
  auto apply = [&](Voice& voice) {
    // New factors affect positioned voices even if they have not moved; flat ones are touched only
    // when their own placement is dirty.
    if (voice.placementDirty || (factors && voice.positioned)) ApplyPlacement(library, &voice);
  };
  library.channels.ForEach([&](DWORD, Channel& channel) { apply(channel.voice); });
  library.streams.ForEach([&](DWORD, Stream& stream) { apply(stream.voice); });
  EndBatch(library);
  SetError(BASS_OK);
}
