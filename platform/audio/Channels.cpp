// The channel calls: a sample's playback (HCHANNEL) or a stream (HSTREAM) alike.
#include "AudioEngine.h"
#include "Debug.h"

using namespace audio;

namespace {

// The lock and the channel of an entry point; `voice` is null (and the error set) when the
// library is not open or the handle is not a channel.
struct ChannelCall {
  Library& library = TheLibrary();
  // Taken before any lookup and held until the ChannelCall goes out of scope at the end of the
  // entry point, so the pointers below stay valid for the whole call.
  std::lock_guard<std::mutex> lock{library.mutex};
  Voice* voice = nullptr;
  Stream* stream = nullptr;    // set for a stream
  Channel* channel = nullptr;  // set for a sample's channel

  explicit ChannelCall(DWORD handle) {
    if (!library.IsOpen()) {
      SetError(BASS_ERROR_INIT);
      return;
    }
    // The kind bits differ between the two tables, so at most one lookup succeeds. Handle
    // 0x30010002, for example, is kind 3, generation 1, slot 2, and can only be a stream.
    stream = library.streams.Find(handle);
    channel = library.channels.Find(handle);
    voice = stream != nullptr ? &stream->voice : channel != nullptr ? &channel->voice : nullptr;
    // Success is recorded here, so an entry point touches the error code again only when it fails
    // later on.
    SetError(voice != nullptr ? BASS_OK : BASS_ERROR_HANDLE);
  }
};

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

BASSDEF(DWORD) BASS_ChannelIsActive(DWORD handle) {
  ChannelCall call(handle);
  if (call.stream != nullptr) return StreamActivity(*call.stream);
  return call.voice != nullptr ? SourceActivity(*call.voice) : DWORD(BASS_ACTIVE_STOPPED);
}

BASSDEF(BOOL) BASS_ChannelPlay(DWORD handle, BOOL restart) {
  ChannelCall call(handle);
  if (call.voice == nullptr) return FALSE;
  if (call.stream != nullptr) {
    // A stream is played by its own state and queue, so the source handling below is for samples'
    // channels only.
    return PlayStream(call.library, handle, *call.stream, restart != 0) ? TRUE : Fail(BASS_ERROR_FILEFORM, FALSE);
  }
  const DWORD activity = SourceActivity(*call.voice);
  // alSourcePlay on a source that is already playing starts it over, so a plain play request has
  // to stop here. The voice also keeps its old start serial.
  if (activity == BASS_ACTIVE_PLAYING && !restart) return TRUE;
  // Without the rewind a paused source would resume where it was paused.
  if (restart) alSourceRewind(call.voice->source);
  // Every real start or resume takes a fresh, larger number, which keeps the voices ordered by
  // their last start.
  call.voice->startSerial = call.library.nextStartSerial++;
  call.voice->heldByStop = false;
  alSourcePlay(call.voice->source);
  return TRUE;
}

BASSDEF(BOOL) BASS_ChannelPause(DWORD handle) {
  ChannelCall call(handle);
  if (call.voice == nullptr) return FALSE;
  if (call.stream != nullptr) {
    // Only a playing stream can be paused; one that is stopped or already paused reports
    // BASS_ERROR_NOTAVAIL, as a sample's channel does below.
    if (call.stream->state != Stream::State::Playing) return Fail(BASS_ERROR_NOTAVAIL, FALSE);
    PauseStream(*call.stream);
    return TRUE;
  }
  if (SourceActivity(*call.voice) != BASS_ACTIVE_PLAYING) return Fail(BASS_ERROR_NOTAVAIL, FALSE);
  alSourcePause(call.voice->source);
  return TRUE;
}

BASSDEF(BOOL) BASS_ChannelStop(DWORD handle) {
  ChannelCall call(handle);
  if (call.voice == nullptr) return FALSE;
  if (call.stream != nullptr) {
    StopStream(*call.stream);
  } else {
    alSourceStop(call.voice->source);
    // Stopping leaves the source in AL_STOPPED; rewinding puts it back to AL_INITIAL, ready to
    // play from the first frame.
    alSourceRewind(call.voice->source);
  }
  // The flag must not outlive the pause it recorded, or BASS_Start could take a later pause for
  // its own.
  call.voice->heldByStop = false;
  return TRUE;
}

BASSDEF(BOOL) BASS_ChannelSetFlags(DWORD handle, DWORD flags) {
  ChannelCall call(handle);
  if (call.voice == nullptr) return FALSE;
  // Looping is the only flag read here. It is set or cleared by each call, so passing 0 turns
  // looping off.
  call.voice->loop = (flags & BASS_SAMPLE_LOOP) != 0;
  // A sample loops inside OpenAL. A stream's thread reads the flag as it decodes; a short stream
  // may have been decoded to its end already (BASS_ChannelPlay fills the queue), so it goes on
  // from its start after what is queued.
  if (call.channel != nullptr) alSourcei(call.voice->source, AL_LOOPING, call.voice->loop ? AL_TRUE : AL_FALSE);
  Stream* stream = call.stream;
  // The rewind comes last in the condition because it moves the decoder: a stream that is stopped,
  // not looping or still decoding keeps its position.
  if (stream != nullptr && call.voice->loop && stream->endOfData && stream->state != Stream::State::Stopped &&
      stream->decoder.Rewind()) {
    stream->endOfData = false;
    // The stream thread may be asleep with nothing to decode; clearing endOfData gives it work
    // again.
    call.library.wake.notify_all();
  }
  return TRUE;
}

BASSDEF(BOOL) BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan) {
  ChannelCall call(handle);
  if (call.voice == nullptr) return FALSE;
  // -1 keeps the current rate and 0 returns to the data's own; otherwise both ends of the range
  // count, so 100 passes and 99 fails.
  const bool freqOk = freq == -1 || freq == 0 || InRange(freq, 100, 100000);
  // All three values are checked before one is stored, so a rejected call changes nothing. Pan
  // uses -101 for "keep" because -1 is a valid pan.
  if (!freqOk || !(volume == -1 || InRange(volume, 0, 100)) || !(pan == -101 || InRange(pan, -100, 100)))
    return Fail(BASS_ERROR_ILLPARAM, FALSE);
  Voice& voice = *call.voice;
  if (freq != -1) voice.frequency = freq;
  if (volume != -1) voice.volume = volume;
  if (pan != -101) voice.pan = pan;
  ApplyRate(voice);
  ApplyGain(call.library, voice);
  // A positioned voice is left out: its placement reaches OpenAL at BASS_Apply3D, and applying it
  // here would release pending changes early.
  if (!voice.positioned) ApplyPlacement(call.library, &voice);
  return TRUE;
}

