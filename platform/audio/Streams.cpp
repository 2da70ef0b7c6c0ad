// Streams: decoded a buffer at a time into a queue of OpenAL buffers by the library's own
// thread, so a long piece of music never sits decoded in memory. A looping stream rewinds its
// decoder inside the buffer being filled, so the loop point has no gap.
#include <chrono>

#include "AudioEngine.h"
#include "Debug.h"

namespace audio {
namespace {

constexpr auto kServicePeriod = std::chrono::milliseconds(20);  // well inside one buffer's length

// Only records the calls, since the lock is held here; StreamThreadMain makes them later with it
// released. They are recorded when the decoder runs out, so sound queued earlier may still be
// playing.
void FireEndSyncs(Library& library, DWORD handle, const Stream& stream) {
  for (const Sync& sync : stream.syncs)
    if (sync.type == BASS_SYNC_END) library.firedSyncs.push_back({sync.proc, sync.handle, handle, sync.user});
}

// Decodes up to one buffer's worth into `buffer` and queues it; false when nothing was left.
bool FillBuffer(Library& library, DWORD handle, Stream& stream, ALuint buffer) {
  const PcmFormat& format = stream.decoder.Format();
  const size_t frameBytes = size_t(format.FrameBytes());
  size_t frames = 0;
  bool rewoundEmpty = false;  // a rewind that gave nothing would loop for ever
  // One buffer may span the loop point. If 300 frames are left and looping is on, the first Read
  // gives 300, the next gives 0 and causes a rewind, and the one after writes the start of the
  // data from frame 300 on.
  while (frames < kStreamBufferFrames && !stream.endOfData) {
    const size_t got = stream.decoder.Read(stream.scratch.data() + frames * frameBytes, kStreamBufferFrames - frames);
    frames += got;
    if (got > 0) {
      rewoundEmpty = false;
      continue;
    }
    FireEndSyncs(library, handle, stream);
    // The order matters: the decoder is rewound only for a looping stream whose last rewind did
    // produce data.
    if (!stream.voice.loop || rewoundEmpty || !stream.decoder.Rewind()) {
      // Frames decoded before the end was met are still queued below as a short last buffer.
      stream.endOfData = true;
      break;
    }
    rewoundEmpty = true;
  }
  // The buffer is left unqueued, so the queue shrinks by one.
  if (frames == 0) return false;
  // alBufferData copies the samples, which is why one scratch block can serve all the stream's
  // buffers in turn.
  alBufferData(buffer, AlFormatOf(format), stream.scratch.data(), ALsizei(frames * frameBytes), format.rate);
  alSourceQueueBuffers(stream.voice.source, 1, &buffer);
  return true;
}

// Stopping first marks the whole queue as processed; OpenAL rejects a change of AL_BUFFER while
// the source plays or is paused. Setting it to 0 then releases all queued buffers for refilling or
// deletion.
void UnqueueAll(Stream& stream) {
  alSourceStop(stream.voice.source);
  alSourcei(stream.voice.source, AL_BUFFER, 0);
}

// Refills what has played, restarts a source that ran dry, and ends a drained stream.
void ServiceStream(Library& library, DWORD handle, Stream& stream) {
  if (stream.state != Stream::State::Playing) return;
  const ALuint source = stream.voice.source;
  ALint processed = 0;
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  // After the end of the data, played buffers are taken off without being refilled, so the queue
  // drains. FillBuffer may set endOfData part way through this loop, which is why it is tested for
  // each buffer.
  for (; processed > 0; --processed) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source, 1, &buffer);
    if (!stream.endOfData) FillBuffer(library, handle, stream, buffer);
  }
  ALint queued = 0, state = AL_STOPPED;
  alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  // The source is asked after the refill. stream.state is the library's own view and stays Playing
  // through a dry spell; it becomes Stopped once the data has ended and the queue is empty, so the
  // last short buffer is not cut off.
  if (state == AL_PLAYING) return;
  if (queued > 0) {
    TRACE("audio", "stream %08x ran dry; playing on", handle);
    alSourcePlay(source);
  } else if (stream.endOfData) {
    stream.state = Stream::State::Stopped;
  }
}

