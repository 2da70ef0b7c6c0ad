// Samples: whole sounds decoded into an OpenAL buffer, played on up to `max` channels at once.
#include <cstdio>

#include "AudioEngine.h"
#include "Debug.h"

namespace audio {
namespace {

// A channel taken for a new playback starts from the sample's settings.
void ResetChannel(Library& library, const Sample& sample, Channel* channel) {
  Voice& voice = channel->voice;
  // A channel taken over by ChannelToTakeOver may still be playing, so it is halted before its
  // settings change under it.
  alSourceStop(voice.source);
  alSourceRewind(voice.source);
  // The fields are set back first and only then pushed to OpenAL by the alSourcei and Apply calls
  // below, which read them. A new per-playback setting needs both halves, or a reused channel
  // keeps the value of its last playback.
  voice.loop = (sample.flags & BASS_SAMPLE_LOOP) != 0;
  // Zero stands for the data's own rate: ApplyRate turns it into a pitch of 1.
  voice.frequency = 0;
  voice.volume = 100;
  voice.pan = 0;
  voice.placement = Placement{};
  voice.heldByStop = false;
  alSourcei(voice.source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
  ApplyGain(library, voice);
  ApplyRate(voice);
  ApplyPlacement(library, &voice);
}

// Builds a channel with its own source, all of them sharing the sample's one buffer. Returns 0
// with the error code already set when it fails.
DWORD NewChannel(Library& library, DWORD sampleHandle, Sample& sample) {
  auto channel = std::make_unique<Channel>();
  channel->sample = sampleHandle;
  Voice& voice = channel->voice;
  // CreateSource reads the channel count, rate and positioned flag to set up the source, so they
  // are filled in before it is called.
  voice.channels = sample.format.channels;
  voice.dataRate = sample.format.rate;
  // A 3D sample in a library opened without 3D still gets a channel, but ApplyPlacement then plays
  // it flat.
  voice.positioned = (sample.flags & BASS_SAMPLE_3D) != 0 && library.with3D;
  voice.loop = (sample.flags & BASS_SAMPLE_LOOP) != 0;
  if (!CreateSource(library, &voice)) return Fail(BASS_ERROR_NOCHAN, DWORD(0));
  alSourcei(voice.source, AL_BUFFER, ALint(sample.buffer));
  alSourcei(voice.source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
  const DWORD handle = library.channels.Add(std::move(channel));
  if (handle == 0) {
    DeleteSource(&channel->voice);
    return Fail(BASS_ERROR_MEM, DWORD(0));
  }
  // The sample's list is what BASS_SampleGetChannel counts against maxPlaybacks and what
  // FreeSampleObject walks, so each channel made here has to be entered in it.
  sample.channels.push_back(handle);
  return handle;
}

// The busy playback that BASS_SAMPLE_OVER_* gives up, or 0.
DWORD ChannelToTakeOver(Library& library, const Sample& sample) {
  // OVER_DIST is 0x30000, both mode bits together, so it serves as the mask as well as one of the
  // modes. With neither bit set all scores stay 0 and the first channel found is returned; the
  // caller tests the flag before using it.
  const DWORD mode = sample.flags & BASS_SAMPLE_OVER_DIST;
  DWORD best = 0;
  float bestScore = 0.0f;
  for (DWORD handle : sample.channels) {
    const Channel* channel = library.channels.Find(handle);
    if (channel == nullptr) continue;
    const Voice& v = channel->voice;
    float score = 0.0f;  // higher is taken first
    if (mode == BASS_SAMPLE_OVER_VOL) score = 100.0f - float(v.volume);
    // The serial is negated so that the lowest one wins: of serials 5 and 9 the scores are -5 and
    // -9, and the channel with 5 is taken.
    if (mode == BASS_SAMPLE_OVER_POS) score = -float(v.startSerial);
    if (mode == BASS_SAMPLE_OVER_DIST) score = DistanceFromListener(v);
    // The comparison is strict, so on a tie the channel earlier in the list is kept. Testing best
    // against 0 lets the first channel in even when its score is negative, as OVER_POS scores are.
    if (best == 0 || score > bestScore) {
      best = handle;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace

// Finds the bytes to decode and returns a BASS error code. With mem set, *data points into the
// caller's memory and *owned stays untouched; otherwise the file's bytes go into *owned and *data
// points there, so *owned must outlive the use of *data.
int TakeData(BOOL mem, const void* file, DWORD offset, DWORD length, std::vector<uint8_t>* owned,
             const uint8_t** data, size_t* size) {
  if (file == nullptr) return BASS_ERROR_FILEOPEN;
  if (mem) {
    // A block of memory has no end that could be looked up, so here a length of 0 is an error,
    // while for a file it means up to the end.
    if (length == 0) return BASS_ERROR_ILLPARAM;
    *data = static_cast<const uint8_t*>(file) + offset;
    *size = length;
    return BASS_OK;
  }
  FILE* in = std::fopen(static_cast<const char*>(file), "rb");
  if (in == nullptr) return BASS_ERROR_FILEOPEN;
  bool ok = std::fseek(in, 0, SEEK_END) == 0;
  const long end = ok ? std::ftell(in) : -1;
  // A failed seek or tell leaves end at -1 and is caught here. An offset equal to the end passes
  // and yields zero bytes; one beyond it fails, which also keeps the subtraction below from
  // wrapping.
  ok = end >= 0 && uint64_t(offset) <= uint64_t(end) && std::fseek(in, long(offset), SEEK_SET) == 0;
  size_t bytes = ok ? size_t(end) - offset : 0;
  // The length is an upper limit. For a file of 1000 bytes and an offset of 200, a length of 0 or
  // 900 gives 800 bytes and a length of 300 gives 300.
  if (length != 0 && length < bytes) bytes = length;
  // Checked before the resize, so an oversized file is refused without allocating room for it.
  if (ok && bytes > kMaxDecodedBytes) {
    std::fclose(in);
    return BASS_ERROR_MEM;
  }
  if (ok) {
    owned->resize(bytes);
    ok = std::fread(owned->data(), 1, bytes, in) == bytes;
  }
  std::fclose(in);
  if (!ok) return BASS_ERROR_FILEOPEN;
  *data = owned->data();
  *size = owned->size();
  return BASS_OK;
}

// Turns a decoder's status into the code callers see; used for samples and streams alike. Data of
// another format, damaged data and unsupported data all become FILEFORM.
int ErrorOfFormat(FormatStatus status) {
  switch (status) {
    case FormatStatus::Ok: return BASS_OK;
    case FormatStatus::NotThisFormat:
    case FormatStatus::Damaged:
    case FormatStatus::Unsupported: return BASS_ERROR_FILEFORM;
    case FormatStatus::TooLarge: return BASS_ERROR_MEM;
  }
  return BASS_ERROR_UNKNOWN;
}

void FreeSampleObject(Library& library, Sample& sample) {
  // The sources go before the buffer, because OpenAL refuses to delete a buffer that is still
  // attached to a source; DeleteSource detaches it.
  for (DWORD handle : sample.channels)
    if (std::unique_ptr<Channel> channel = library.channels.Remove(handle)) DeleteSource(&channel->voice);
  sample.channels.clear();
  if (sample.buffer != 0) alDeleteBuffers(1, &sample.buffer);
  // With the list empty and the buffer name zero, a second call on the same sample does nothing.
  sample.buffer = 0;
}

}  // namespace audio

using namespace audio;

BASSDEF(HSAMPLE) BASS_SampleLoad(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD max, DWORD flags) {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> lock(library.mutex);
  if (!library.IsOpen()) return Fail(BASS_ERROR_INIT, HSAMPLE(0));
  if (max < 1 || max > 65535) return Fail(BASS_ERROR_ILLPARAM, HSAMPLE(0));
  std::vector<uint8_t> owned;
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (const int error = TakeData(mem, file, offset, length, &owned, &data, &size); error != BASS_OK)
    return Fail(error, HSAMPLE(0));

  auto sample = std::make_unique<Sample>();
  PcmData pcm;
  if (const int error = ErrorOfFormat(DecodeSound(data, size, &pcm)); error != BASS_OK) {
    TRACE("audio", "sample of %zu bytes refused: error %d", size, error);
    return Fail(error, HSAMPLE(0));
  }
  // OpenAL does not position buffers with more than one channel, so a stereo sample is turned away
  // here rather than played unplaced.
  if ((flags & BASS_SAMPLE_3D) != 0 && pcm.format.channels != 1) return Fail(BASS_ERROR_FORMAT, HSAMPLE(0));
  sample->format = pcm.format;
  sample->flags = flags;
  sample->maxPlaybacks = max;
  alGetError();
  alGenBuffers(1, &sample->buffer);
  if (alGetError() == AL_NO_ERROR)
    alBufferData(sample->buffer, AlFormatOf(pcm.format), pcm.bytes.data(), ALsizei(pcm.bytes.size()), pcm.format.rate);
  if (alGetError() != AL_NO_ERROR) {
    FreeSampleObject(library, *sample);
    return Fail(BASS_ERROR_MEM, HSAMPLE(0));
  }
  const HSAMPLE handle = library.samples.Add(std::move(sample));
  if (handle == 0) {
    FreeSampleObject(library, *sample);
    return Fail(BASS_ERROR_MEM, HSAMPLE(0));
  }
  // Success goes through Fail as well, with BASS_OK, so that a code left by an earlier failure
  // does not linger.
  return Fail(BASS_OK, handle);
}

BASSDEF(HCHANNEL) BASS_SampleGetChannel(HSAMPLE handle, BOOL onlyNew) {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> lock(library.mutex);
  if (!library.IsOpen()) return Fail(BASS_ERROR_INIT, HCHANNEL(0));
  Sample* sample = library.samples.Find(handle);
  if (sample == nullptr) return Fail(BASS_ERROR_HANDLE, HCHANNEL(0));
  if (!onlyNew) {
    for (DWORD existing : sample->channels) {
      Channel* channel = library.channels.Find(existing);
      // A channel that was handed out but not yet played also counts as stopped. Two calls without
      // onlyNew and without a play between them can therefore return the same handle.
      if (channel != nullptr && SourceActivity(channel->voice) == BASS_ACTIVE_STOPPED) {
        ResetChannel(library, *sample, channel);
        return Fail(BASS_OK, existing);
      }
    }
  }
  if (sample->channels.size() < sample->maxPlaybacks) {
    const HCHANNEL made = NewChannel(library, handle, *sample);
    return made != 0 ? Fail(BASS_OK, made) : made;
  }
  // Reached with onlyNew too: once maxPlaybacks channels exist, the OVER_* mode decides in either
  // case.
  const HCHANNEL taken = ChannelToTakeOver(library, *sample);
  if ((sample->flags & BASS_SAMPLE_OVER_DIST) == 0 || taken == 0) return Fail(BASS_ERROR_NOCHAN, HCHANNEL(0));
  ResetChannel(library, *sample, library.channels.Find(taken));
  return Fail(BASS_OK, taken);
}

BASSDEF(BOOL) BASS_SampleStop(HSAMPLE handle) {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> lock(library.mutex);
  if (!library.IsOpen()) return Fail(BASS_ERROR_INIT, FALSE);
  Sample* sample = library.samples.Find(handle);
  if (sample == nullptr) return Fail(BASS_ERROR_HANDLE, FALSE);
  // The channels stay in the sample's list after stopping, ready for BASS_SampleGetChannel to hand
  // out again.
  for (DWORD existing : sample->channels)
    if (Channel* channel = library.channels.Find(existing)) alSourceStop(channel->voice.source);
  return Fail(BASS_OK, TRUE);
}

BASSDEF(BOOL) BASS_SampleFree(HSAMPLE handle) {
  Library& library = TheLibrary();
  std::lock_guard<std::mutex> lock(library.mutex);
  if (!library.IsOpen()) return Fail(BASS_ERROR_INIT, FALSE);
  // Taking the sample out of the table first makes its handle unknown and passes ownership here;
  // the object itself goes when this pointer leaves scope.
  std::unique_ptr<Sample> sample = library.samples.Remove(handle);
  if (sample == nullptr) return Fail(BASS_ERROR_HANDLE, FALSE);
  FreeSampleObject(library, *sample);
  return Fail(BASS_OK, TRUE);
}
