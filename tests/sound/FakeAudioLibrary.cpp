// The recording stand-in for the audio library (see FakeAudio.h). Handles: samples 101, 102, ...;
// channels 1001, ...; streams 5001, ...
#include <bass.h>

#include <cstdio>

#include "FakeAudio.h"

namespace {

// Set when BASS_Init fails and not cleared by a later success, so BASS_ErrorGetCode keeps
// returning the code of the last failed opening.
int g_lastError = 0;
// These counters live inside the library, so a fresh load starts again from 101, 1001 and 5001.
// The tests write those numbers into their expected calls and rely on the library being unloaded
// between tests.
DWORD g_nextSample = 101, g_nextChannel = 1001, g_nextStream = 5001;

template <typename... Args>
void Record(const char* format, Args... args) {
  char line[256];
  // A call text longer than 255 characters is cut here, since snprintf keeps one byte for the
  // terminator.
  std::snprintf(line, sizeof line, format, args...);
  // The log belongs to the test program, not to this library, so the calls can still be read after
  // the library has been unloaded.
  FakeAudioRecord(line);
}

// Fetched anew at each use, so a change a test makes to the script counts from the next call on.
FakeAudioScript& Script() { return *FakeAudioScriptOf(); }

}  // namespace

BASSDEF(BOOL) BASS_Init(int device, DWORD freq, DWORD flags, HWND, const void*) {
  Record("Init %d %u %u", device, freq, flags);
  const int error = Script().initError;
  // BASS_ERROR_NO3D fails an opening just when 3D is asked for: flags 4 fail, and a second try
  // with flags 0 succeeds. Another non-zero error fails both.
  if (error == 0 || (error == BASS_ERROR_NO3D && (flags & BASS_DEVICE_3D) == 0)) return TRUE;
  g_lastError = error;
  return FALSE;
}
BASSDEF(int) BASS_ErrorGetCode() {
  Record("ErrorGetCode");
  return g_lastError;
}
BASSDEF(BOOL) BASS_Start() {
  Record("Start");
  return TRUE;
}
BASSDEF(BOOL) BASS_Stop() {
  Record("Stop");
  return TRUE;
}
BASSDEF(BOOL) BASS_Free() {
  Record("Free");
  return TRUE;
}
BASSDEF(DWORD) BASS_GetVolume() {
  Record("GetVolume");
  return Script().volume;
}
BASSDEF(BOOL) BASS_SetVolume(DWORD volume) {
  Record("SetVolume %u", volume);
  return TRUE;
}
BASSDEF(BOOL) BASS_SetConfig(DWORD option, DWORD value) {
  Record("SetConfig %u %u", option, value);
  return TRUE;
}
BASSDEF(BOOL) BASS_Set3DFactors(float distance, float rolloff, float doppler) {
  // %g drops trailing zeros, so -1.0f is logged as "-1" and the tests can compare plain text.
  Record("Set3DFactors %g %g %g", double(distance), double(rolloff), double(doppler));
  return TRUE;
}
BASSDEF(void) BASS_Apply3D() { Record("Apply3D"); }
BASSDEF(HSAMPLE) BASS_SampleLoad(BOOL mem, const void*, DWORD offset, DWORD length, DWORD max, DWORD flags) {
  // A refused sample uses up no number: the log shows "-> 0" and the next accepted sample gets the
  // handle that would have come now.
  const HSAMPLE handle = Script().refuseSamples ? 0 : g_nextSample++;
  Record("SampleLoad %d %u %u %u 0x%x -> %u", mem, offset, length, max, flags, handle);
  return handle;
}
BASSDEF(HCHANNEL) BASS_SampleGetChannel(HSAMPLE handle, BOOL onlyNew) {
  // Each request takes a new channel whatever onlyNew says, so channel numbers show the order in
  // which sounds first asked for one.
  const HCHANNEL channel = g_nextChannel++;
  Record("SampleGetChannel %u %d -> %u", handle, onlyNew, channel);
  return channel;
}
BASSDEF(BOOL) BASS_SampleStop(HSAMPLE handle) {
  Record("SampleStop %u", handle);
  return TRUE;
}
BASSDEF(BOOL) BASS_SampleFree(HSAMPLE handle) {
  Record("SampleFree %u", handle);
  return TRUE;
}
BASSDEF(HSTREAM) BASS_StreamCreateFile(BOOL mem, const void*, DWORD offset, DWORD length, DWORD flags) {
  const HSTREAM handle = g_nextStream++;
  Record("StreamCreateFile %d %u %u 0x%x -> %u", mem, offset, length, flags, handle);
  return handle;
}
BASSDEF(BOOL) BASS_StreamFree(HSTREAM handle) {
  Record("StreamFree %u", handle);
  return TRUE;
}
BASSDEF(DWORD) BASS_ChannelIsActive(DWORD handle) {
  Record("ChannelIsActive %u", handle);
  // The test for zero matters because a sample that has not played yet is asked about as channel
  // 0, which must not match an activeChannel of 0.
  return handle != 0 && handle == Script().activeChannel ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED;
}
BASSDEF(BOOL) BASS_ChannelPlay(DWORD handle, BOOL restart) {
  Record("ChannelPlay %u %d", handle, restart);
  return TRUE;
}
BASSDEF(BOOL) BASS_ChannelPause(DWORD handle) {
  Record("ChannelPause %u", handle);
  return TRUE;
}
BASSDEF(BOOL) BASS_ChannelStop(DWORD handle) {
  Record("ChannelStop %u", handle);
  return TRUE;
}
BASSDEF(BOOL) BASS_ChannelSetFlags(DWORD handle, DWORD flags) {
  Record("ChannelSetFlags %u %u", handle, flags);
  return TRUE;
}
BASSDEF(BOOL) BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan) {
  Record("ChannelSetAttributes %u %d %d %d", handle, freq, volume, pan);
  return TRUE;
}
BASSDEF(BOOL) BASS_ChannelSet3DAttributes(DWORD handle, int mode, float min, float max, int inside, int outside,
                                         int outsideVolume) {
  Record("ChannelSet3DAttributes %u %d %g %g %d %d %d", handle, mode, double(min), double(max), inside, outside,
         outsideVolume);
  return TRUE;
}
BASSDEF(BOOL) BASS_ChannelSet3DPosition(DWORD handle, const BASS_3DVECTOR* p, const BASS_3DVECTOR* o,
                                       const BASS_3DVECTOR* v) {
  // The orientation is logged just as present ("o") or absent ("-") and may be null. The position
  // and velocity are read, so both pointers must be valid.
  Record("ChannelSet3DPosition %u %g %g %g %s %g %g %g", handle, double(p->x), double(p->y), double(p->z),
         o == nullptr ? "-" : "o", double(v->x), double(v->y), double(v->z));
  return TRUE;
}
#ifndef FAKE_AUDIO_INCOMPLETE  // the variant that lacks an entry point
// Without this function the library still loads as a file, but the lookup of this name fails,
// which lets a test check that one absent entry point rejects the whole library.
BASSDEF(HSYNC) BASS_ChannelSetSync(DWORD handle, DWORD type, DWORD param, SYNCPROC*, void*) {
  Record("ChannelSetSync %u %u %u", handle, type, param);
  return 1;
}
#endif