// Holds the library's lock while servicing streams and gives it up while waiting and while running
// sync procedures.
void StreamThreadMain(Library* library) {
  std::unique_lock<std::mutex> lock(library->mutex);
  while (!library->stopThread) {
    library->streams.ForEach([&](DWORD handle, Stream& stream) { ServiceStream(*library, handle, stream); });
    if (!library->firedSyncs.empty()) {
      std::vector<FiredSync> calls;
      // The swap moves the pending calls to a local list, so that entries added while the lock is
      // released do not disturb the loop over it.
      calls.swap(library->firedSyncs);
      // Sync procedures may call the library, whose entry points take this same mutex; calling
      // them with it held would deadlock.
      lock.unlock();
      for (const FiredSync& call : calls) call.proc(call.handle, call.channel, 0, call.user);
      lock.lock();
      // Goes back to test stopThread, which may have been set while the lock was released, before
      // waiting again.
      continue;
    }
    // The wait releases the lock, which lets the entry points in between passes. A set stopThread
    // ends it early.
    library->wake.wait_for(lock, kServicePeriod, [&] { return library->stopThread; });
  }
}

}  // namespace

void StartStreamThread(Library& library) {
  library.stopThread = false;
  library.streamThread = std::thread(StreamThreadMain, &library);
}

// The caller passes in its held lock and gets it back held, but it is released in between, so
// library state may change during the call.
void StopStreamThread(std::unique_lock<std::mutex>& lock, Library& library) {
  if (!library.streamThread.joinable()) return;
  library.stopThread = true;
  library.wake.notify_all();
  // The stream thread needs the mutex to leave its wait and see stopThread; joining with the lock
  // held would never return.
  lock.unlock();
  library.streamThread.join();
  lock.lock();
  library.stopThread = false;
  // Sync calls recorded but not yet made are dropped.
  library.firedSyncs.clear();
}

// A playing stream is left alone and a paused one resumes with its queue intact, unless restart is
// set. In the remaining cases the queue is emptied and filled again from the start of the data.
bool PlayStream(Library& library, DWORD handle, Stream& stream, bool restart) {
  if (!restart && stream.state == Stream::State::Playing) return true;
  if (!restart && stream.state == Stream::State::Paused) {
    stream.state = Stream::State::Playing;
    alSourcePlay(stream.voice.source);
    return true;
  }
  // Has to come before the refill, since OpenAL does not accept new data for a buffer that is
  // still queued.
  UnqueueAll(stream);
  stream.endOfData = false;
  if (!stream.decoder.Rewind()) return false;
  // Short data may fill fewer than all the buffers; the rest stay unqueued.
  for (ALuint buffer : stream.buffers)
    if (!FillBuffer(library, handle, stream, buffer)) break;
  stream.state = Stream::State::Playing;
  alSourcePlay(stream.voice.source);
  library.wake.notify_all();
  return true;
}

// ServiceStream skips streams that are not Playing, so the queue is kept as it is until PlayStream
// resumes it.
void PauseStream(Stream& stream) {
  if (stream.state != Stream::State::Playing) return;
  alSourcePause(stream.voice.source);
  stream.state = Stream::State::Paused;
}

// The decoder keeps its position; PlayStream rewinds it on the next start.
void StopStream(Stream& stream) {
  UnqueueAll(stream);
  stream.state = Stream::State::Stopped;
}

DWORD StreamActivity(const Stream& stream) {
  switch (stream.state) {
    case Stream::State::Stopped: return BASS_ACTIVE_STOPPED;
    case Stream::State::Paused: return BASS_ACTIVE_PAUSED;
    case Stream::State::Playing: break;
  }
  // The library regards the stream as playing but its source is not: it ran dry, or it has ended
  // and ServiceStream has yet to mark it Stopped.
  return SourceActivity(stream.voice) == BASS_ACTIVE_PLAYING ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STALLED;
}

// Also takes a partly built stream, whose source or buffers may still be 0. The source goes first
// because buffers queued on it cannot be deleted.
void FreeStreamObject(Stream& stream) {
  if (stream.voice.source != 0) UnqueueAll(stream);
  DeleteSource(&stream.voice);
  // Testing the first name is enough: alGenBuffers makes all the names or none, and the names are
  // zeroed together.
  if (stream.buffers[0] != 0) alDeleteBuffers(kStreamBuffers, stream.buffers);
  for (ALuint& buffer : stream.buffers) buffer = 0;
}

}  // namespace audio

