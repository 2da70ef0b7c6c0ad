// The audio library: the entry points the sound system looks up by name, their codes and flags.
//
// The library is a shared object of its own (built as libfenmarrow_audio.so and embedded in the
// saver as resource "BASS" 471). Output goes through OpenAL Soft, which picks the desktop's
// sound server (PipeWire, PulseAudio or ALSA) or, by its configuration, its null or wave-file
// back end. Ogg Vorbis comes through libvorbisfile; RIFF WAVE PCM (8 or 16 bit, mono or stereo)
// is read by the library itself.
//
// Semantics the callers rely on, fixed here:
// - Coordinates are left-handed, as the saver's view space: x right, y up, z into the screen.
//   The listener sits at the origin looking down +z with +y up and is never moved, so callers
//   give source positions relative to the camera (in view space).
// - Distance model: inverse distance clamped at the minimum distance. A 3D channel plays at
//   full volume within its minimum distance and at minimum / distance beyond it (rolloff 1);
//   a maximum distance of 0 means none, so the sound keeps fading with distance.
// - Sound cones: an inside and outside angle of 360 (the defaults) make a channel sound alike in
//   every direction; the outside volume then has no effect.
// - Volumes are 0..100. The master volume (BASS_SetVolume) is a gain inside the library applied
//   to everything it plays; it never touches the system's mixer, so nothing outside the process
//   changes and nothing needs restoring if the process dies. The global sample and stream
//   volumes (BASS_SetConfig) scale every sample channel and every stream.
// - One thread calls the library; streams decode on a thread of the library's own. Sync
//   procedures run on that thread without the library's lock held, so they may call it.
// - A failing call returns 0 (FALSE, a null handle, or -1 where 0 is a valid value) and sets
//   the code BASS_ErrorGetCode returns; a successful call sets BASS_OK.
#pragma once

#include <windows.h>

#if defined(FENMARROW_AUDIO_BUILD)
#define BASSDEF(type) extern "C" __attribute__((visibility("default"))) type
#else
#define BASSDEF(type) extern "C" type
#endif

typedef DWORD HSAMPLE;   // a loaded sample
typedef DWORD HCHANNEL;  // one playback of a sample
typedef DWORD HSTREAM;   // a stream; the handle is also the stream's channel
typedef DWORD HSYNC;     // a sync set on a channel

// A vector in the library's left-handed coordinates (see above); units are the caller's.
struct BASS_3DVECTOR {
  float x, y, z;
};

// Called when the synced event happens: the sync, the channel, a value of the event (0 for the
// end of a stream) and the caller's user value.
typedef void(CALLBACK SYNCPROC)(HSYNC handle, DWORD channel, DWORD data, void* user);

// --- Error codes (BASS_ErrorGetCode) -------------------------------------------------------------
#define BASS_OK 0
#define BASS_ERROR_MEM 1        // out of memory
#define BASS_ERROR_FILEOPEN 2   // the file cannot be opened or read
#define BASS_ERROR_DRIVER 3     // the output cannot be opened (no sound device)
#define BASS_ERROR_HANDLE 4     // not a handle of this kind, or one already freed
#define BASS_ERROR_FORMAT 6     // a sample format the call does not take (a stereo 3D sample)
#define BASS_ERROR_INIT 7       // BASS_Init has not succeeded
#define BASS_ERROR_ALREADY 10   // already initialised, or the channel is not paused
#define BASS_ERROR_NOCHAN 11    // every playback of the sample is busy and no override is set
#define BASS_ERROR_ILLTYPE 12   // an option or sync type the library does not have
#define BASS_ERROR_ILLPARAM 13  // a value outside its range
#define BASS_ERROR_NO3D 21      // no 3D support: the output lacks it, or it was opened without
#define BASS_ERROR_DEVICE 22    // no such device number
#define BASS_ERROR_NOTAVAIL 30  // the call does not apply to this channel
#define BASS_ERROR_FILEFORM 31  // data in a format the library cannot read, or damaged
#define BASS_ERROR_UNKNOWN -1

