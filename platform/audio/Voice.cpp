// A channel's OpenAL source: how loud, how fast and where it plays.
//
// OpenAL is right-handed with the listener looking down -z; the library's coordinates are
// left-handed with the listener looking down +z, so z changes sign on the way in.
#include <AL/alext.h>

#include <cfloat>
#include <cmath>

#include "AudioEngine.h"

namespace audio {
namespace {

constexpr float kPi = 3.14159265f;

void SetVector(ALuint source, ALenum parameter, const Vec3& v) { alSource3f(source, parameter, v.x, v.y, -v.z); }

// A channel that is not positioned plays at the listener (mono panned by `pan`), unattenuated.
void PlaceFlat(const Voice& voice, int pan) {
  // Maps pan -100..100 to an angle of -90..90 degrees on a unit circle around the listener, so
  // panning does not change the distance. Pan 0 gives (0, 0, -1), straight ahead; 50 gives about
  // (0.71, 0, -0.71); 100 gives (1, 0, 0), fully right.
  const float angle = float(pan) / 100.0f * kPi / 2.0f;
  alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(voice.source, AL_POSITION, std::sin(angle), 0.0f, -std::cos(angle));
  // Velocity, direction and rolloff are cleared as well, because the source may have been
  // positioned before its mode became BASS_3DMODE_OFF.
  alSource3f(voice.source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alSource3f(voice.source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
  alSourcef(voice.source, AL_ROLLOFF_FACTOR, 0.0f);
  alSourcef(voice.source, AL_REFERENCE_DISTANCE, 1.0f);
  alSourcef(voice.source, AL_MAX_DISTANCE, FLT_MAX);
}

void PlacePositioned(const Library& library, const Voice& voice) {
  const Placement& p = voice.placement;
  alSourcei(voice.source, AL_SOURCE_RELATIVE, p.mode == BASS_3DMODE_RELATIVE ? AL_TRUE : AL_FALSE);
  SetVector(voice.source, AL_POSITION, p.position);
  SetVector(voice.source, AL_VELOCITY, p.velocity);
  SetVector(voice.source, AL_DIRECTION, p.orientation);  // (0, 0, 0): no direction, no cone
  alSourcef(voice.source, AL_REFERENCE_DISTANCE, p.minDistance);
  // A stored maximum of 0 means no limit, while OpenAL would take the number literally.
  alSourcef(voice.source, AL_MAX_DISTANCE, p.maxDistance > 0.0f ? p.maxDistance : FLT_MAX);
  alSourcef(voice.source, AL_ROLLOFF_FACTOR, library.rolloffFactor);
  alSourcef(voice.source, AL_CONE_INNER_ANGLE, float(p.insideAngle));
  alSourcef(voice.source, AL_CONE_OUTER_ANGLE, float(p.outsideAngle));
  alSourcef(voice.source, AL_CONE_OUTER_GAIN, float(p.outsideVolume) / 100.0f);
}

}  // namespace

// Any channel count other than 1 is treated as stereo, and any sample size other than 8 as 16 bit,
// so the format must have been checked beforehand; ParseWave does this for WAVE data.
ALenum AlFormatOf(const PcmFormat& format) {
  if (format.channels == 1) return format.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return format.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// The voice's channels, dataRate, isStream and positioned must be set before this call, as the
// source is configured from them. On failure the source is left at 0, which DeleteSource and
// SourceActivity accept.
bool CreateSource(Library& library, Voice* voice) {
  alGetError();
  alGenSources(1, &voice->source);
  if (alGetError() != AL_NO_ERROR) {
    voice->source = 0;
    return false;
  }
  // Stereo goes straight to the left and right outputs rather than through the panner.
  if (voice->channels == 2 && alIsExtensionPresent("AL_SOFT_direct_channels"))
    alSourcei(voice->source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  ApplyGain(library, *voice);
  ApplyRate(*voice);
  ApplyPlacement(library, voice);
  return true;
}

void DeleteSource(Voice* voice) {
  if (voice->source == 0) return;
  // The source is stopped before its buffer is detached, since OpenAL does not allow the change on
  // a playing one. Detaching frees the buffer to be deleted afterwards.
  alSourceStop(voice->source);
  alSourcei(voice->source, AL_BUFFER, 0);
  alDeleteSources(1, &voice->source);
  voice->source = 0;
}

void ApplyGain(const Library& library, const Voice& voice) {
  const int global = voice.isStream ? library.streamVolume : library.sampleVolume;
  // Both volumes are percentages and multiply: a voice at 50 under a global volume of 80 gets a
  // gain of 0.4. The master volume takes no part here.
  alSourcef(voice.source, AL_GAIN, float(voice.volume) / 100.0f * float(global) / 100.0f);
}

void ApplyRate(const Voice& voice) {
  // Pitch is the ratio of the wanted rate to the data's own: 22050 on 44100 Hz data gives 0.5,
  // half speed and an octave lower.
  const float pitch = voice.frequency > 0 ? float(voice.frequency) / float(voice.dataRate) : 1.0f;
  alSourcef(voice.source, AL_PITCH, pitch);
}

// Pan counts only for a mono voice that is not positioned; stereo voices and positioned ones
// switched off are placed at the centre.
void ApplyPlacement(const Library& library, Voice* voice) {
  voice->placementDirty = false;
  if (!voice->positioned) return PlaceFlat(*voice, voice->channels == 1 ? voice->pan : 0);
  if (voice->placement.mode == BASS_3DMODE_OFF) return PlaceFlat(*voice, 0);
  PlacePositioned(library, *voice);
}

DWORD SourceActivity(const Voice& voice) {
  if (voice.source == 0) return BASS_ACTIVE_STOPPED;
  ALint state = AL_STOPPED;
  alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
  switch (state) {
    case AL_PLAYING: return BASS_ACTIVE_PLAYING;
    case AL_PAUSED: return BASS_ACTIVE_PAUSED;
    // Covers AL_INITIAL too, so a source that has not been played yet reports as stopped.
    default: return BASS_ACTIVE_STOPPED;
  }
}

// Looks among sample channels first, then streams. The pointer refers to an object the library
// owns, so use it only while holding the lock.
Voice* FindVoice(Library& library, DWORD handle) {
  if (Channel* channel = library.channels.Find(handle)) return &channel->voice;
  if (Stream* stream = library.streams.Find(handle)) return &stream->voice;
  return nullptr;
}

float DistanceFromListener(const Voice& voice) {
  // A voice that plays flat counts as distance 0, which makes it the last choice under OVER_DIST.
  if (!voice.positioned || voice.placement.mode == BASS_3DMODE_OFF) return 0.0f;
  const Vec3& p = voice.placement.position;
  // The listener stays at the origin, so the length of the position is the distance: (3, 0, 4)
  // gives 5. It uses the stored position, and the sign of z makes no difference.
  return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

}  // namespace audio