using namespace audio;

BASSDEF(HSTREAM) BASS_StreamCreateFile(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags) {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> lock(library.mutex);
  if (!library.IsOpen()) return Fail(BASS_ERROR_INIT, HSTREAM(0));
  if ((flags & BASS_SAMPLE_3D) != 0) return Fail(BASS_ERROR_NOTAVAIL, HSTREAM(0));
  auto stream = std::make_unique<Stream>();
  const uint8_t* data = nullptr;
  size_t size = 0;
  // A file's bytes are kept in the stream itself, because the decoder goes on reading from them
  // until the stream is freed.
  if (const int error = TakeData(mem, file, offset, length, &stream->ownedData, &data, &size); error != BASS_OK)
    return Fail(error, HSTREAM(0));
  if (const int error = ErrorOfFormat(stream->decoder.Open(data, size)); error != BASS_OK) {
    TRACE("audio", "stream of %zu bytes refused: error %d", size, error);
    return Fail(error, HSTREAM(0));
  }
  const PcmFormat& format = stream->decoder.Format();
  // Room for one full buffer, the most FillBuffer decodes at a time.
  stream->scratch.resize(kStreamBufferFrames * size_t(format.FrameBytes()));
  Voice& voice = stream->voice;
  voice.isStream = true;
  voice.channels = format.channels;
  voice.dataRate = format.rate;
  voice.loop = (flags & BASS_SAMPLE_LOOP) != 0;
  // Clears any error left by an earlier call, so that the check below speaks for alGenBuffers
  // alone.
  alGetError();
  alGenBuffers(kStreamBuffers, stream->buffers);
  if (alGetError() != AL_NO_ERROR) {
    for (ALuint& buffer : stream->buffers) buffer = 0;
    return Fail(BASS_ERROR_MEM, HSTREAM(0));
  }
  if (!CreateSource(library, &voice)) {
    FreeStreamObject(*stream);
    return Fail(BASS_ERROR_NOCHAN, HSTREAM(0));
  }
  const HSTREAM handle = library.streams.Add(std::move(stream));
  if (handle == 0) {
    FreeStreamObject(*stream);
    return Fail(BASS_ERROR_MEM, HSTREAM(0));
  }
  return Fail(BASS_OK, handle);
}

BASSDEF(BOOL) BASS_StreamFree(HSTREAM handle) {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> lock(library.mutex);
  if (!library.IsOpen()) return Fail(BASS_ERROR_INIT, FALSE);
  std::unique_ptr<Stream> stream = library.streams.Remove(handle);
  if (stream == nullptr) return Fail(BASS_ERROR_HANDLE, FALSE);
  // The lock keeps the stream thread out of ServiceStream while the source and buffers are
  // deleted.
  FreeStreamObject(*stream);
  return Fail(BASS_OK, TRUE);
}

BASSDEF(HSYNC) BASS_ChannelSetSync(DWORD handle, DWORD type, DWORD param, SYNCPROC* proc, void* user) {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> lock(library.mutex);
  if (!library.IsOpen()) return Fail(BASS_ERROR_INIT, HSYNC(0));
  Stream* stream = library.streams.Find(handle);
  if (stream == nullptr) {
    // A sample's channel is a valid handle that cannot take a sync, so it gets a different code
    // from an unknown handle.
    return Fail(library.channels.Find(handle) != nullptr ? BASS_ERROR_NOTAVAIL : BASS_ERROR_HANDLE, HSYNC(0));
  }
  if (type != BASS_SYNC_END) return Fail(BASS_ERROR_ILLTYPE, HSYNC(0));
  if (proc == nullptr || param != 0) return Fail(BASS_ERROR_ILLPARAM, HSYNC(0));
  // The top 4 bits hold the kind of handle and the low 28 a running number. The mask keeps that
  // number out of the kind bits, so it starts over after 268435456 syncs.
  const HSYNC sync = DWORD(kSyncHandle) << 28 | (library.nextSyncSlot++ & 0x0FFFFFFFu);
  stream->syncs.push_back({sync, type, proc, user});
  return Fail(BASS_OK, sync);
}