// --- BASS_Init flags -------------------------------------------------------------------------------
#define BASS_DEVICE_3D 4  // positioned (3D) channels; without it the 3D calls fail with NO3D

// --- Sample and stream flags -----------------------------------------------------------------------
#define BASS_SAMPLE_LOOP 4  // play round and round (also BASS_ChannelSetFlags)
#define BASS_SAMPLE_3D 8    // a positioned sample; its data must be mono
// When every playback of a sample is busy, BASS_SampleGetChannel takes over one of them: the
// quietest (OVER_VOL), the one that started longest ago (OVER_POS) or the one farthest from the
// listener (OVER_DIST). Without either bit it fails with NOCHAN.
#define BASS_SAMPLE_OVER_VOL 0x10000
#define BASS_SAMPLE_OVER_POS 0x20000
#define BASS_SAMPLE_OVER_DIST 0x30000

// --- BASS_SetConfig options ------------------------------------------------------------------------
#define BASS_CONFIG_GVOL_SAMPLE 4  // global volume of every sample channel, 0..100 (100)
#define BASS_CONFIG_GVOL_STREAM 5  // global volume of every stream, 0..100 (100)

// --- BASS_ChannelIsActive results ------------------------------------------------------------------
#define BASS_ACTIVE_STOPPED 0  // stopped, never played, ended, or not a channel
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_STALLED 2  // a stream waiting for decoded data
#define BASS_ACTIVE_PAUSED 3

// --- 3D modes (BASS_ChannelSet3DAttributes) --------------------------------------------------------
#define BASS_3DMODE_NORMAL 0    // positioned in the listener's space
#define BASS_3DMODE_RELATIVE 1  // positioned relative to the listener (the same here: it never moves)
#define BASS_3DMODE_OFF 2       // not positioned: at the listener, at full volume

// --- Sync types (BASS_ChannelSetSync) --------------------------------------------------------------
#define BASS_SYNC_END 2  // a stream reached the end of its data (each time round when looping)

// --- Entry points ----------------------------------------------------------------------------------

// Opens the output. device 1 (or -1) is the system's default output; freq the mixing rate in
// Hz (0 for the output's own); flags BASS_DEVICE_3D; the window and class id are not used.
// Fails with ALREADY, DEVICE, DRIVER (no output could be opened) or NO3D. The output runs
// at once.
BASSDEF(BOOL) BASS_Init(int device, DWORD freq, DWORD flags, HWND window, const void* classId);
// The code of the last call made on the calling thread.
BASSDEF(int) BASS_ErrorGetCode();
// BASS_Stop pauses everything that plays; BASS_Start resumes what BASS_Stop paused.
BASSDEF(BOOL) BASS_Start();
BASSDEF(BOOL) BASS_Stop();
// Frees every sample, stream and channel and closes the output. Handles become invalid.
BASSDEF(BOOL) BASS_Free();
// The master volume 0..100, or -1 (0xFFFFFFFF) when the output is not open.
BASSDEF(DWORD) BASS_GetVolume();
// The master volume 0..100 (a gain inside the library). ILLPARAM above 100.
BASSDEF(BOOL) BASS_SetVolume(DWORD volume);
// The global volumes (options above), 0..100. Works before BASS_Init too.
BASSDEF(BOOL) BASS_SetConfig(DWORD option, DWORD value);
// Units per metre (for the Doppler effect's speed of sound, 343.3 m/s), rolloff factor of every
// 3D channel (1 = the inverse distance law above) and Doppler factor; a negative value leaves
// that factor unchanged. Takes effect at BASS_Apply3D. Needs an output opened with 3D.
BASSDEF(BOOL) BASS_Set3DFactors(float distanceFactor, float rolloffFactor, float dopplerFactor);
// Makes the 3D changes since the last call (factors, channel attributes and positions) take
// effect together.
BASSDEF(void) BASS_Apply3D();

