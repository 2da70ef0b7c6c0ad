#include "SoundTestSupport.h"

#include "SceneApp.h"

// The application object of this test program (the saver defines its own in app/).
SceneApp g_app;

namespace {
std::vector<std::string> g_calls;
FakeAudioScript g_script;
}  // namespace

extern "C" void FakeAudioRecord(const char* call) { g_calls.emplace_back(call); }
extern "C" FakeAudioScript* FakeAudioScriptOf() { return &g_script; }

namespace sound_test {
std::vector<std::string>& Calls() { return g_calls; }
FakeAudioScript& Script() { return g_script; }
}  // namespace sound_test