BASSDEF(BOOL) BASS_ChannelSet3DAttributes(DWORD handle, int mode, float minDistance, float maxDistance, int insideAngle,
                                         int outsideAngle, int outsideVolume) {
  ChannelCall call(handle);
  if (call.voice == nullptr) return FALSE;
  if (!call.voice->positioned) return Fail(BASS_ERROR_NO3D, FALSE);
  if (!(mode == -1 || InRange(mode, BASS_3DMODE_NORMAL, BASS_3DMODE_OFF)) ||
      !(insideAngle == -1 || InRange(insideAngle, 0, 360)) || !(outsideAngle == -1 || InRange(outsideAngle, 0, 360)) ||
      !(outsideVolume == -1 || InRange(outsideVolume, 0, 100)))
    return Fail(BASS_ERROR_ILLPARAM, FALSE);
  Placement& p = call.voice->placement;
  if (mode != -1) p.mode = mode;
  // The distances mark "keep" differently: a minimum of 0 or less is ignored, while a maximum of 0
  // is stored and means no maximum, so only a negative one is ignored.
  if (minDistance > 0.0f) p.minDistance = minDistance;
  if (maxDistance >= 0.0f) p.maxDistance = maxDistance;
  if (insideAngle != -1) p.insideAngle = insideAngle;
  if (outsideAngle != -1) p.outsideAngle = outsideAngle;
  if (outsideVolume != -1) p.outsideVolume = outsideVolume;
  // Nothing is sent to OpenAL yet; the flag makes the next BASS_Apply3D pick this voice up.
  call.voice->placementDirty = true;
  return TRUE;
}

BASSDEF(BOOL) BASS_ChannelSet3DPosition(DWORD handle, const BASS_3DVECTOR* position, const BASS_3DVECTOR* orientation,
                                       const BASS_3DVECTOR* velocity) {
  ChannelCall call(handle);
  if (call.voice == nullptr) return FALSE;
  if (!call.voice->positioned) return Fail(BASS_ERROR_NO3D, FALSE);
  Placement& p = call.voice->placement;
  // A null vector keeps the stored one, so a caller can move a voice without repeating its
  // orientation or velocity.
  if (position != nullptr) p.position = {position->x, position->y, position->z};
  if (orientation != nullptr) p.orientation = {orientation->x, orientation->y, orientation->z};
  if (velocity != nullptr) p.velocity = {velocity->x, velocity->y, velocity->z};
  call.voice->placementDirty = true;
  return TRUE;
}