// Loads a whole sample: from memory (mem TRUE: `file` points at the data, `length` bytes from
// `offset`) or from a file (mem FALSE: `file` is a path; length 0 reads to its end). The data is
// Ogg Vorbis or RIFF WAVE PCM (8/16-bit, mono/stereo) and is decoded and copied, so the caller's
// memory may go at once. `max` playbacks at the same time (1..65535); flags LOOP, 3D and the
// OVER_* modes. FILEOPEN, FILEFORM, FORMAT (3D and not mono), ILLPARAM, MEM, INIT.
BASSDEF(HSAMPLE) BASS_SampleLoad(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD max, DWORD flags);
// A channel to play the sample on, stopped: a stopped playback of it (not when onlyNew), else a
// new one while fewer than `max` exist, else one taken over by the sample's OVER_* mode. The
// channel starts with the sample's loop flag, volume 100, pan 0, 3D at the defaults: position at
// the listener, minimum distance 1, no maximum, full cones.
BASSDEF(HCHANNEL) BASS_SampleGetChannel(HSAMPLE handle, BOOL onlyNew);
// Stops every playback of the sample.
BASSDEF(BOOL) BASS_SampleStop(HSAMPLE handle);
// Stops and frees the sample and its channels.
BASSDEF(BOOL) BASS_SampleFree(HSAMPLE handle);

// A stream of Ogg Vorbis or RIFF WAVE PCM: from memory (mem TRUE), which the stream reads for
// its whole life, so the caller keeps it until BASS_StreamFree; or from a file (mem FALSE), read
// whole. Flags LOOP only (3D is NOTAVAIL for streams). The stream starts stopped.
BASSDEF(HSTREAM) BASS_StreamCreateFile(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags);
BASSDEF(BOOL) BASS_StreamFree(HSTREAM handle);

// Channels: a sample's channel (HCHANNEL) or a stream (HSTREAM).
// BASS_ACTIVE_*; 0 for handle 0 or any handle that is not a channel.
BASSDEF(DWORD) BASS_ChannelIsActive(DWORD handle);
// Plays: from the start when `restart` or when it had stopped; else a paused channel resumes
// where it was (a playing one plays on).
BASSDEF(BOOL) BASS_ChannelPlay(DWORD handle, BOOL restart);
BASSDEF(BOOL) BASS_ChannelPause(DWORD handle);
// Stops; the next play starts from the beginning.
BASSDEF(BOOL) BASS_ChannelStop(DWORD handle);
// Of the flags only BASS_SAMPLE_LOOP can change: set when given, cleared otherwise.
BASSDEF(BOOL) BASS_ChannelSetFlags(DWORD handle, DWORD flags);
// Playback rate in Hz (100..100000; 0 the data's own; -1 unchanged), volume 0..100 (-1
// unchanged) and pan -100 (left) ..100 (right) (-101 unchanged). Pan applies to mono channels
// that are not positioned.
BASSDEF(BOOL) BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan);
// A 3D channel's mode (BASS_3DMODE_*, -1 unchanged), minimum distance (> 0; 0 or negative
// unchanged), maximum distance (0 none; negative unchanged), inside and outside cone angles
// 0..360 (-1 unchanged) and outside volume 0..100 (-1 unchanged). Takes effect at BASS_Apply3D.
// NO3D for a channel that is not 3D or an output opened without 3D.
BASSDEF(BOOL) BASS_ChannelSet3DAttributes(DWORD handle, int mode, float minDistance, float maxDistance,
                                         int insideAngle, int outsideAngle, int outsideVolume);
// A 3D channel's position, front direction and velocity (units per second); a null pointer
// leaves that one unchanged. Takes effect at BASS_Apply3D.
BASSDEF(BOOL) BASS_ChannelSet3DPosition(DWORD handle, const BASS_3DVECTOR* position,
                                       const BASS_3DVECTOR* orientation, const BASS_3DVECTOR* velocity);
// Calls `proc` when the event of `type` happens on the stream `handle` (only BASS_SYNC_END,
// parameter 0). The sync lives as long as the stream.
BASSDEF(HSYNC) BASS_ChannelSetSync(DWORD handle, DWORD type, DWORD param, SYNCPROC* proc, void* user);
