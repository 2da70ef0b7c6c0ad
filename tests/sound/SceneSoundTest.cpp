// The scene's sounds: what SceneApp::InitSound sets up for each setting of Music and SFX, the
// volume it takes from the registry, a missing or broken resource, the log, and the real library
// from the program's resources on OpenAL Soft's null output.
#include <algorithm>
#include <fstream>

#include "SceneApp.h"
#include "SceneSounds.h"
#include "SoundTestSupport.h"

namespace {

using sound_test::Calls;
using sound_test::CallsFrom;
using sound_test::LibraryFiles;
using sound_test::Resources;
using sound_test::Script;

// The real library plays on the null output in this program.
const bool g_nullOutput = [] {
  // This runs during static initialisation, before any test opens a device, because OpenAL Soft
  // has to find the variable set when it first reads its configuration.
  const std::string conf = sound_test::TempFolder() + "/alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers = null\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  return true;
}();

const std::vector<uint8_t> kSound = {'O', 'g', 'g', 'S', 1, 2, 3, 4};

class SceneSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_nullOutput);
    // The script and the call log live in the test program and outlast the library, so they have
    // to be reset by hand.
    Script() = FakeAudioScript{};
    Calls().clear();
    // g_app is shared by all tests here. Without this reset, an index left from an earlier test
    // would hide a sound that failed to load.
    g_app.effectSample = g_app.bellSample = kNoBuffer;
    for (BufferId& source : g_app.ambientSamples) source = kNoBuffer;
    // Records stay in the shared lists after a shutdown. Making a new SoundSystem empties them, so
    // the indices start from 0 again.
    g_app.soundSystem = SoundSystem();
    g_musicSoundSystem = SoundSystem();
    g_musicStream = kNoBuffer;
    g_app.settings.Music = g_app.settings.SFX = 1;
    g_app.settings.MusicVolume = 100;
    logPath = sound_test::TempFolder() + "/Saver_Log.txt";
    g_app.log.enabled = 1;
    g_app.log.Open(logPath.c_str());
  }
  // The table has to be uninstalled before the fixture goes, because it points into the bytes that
  // `resources` owns. A test may already have shut the sound down itself; the second shutdown then
  // finds nothing to do.
  void TearDown() override {
    g_app.ShutdownSound();
    g_app.log.Close();
    UnloadAudioLibrary();
    Resources::Uninstall();
  }
  // The fake library and every sound, less those named in `missing`.
  void InstallResources(std::vector<uint8_t> library, std::initializer_list<int> missing = {}) {
    // Set appends and does not replace, so a test that calls this in a loop collects repeated
    // entries, which carry the same bytes each round.
    resources.Set("BASS", 471, std::move(library));
    auto wanted = [&](int id) { return std::find(missing.begin(), missing.end(), id) == missing.end(); };
    if (wanted(468)) resources.Set("SOUND", 468, kSound);
    // Resource 477 serves all four ambient samples, so these three resources give six samples: 475
    // once, 476 once and 477 four times.
    for (uint16_t id : {475, 476, 477})
      if (wanted(id)) resources.Set("WAVE", id, kSound);
    resources.Install();
  }
  // Tests call this while the log is still open, so it relies on each line having reached the file
  // by then.
  std::string Log() {
    const std::vector<uint8_t> bytes = sound_test::ReadBytes(logPath);
    return std::string(bytes.begin(), bytes.end());
  }

  Resources resources;
  std::string logPath;
};

