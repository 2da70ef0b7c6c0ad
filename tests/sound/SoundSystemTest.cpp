// The loader and SoundSystem against the recording stand-in: the temporary file, every failure
// of loading leaving the system silent, the device set-up with its 3D retry and the volume,
// indices and names, the calls each operation makes, positioned samples that wait for their
// first position, and the shutdown.
#include <sys/stat.h>

#include <cstring>

#include "SoundTestSupport.h"

namespace {

using sound_test::Calls;
using sound_test::CallsFrom;
using sound_test::LibraryFiles;
using sound_test::Resources;
using sound_test::Script;
using Strings = std::vector<std::string>;

const uint8_t kSound[] = {'O', 'g', 'g', 'S', 1, 2, 3, 4};

class SoundSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first call points TMPDIR at the private folder, which has to happen before a library
    // file is written.
    sound_test::TempFolder();
    Script() = FakeAudioScript{};
    Calls().clear();
    resources.Set("BASS", 471, sound_test::FakeLibrary());
    resources.Install();
  }
  void TearDown() override {
    // Unloading here, even after a failed test, gives the next test a fresh library whose handles
    // start from 101 again.
    UnloadAudioLibrary();
    Resources::Uninstall();
  }
  // An opened system, with the calls of the opening forgotten.
  void Open() {
    // A failed ASSERT leaves just this helper and not the test that called it. The log is cleared
    // last, so tests compare what they do themselves and not the opening.
    sound.Init(nullptr);
    ASSERT_TRUE(sound.enabled);
    Calls().clear();
  }

  // The installed table points into this object, so it has to live until TearDown has uninstalled
  // it.
  Resources resources;
  SoundSystem sound;
};

TEST_F(SoundSystemTest, TheLibraryLivesInAPrivateTemporaryFileWhileLoaded) {
  ASSERT_TRUE(LoadAudioLibrary());
  ASSERT_NE(g_audioLibrary, nullptr);
  // Copied, because the path is needed again after the unload to show that the file is gone.
  const std::string path = g_audioTempPath;
  EXPECT_EQ(path.rfind(sound_test::TempFolder() + "/bas", 0), 0u) << path;
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask drops the file type bits. 0600 lets the owner read and write and gives group and
  // others nothing.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(sound_test::ReadBytes(path), sound_test::FakeLibrary());
  // This is the entry point that the incomplete variant lacks, so the full library must provide
  // it.
  EXPECT_NE(g_audio.BASS_ChannelSetSync, nullptr);
  UnloadAudioLibrary();
  EXPECT_EQ(g_audioLibrary, nullptr);
  // Unloading also clears the function table, so no pointer into the unloaded library remains
  // there.
  EXPECT_EQ(g_audio.BASS_Init, nullptr);
  EXPECT_NE(stat(path.c_str(), &info), 0);
  EXPECT_TRUE(LibraryFiles().empty());
}