TEST_F(SceneSoundTest, MusicAndEffectsAsTheSettingsSay) {
  // A musicStream of 0 is the first valid index, while kNoBuffer means no music was loaded. With
  // both settings off, not even the library is loaded.
  const struct {
    BOOL music, sfx;
    bool library;
    BufferId musicStream;
    size_t samples;
  } cases[] = {
      {1, 1, true, 0, 6},
      {1, 0, true, 0, 0},
      {0, 1, true, kNoBuffer, 6},
      {0, 0, false, kNoBuffer, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Music " << c.music << " SFX " << c.sfx);
    // The framework runs SetUp and TearDown once per test, so each row calls them by hand to start
    // with an empty log, empty lists and a newly loaded library.
    TearDown();
    SetUp();
    InstallResources(sound_test::FakeLibrary());
    g_app.settings.Music = c.music;
    g_app.settings.SFX = c.sfx;
    g_app.InitSound();
    EXPECT_EQ(g_audioLibrary != nullptr, c.library);
    EXPECT_EQ(g_musicStream, c.musicStream);
    EXPECT_EQ(g_sampleList.size(), c.samples);
    // Expected in all four rows, also when nothing was loaded. The spelling has to match the
    // logged text exactly.
    EXPECT_NE(Log().find("SoundSys Init Comlete.\r\n"), std::string::npos);
    g_app.ShutdownSound();
    EXPECT_EQ(g_audioLibrary, nullptr);
    EXPECT_TRUE(LibraryFiles().empty());
  }
}

TEST_F(SceneSoundTest, BothOnGiveTheIndicesAndFlagsOfEachSound) {
  InstallResources(sound_test::FakeLibrary());
  g_app.InitSound();
  EXPECT_EQ(g_musicStream, 0);
  EXPECT_EQ(g_app.effectSample, 0);
  EXPECT_EQ(g_app.bellSample, 1);
  // The samples load in the order ambience, bell, birds, which gives them 0, 1 and 2 to 5.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g_app.ambientSamples[i], 2 + i);
  // Starting at the first SetConfig leaves out the opening of the device, which SoundSystemTest
  // checks.
  const std::vector<std::string> calls = CallsFrom("SetConfig");
  // The length 8 is the size of kSound; the NUL that the resource table adds is not counted. The
  // ambience loads with flags 0 and gets channel 1001 at once, while the five samples with 0x30008
  // make no channel yet.
  const std::vector<std::string> expected = {
      "SetConfig 5 100", "SetConfig 4 100", "StreamCreateFile 1 0 8 0x0 -> 5001", "ChannelPlay 5001 1",
      "ChannelSetFlags 5001 4",
      // The ambience plays at once; the bell and the birds wait for their first positions.
      "SampleLoad 1 0 8 1 0x0 -> 101", "ChannelIsActive 0", "SampleGetChannel 101 0 -> 1001", "ChannelPlay 1001 1",
      "ChannelSetFlags 1001 4", "SampleLoad 1 0 8 1 0x30008 -> 102", "SampleLoad 1 0 8 1 0x30008 -> 103",
      "SampleLoad 1 0 8 1 0x30008 -> 104", "SampleLoad 1 0 8 1 0x30008 -> 105", "SampleLoad 1 0 8 1 0x30008 -> 106"};
  EXPECT_EQ(calls, expected);
  // The frame step's first positions start them, with their distances.
  Calls().clear();
  // The ambience already holds channel 1001, so the bell gets 1002 and the last bird 1003.
  // Channels follow the order of the first positions, not the sample index, which is 5 for that
  // bird.
  g_app.soundSystem.SetSample3DPosition(g_app.bellSample, 0, 0, 400, 0, 0, 0);
  g_app.soundSystem.SetSample3DPosition(g_app.ambientSamples[3], 0, 0, 90, 0, 0, 0);
  EXPECT_EQ(CallsFrom("ChannelSet3DAttributes 1002")[0], "ChannelSet3DAttributes 1002 0 150 0 360 360 0");
  EXPECT_EQ(CallsFrom("ChannelSet3DAttributes 1003")[0], "ChannelSet3DAttributes 1003 0 80 0 360 360 50");
}

TEST_F(SceneSoundTest, TheMasterVolumeIsTheSettingClampedToAPercentage) {
  // The lower limit is 1 and not 0: settings of 0 and -4 both give 1, while 300 and 500 give 100.
  const struct {
    int setting;
    const char* call;
  } cases[] = {{37, "SetVolume 37"}, {500, "SetVolume 100"}, {300, "SetVolume 100"}, {0, "SetVolume 1"}, {-4, "SetVolume 1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    TearDown();
    SetUp();
    InstallResources(sound_test::FakeLibrary());
    g_app.settings.MusicVolume = c.setting;
    g_app.InitSound();
    // The previous round's shutdown also logs a SetVolume, but SetUp clears the log after it, so
    // the first one found belongs to this round.
    EXPECT_EQ(CallsFrom("SetVolume")[0], c.call);
  }
}

TEST_F(SceneSoundTest, AMissingBellLeavesItsIndexAndTheBirdsFollowOn) {
  // A missing resource makes no record at all, so the birds move up to 1 to 4. A sample that the
  // library itself refuses does keep an index.
  InstallResources(sound_test::FakeLibrary(), {476});
  g_app.InitSound();
  EXPECT_EQ(g_app.bellSample, kNoBuffer);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g_app.ambientSamples[i], 1 + i);
  Calls().clear();
  g_app.soundSystem.SetSample3DPosition(g_app.bellSample, 1, 2, 3, 0, 0, 0);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(SceneSoundTest, ABrokenLibraryLeavesTheSaverSilentAndSaysSo) {
  InstallResources({'n', 'o', 't', ' ', 'E', 'L', 'F'});
  g_app.InitSound();
  EXPECT_EQ(g_app.soundSystem.enabled, 0);
  EXPECT_EQ(g_musicStream, kNoBuffer);
  EXPECT_EQ(g_app.bellSample, kNoBuffer);
  EXPECT_TRUE(LibraryFiles().empty());
  g_app.soundSystem.SetSample3DPosition(g_app.bellSample, 1, 2, 3, 0, 0, 0);
  g_app.ShutdownSound();
  const std::string log = Log();
  // Both lines are searched for as one string, so they must follow each other directly and in this
  // order.
  EXPECT_NE(log.find("SoundSys: no sound device or audio library, running silent.\r\nSoundSys Init Comlete.\r\n"),
            std::string::npos)
      << log;
}

// Closing the window ends the saver in order, sound first.
TEST_F(SceneSoundTest, ClosingTheWindowUnloadsTheLibraryAndDeletesItsFile) {
  InstallResources(sound_test::FakeLibrary());
  g_app.InitSound();
  // Checked first, as otherwise an empty folder after closing would prove nothing.
  ASSERT_EQ(LibraryFiles().size(), 1u);
  g_app.WindowProc(g_app.mainWindow, WM_CLOSE, 0, 0);
  EXPECT_EQ(g_audioLibrary, nullptr);
  EXPECT_TRUE(LibraryFiles().empty());
}

// The real library out of the resources: everything loads, the ambience and the music play at
// once, the bell once the frame step places it; the shutdown takes the temporary file away.
TEST_F(SceneSoundTest, TheRealLibraryPlaysTheSceneOnTheNullOutput) {
  // The real library records no calls, so this test asks it for the state of the channels instead
  // of comparing a log.
  resources.Set("BASS", 471, sound_test::RealLibrary());
  resources.Set("SOUND", 468, sound_test::MediaFile("music_468.ogg"));
  resources.Set("WAVE", 475, sound_test::MediaFile("effect_475.ogg"));
  resources.Set("WAVE", 476, sound_test::MediaFile("bell_476.wav"));
  resources.Set("WAVE", 477, sound_test::MediaFile("ambient_477.ogg"));
  resources.Install();
  g_app.InitSound();
  // Fatal on purpose: after a failed load the function pointers in g_audio are null and the lines
  // below would call through them.
  ASSERT_EQ(g_app.soundSystem.enabled, 1);
  ASSERT_EQ(LibraryFiles().size(), 1u);
  ASSERT_EQ(g_sampleList.size(), 6u);
  for (const SampleRecord& record : g_sampleList) EXPECT_EQ(record.loaded, 1);
  ASSERT_EQ(g_streamList.size(), 1u);
  EXPECT_EQ(g_streamList[0].loaded, 1);
  EXPECT_EQ(g_audio.BASS_ChannelIsActive(g_streamList[0].handle), DWORD(BASS_ACTIVE_PLAYING));
  EXPECT_EQ(g_audio.BASS_ChannelIsActive(g_sampleList[size_t(g_app.effectSample)].channel), DWORD(BASS_ACTIVE_PLAYING));
  // A reference, so that the channel given by the first position shows up in it below. No sound
  // may be loaded while it is in use, since that could move the records.
  const SampleRecord& bell = g_sampleList[size_t(g_app.bellSample)];
  EXPECT_EQ(bell.channel, 0u);
  g_app.soundSystem.SetSample3DPosition(g_app.bellSample, 120.0f, 10.0f, 300.0f, 0, 0, 0);
  EXPECT_EQ(g_audio.BASS_ChannelIsActive(bell.channel), DWORD(BASS_ACTIVE_PLAYING));
  g_app.ShutdownSound();
  EXPECT_EQ(g_audioLibrary, nullptr);
  EXPECT_TRUE(LibraryFiles().empty());
}

}  // namespace