TEST_F(SoundSystemTest, AFailedLoadLeavesNothingBehindAndEverythingSilent) {
  const char* folder = getenv("TMPDIR");
  // Copied at once, because the setenv calls below may invalidate the pointer that getenv
  // returned.
  const std::string saved = folder;
  // Each row stops the load at a different step: finding the resource, opening it as a library,
  // looking up the names, and writing the temporary file.
  const struct {
    const char* name;
    std::vector<uint8_t> library;  // empty: no resource 471 at all
    const char* tempFolder;
  } cases[] = {
      {"no resource", {}, saved.c_str()},
      {"not a library", {'B', 'R', 'O', 'K', 'E', 'N'}, saved.c_str()},
      {"an entry point missing", sound_test::IncompleteFakeLibrary(), saved.c_str()},
      {"no temporary folder", sound_test::FakeLibrary(), "/no/such/folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Resources table;
    if (!c.library.empty()) table.Set("BASS", 471, c.library);
    table.Set("WAVE", 475, {kSound, kSound + sizeof kSound});
    table.Install();
    setenv("TMPDIR", c.tempFolder, 1);
    SoundSystem system;
    system.Init(nullptr);
    // Put back before the checks, so that neither they nor later tests run with the folder that
    // does not exist.
    setenv("TMPDIR", saved.c_str(), 1);
    EXPECT_EQ(system.enabled, 0);
    EXPECT_EQ(g_audioLibrary, nullptr);
    EXPECT_EQ(g_audioTempPath[0], '\0');
    EXPECT_TRUE(LibraryFiles().empty());
    // From here on the function pointers are null, so each operation has to notice that the system
    // is not enabled before it calls the library.
    EXPECT_EQ(system.LoadSampleFromMemory(kSound, sizeof kSound, 0), kNoBuffer);
    system.PlaySample(0, 1);
    system.SetSample3DPosition(0, 1, 2, 3, 0, 0, 0);
    system.SetMasterVolume(50);
    system.Shutdown();
    // A load on a silent system adds no record, unlike a load that a working library refuses.
    EXPECT_TRUE(g_sampleList.empty());
  }
}

TEST_F(SoundSystemTest, InitOpensWith3DSavesTheVolumeAndSetsTheMasterVolume) {
  // Set before Init, because Init is what passes it on to the device.
  sound.masterVolume = 40;
  sound.Init(nullptr);
  EXPECT_EQ(sound.enabled, 1);
  EXPECT_EQ(sound.has3D, 1);
  EXPECT_EQ(sound.savedSystemVolume, 77);
  // GetVolume has to come before SetVolume: the other way round, 40 would be saved in place of the
  // 77 found at the start, and the shutdown would restore the wrong level.
  EXPECT_EQ(Calls(), (Strings{"Init 1 44100 4", "Start", "GetVolume", "SetVolume 40", "Set3DFactors -1 1 -1", "Apply3D"}));
}

TEST_F(SoundSystemTest, AnOutputWithout3DIsOpenedAgainWithout3D) {
  Script().initError = BASS_ERROR_NO3D;
  sound.Init(nullptr);
  EXPECT_EQ(sound.enabled, 1);
  EXPECT_EQ(sound.has3D, 0);
  // The first opening asks for 3D with flags 4 and fails, the error code is read, and the second
  // opening with flags 0 succeeds. The 3D factors are still sent afterwards.
  EXPECT_EQ(CallsFrom("Init"), (Strings{"Init 1 44100 4", "ErrorGetCode", "Init 1 44100 0", "Start", "GetVolume",
                                        "SetVolume 100", "Set3DFactors -1 1 -1", "Apply3D"}));
  // Positioned samples then play at once, flat.
  Calls().clear();
  const BufferId bell = sound.LoadSampleFromMemory(kSound, sizeof kSound, 0x30008);
  sound.PlaySample(bell, 1);
  // Four calls counted from SampleGetChannel on, one more than a sample loaded with flags 0 makes
  // in PlayingTakesAChannelUnlessTheLastStillPlays.
  EXPECT_EQ(CallsFrom("SampleGetChannel").size(), 4u);
}

TEST_F(SoundSystemTest, NoOutputLeavesTheSystemSilentAndTheLibraryUnloaded) {
  // Unlike BASS_ERROR_NO3D, this error fails an opening with any flags, so dropping 3D would not
  // help.
  Script().initError = BASS_ERROR_DRIVER;
  sound.Init(nullptr);
  EXPECT_EQ(sound.enabled, 0);
  // No volume was read from a device, so the shutdown has none to restore.
  EXPECT_EQ(sound.volumeSaved, 0);
  EXPECT_EQ(g_audioLibrary, nullptr);
  EXPECT_TRUE(LibraryFiles().empty());
  EXPECT_EQ(sound.LoadStreamFromMemory(kSound, sizeof kSound, 0), kNoBuffer);
  sound.Shutdown();
}

TEST_F(SoundSystemTest, AVolumeTheLibraryCannotTellIsNotRestored) {
  Script().volume = DWORD(-1);
  Open();
  EXPECT_EQ(sound.volumeSaved, 0);
  sound.Shutdown();
  EXPECT_EQ(Calls(), (Strings{"Stop", "Free"}));
}

TEST_F(SoundSystemTest, IndicesCountUpAcrossInstancesAndNamesSayWhereASoundCameFrom) {
  Open();
  SoundSystem other;  // a second instance shares the lists (and empties them as it is made)
  EXPECT_EQ(sound.LoadSampleFromMemory(kSound, sizeof kSound, 0), 0);
  EXPECT_EQ(other.LoadSampleFromMemory(kSound, sizeof kSound, 0), 1);
  EXPECT_EQ(sound.LoadSampleFromFile("/some/where/bell.wav", 8), 2);
  // Streams are counted in a list of their own, so the first stream gets 0 although three samples
  // are already loaded.
  EXPECT_EQ(other.LoadStreamFromMemory(kSound, sizeof kSound, 0), 0);
  EXPECT_STREQ(g_sampleList[0].name, "Sample");
  EXPECT_STREQ(g_sampleList[2].name, "/some/where/bell.wav");
  EXPECT_STREQ(g_streamList[0].name, "Stream");
  // The path has 305 characters, 1 + 300 + 4, and is cut to fit the record's name field with its
  // terminator.
  const std::string longPath = "/" + std::string(300, 'p') + ".wav";
  const BufferId cut = sound.LoadSampleFromFile(longPath.c_str(), 0);
  EXPECT_EQ(std::strlen(g_sampleList[size_t(cut)].name), size_t(kSoundNameSize - 1));
  Script().refuseSamples = true;
  const BufferId refused = sound.LoadSampleFromMemory(kSound, sizeof kSound, 0);
  // The samples before it took 0, 1, 2 and 3. A refused sample still takes the next index, but its
  // record has loaded at 0, so playing it makes no call.
  EXPECT_EQ(refused, 4);
  EXPECT_EQ(g_sampleList[4].loaded, 0);
  Calls().clear();
  sound.PlaySample(refused, 1);
  EXPECT_TRUE(Calls().empty());
}

// Indices outside the list, and records the library refused, make no call at all.
TEST_F(SoundSystemTest, OperationsOnNoSoundDoNothing) {
  Open();
  sound.LoadSampleFromMemory(kSound, sizeof kSound, 0x30008);
  sound.LoadStreamFromMemory(kSound, sizeof kSound, 0);
  Calls().clear();
  // One sample and one stream are loaded, both at index 0, so 1 is the first index past the end.
  // -1 and 1000 lie well outside on either side.
  for (BufferId index : {BufferId(-1), BufferId(1), BufferId(1000)}) {
    sound.PlaySample(index, 1);
    sound.PauseSample(index);
    sound.ResumeSample(index);
    sound.StopSample(index);
    sound.SetSampleAttributes(index, 0, 50, 0);
    sound.SetSample3DAttributes(index, 150.0f, 0.0f, 360, 360, 0);
    sound.SetSample3DPosition(index, 1, 2, 3, 0, 0, 0);
    sound.FreeSample(index);
    sound.PlayStream(index, 1);
    sound.PauseStream(index);
    sound.ResumeStream(index);
    sound.StopStream(index);
    sound.SetStreamSync(index, BASS_SYNC_END, nullptr);
    sound.FreeStream(index);
  }
  EXPECT_TRUE(Calls().empty());
}

TEST_F(SoundSystemTest, PlayingTakesAChannelUnlessTheLastStillPlays) {
  Open();
  const BufferId flat = sound.LoadSampleFromMemory(kSound, sizeof kSound, 0);
  const BufferId stream = sound.LoadStreamFromMemory(kSound, sizeof kSound, 0);
  Calls().clear();
  sound.PlaySample(flat, 1);
  sound.PlayStream(stream, 0);
  // The first query asks about channel 0, because the sample has no channel yet. The second
  // argument of the play calls decides the flags: 1 gives 4 for the sample, 0 gives 0 for the
  // stream.
  EXPECT_EQ(Calls(), (Strings{"ChannelIsActive 0", "SampleGetChannel 101 0 -> 1001", "ChannelPlay 1001 1",
                              "ChannelSetFlags 1001 4", "ChannelPlay 5001 1", "ChannelSetFlags 5001 0"}));
  // With 1001 reported as playing, a second PlaySample stops after the query and neither restarts
  // the sound nor takes another channel.
  Script().activeChannel = 1001;
  Calls().clear();
  sound.PlaySample(flat, 1);
  EXPECT_EQ(Calls(), (Strings{"ChannelIsActive 1001"}));
}

TEST_F(SoundSystemTest, APositionedSampleStartsAtItsFirstPosition) {
  Open();
  const BufferId bell = sound.LoadSampleFromMemory(kSound, sizeof kSound, 0x30008);
  Calls().clear();
  // There is no channel yet, so the values are kept in the record. They show up below as "1001 0
  // 150 0 360 360 0" when the first position creates it.
  sound.SetSample3DAttributes(bell, 150.0f, 0.0f, 360, 360, 0);
  // The request is remembered together with its argument 1, which returns as the flags 4 once the
  // sample starts.
  sound.PlaySample(bell, 1);
  EXPECT_TRUE(Calls().empty());  // nothing plays before it has a place
  sound.SetSample3DPosition(bell, 10.0f, 2.0f, 300.0f, 0, 0, 0);
  // Distances, position and Apply3D come before ChannelPlay, so the sound is already in its place
  // when it starts.
  EXPECT_EQ(Calls(), (Strings{"ChannelIsActive 0", "SampleGetChannel 101 0 -> 1001",
                              "ChannelSet3DAttributes 1001 0 150 0 360 360 0", "ChannelSet3DPosition 1001 10 2 300 - 0 0 0",
                              "Apply3D", "ChannelPlay 1001 1", "ChannelSetFlags 1001 4"}));
  Calls().clear();
  sound.SetSample3DPosition(bell, -5.0f, 0.0f, 20.0f, 0, 0, 0);
  // Later positions just move the channel; the sample is not started again and its distances are
  // not sent again.
  EXPECT_EQ(Calls(), (Strings{"ChannelSet3DPosition 1001 -5 0 20 - 0 0 0", "Apply3D"}));
  EXPECT_EQ(g_sampleList[size_t(bell)].position[0], -5.0f);
}

TEST_F(SoundSystemTest, FreeingASoundKeepsTheOtherIndices) {
  Open();
  sound.LoadSampleFromMemory(kSound, sizeof kSound, 0);
  const BufferId second = sound.LoadSampleFromMemory(kSound, sizeof kSound, 0);
  // The record stays in the list with loaded at 0. Removing it would shift the second sample to
  // index 0 and break every index already handed out.
  sound.FreeSample(0);
  EXPECT_EQ(g_sampleList[0].loaded, 0);
  EXPECT_EQ(g_sampleList[size_t(second)].handle, 102u);
  // The freed slot is not reused: the new sample gets 2, not 0.
  EXPECT_EQ(sound.LoadSampleFromMemory(kSound, sizeof kSound, 0), 2);
  Calls().clear();
  sound.PlaySample(0, 1);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(SoundSystemTest, ShutdownRestoresTheVolumeFreesEverythingAndUnloads) {
  sound.masterVolume = 30;
  Open();
  sound.LoadSampleFromMemory(kSound, sizeof kSound, 0);
  sound.LoadSampleFromMemory(kSound, sizeof kSound, 0x30008);
  SoundSystem music;  // never initialised; plays through the same output
  // Emptying the lists drops the records of samples 101 and 102 without freeing them, so the
  // sample loaded next is 103 and is the one the shutdown knows of.
  g_sampleList.clear();
  g_streamList.clear();
  sound.LoadSampleFromMemory(kSound, sizeof kSound, 0);
  music.LoadStreamFromMemory(kSound, sizeof kSound, 0);
  Calls().clear();
  sound.Shutdown();
  // The volume goes back to the saved 77, not the 30 set at opening, and it does so first, while
  // the device is still open. Stream 5001 was loaded through the other instance but is freed here,
  // because both share the lists.
  EXPECT_EQ(Calls(), (Strings{"SetVolume 77", "SampleStop 103", "SampleFree 103", "StreamFree 5001", "Stop", "Free"}));
  EXPECT_EQ(sound.enabled, 0);
  EXPECT_EQ(g_audioLibrary, nullptr);
  EXPECT_TRUE(LibraryFiles().empty());
  EXPECT_EQ(g_sampleList.size(), 1u);  // the records stay, unloaded
  EXPECT_EQ(g_sampleList[0].loaded, 0);
  // Neither the second shutdown nor the plays after it may reach the library, whose function
  // pointers are null by now. That includes the instance that was never initialised.
  sound.Shutdown();  // a second time: nothing
  sound.PlaySample(0, 1);
  music.PlayStream(0, 1);
}

}  // namespace
