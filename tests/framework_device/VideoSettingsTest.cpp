// Adapter enumeration, the mode and depth choices, selection, the dialog's lists and the errors,
// over a Direct3D object that the tests describe.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "FakeDirect3D.h"
#include "UiStrings.h"
#include "VideoSettings.h"

namespace {

using device_test::FakeAdapter;
using device_test::FakeDirect3D;
using device_test::ModesOf;

struct Box {
  std::string text, caption;
};
std::vector<Box> g_boxes;
// Stands in for the message box: it copies both strings and answers IDOK at once, so the error
// paths run without a window or a user.
int RecordBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
  g_boxes.push_back({text, caption});
  return IDOK;
}

// What the next creation call hands out. SetUp points it at the fixture's fake; a test sets it to
// null to play a system without Direct3D.
FakeDirect3D* g_nextDirect3D = nullptr;
IDirect3D8* WINAPI MakeDirect3D(UINT) {
  return g_nextDirect3D;
}

class VideoSettingsTest : public ::testing::Test {
 protected:
  // The recorded boxes and the next Direct3D object are globals that outlive a test, so both are
  // set again here. The two hooks must be in place before CreateAndEnumerate runs.
  void SetUp() override {
    g_boxes.clear();
    video.messageBox = &RecordBox;
    video.createDirect3D = &MakeDirect3D;
    g_nextDirect3D = &fake;
  }
  // Enumerates `adapter` as the only adapter.
  HRESULT Enumerate(const FakeAdapter& adapter) {
    fake.adapters = {adapter};
    return video.CreateAndEnumerate();
  }
  // Writes the modes of the first adapter record as "width x height : bits" without spaces, for
  // instance "640x480:32", so that order and contents are compared in one step.
  std::vector<std::string> ModeList() {
    std::vector<std::string> list;
    const VideoDevice& d = video.adapters[0].device;
    for (int p = 0; p < d.modeCount; ++p)
      list.push_back(std::to_string(d.modes[p].width) + "x" + std::to_string(d.modes[p].height) + ":" +
                     std::to_string(BitsOfFormat(d.modes[p].format)));
    return list;
  }

  // Declared before the settings and so destroyed after them, since the settings hold a pointer to
  // it.
  FakeDirect3D fake;
  VideoSettings video;
};

TEST_F(VideoSettingsTest, ModeListIsDistinctBoundedAndSortedByWidthThenHeight) {
  FakeAdapter adapter;
  // The bounds are 640 wide and 400 high, both included: 639 x 480, 640 x 350 and 640 x 399 drop
  // out, each just or clearly below one bound, and four of the seven sizes remain.
  adapter.modes = ModesOf({{1024, 768}, {640, 480}, {640, 400}, {639, 480}, {640, 350}, {800, 600}, {640, 399}});
  adapter.refusedFormats = {D3DFMT_R5G6B5};  // its modes are not listed
  ASSERT_EQ(Enumerate(adapter), 0);
  EXPECT_EQ(ModeList(), (std::vector<std::string>{"640x400:32", "640x480:32", "800x600:32", "1024x768:32"}));
  EXPECT_EQ(video.adapterCount, 1);
  // The smallest mode and no multisampling are selected.
  EXPECT_EQ(video.width, 640);
  EXPECT_EQ(video.height, 400);
  EXPECT_EQ(video.format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(video.multiSampleType, 0);
  EXPECT_STREQ(video.adapters[0].device.deviceTypeName, "HAL");
}

TEST_F(VideoSettingsTest, DepthFormatPrefersD32ThenD24X8ElseD16) {
  const struct {
    std::set<D3DFORMAT> supported;
    D3DFORMAT expected;
  } cases[] = {
      {{D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32}, D3DFMT_D32},
      {{D3DFMT_D24X8, D3DFMT_D32}, D3DFMT_D32},
      {{D3DFMT_D16, D3DFMT_D24X8}, D3DFMT_D24X8},
      {{D3DFMT_D16}, D3DFMT_D16},
      {{}, D3DFMT_D16},
  };
  for (const auto& c : cases) {
    // New settings for each case, so that a depth format chosen in one case cannot carry over into
    // the next.
    VideoSettings fresh;
    FakeDirect3D d3d;
    FakeAdapter adapter;
    adapter.modes = ModesOf({{800, 600}});
    adapter.depthFormats = c.supported;
    d3d.adapters = {adapter};
    fresh.direct3D = &d3d;
    ASSERT_EQ(fresh.BuildDeviceList(), 0);
    EXPECT_EQ(fresh.depthFormat, c.expected) << c.supported.size() << " formats";
    // The flag records what the adapter supports, not what was chosen: with no supported format
    // D16 is still the choice, but the flag is 0.
    EXPECT_EQ(fresh.adapters[0].device.d16Supported, c.supported.count(D3DFMT_D16) ? 1 : 0);
    fresh.direct3D = nullptr;  // d3d goes first
  }
}

// One adapter refuses both formats and one has only a mode below the size bounds. Records are
// packed, so an index into video.adapters is not the adapter's position in the Direct3D object:
// here record 0 describes position 2.
TEST_F(VideoSettingsTest, AdaptersWithoutUsableModesLeaveNoRecord) {
  FakeAdapter dead;
  dead.modes = ModesOf({{800, 600}});
  dead.refusedFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  FakeAdapter small;
  small.modes = ModesOf({{320, 240}});
  FakeAdapter good;
  good.modes = ModesOf({{1280, 1024}});
  fake.adapters = {dead, small, good};
  ASSERT_EQ(video.CreateAndEnumerate(), 0);
  EXPECT_EQ(video.adapterCount, 1);
  EXPECT_EQ(video.width, 1280);  // record 0 belongs to the third adapter
  // Unusable adapters are passed over silently as long as one usable adapter is found.
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(VideoSettingsTest, NoCompatibleAdapterReportsAndReleases) {
  FakeAdapter dead;
  dead.modes = ModesOf({{800, 600}});
  dead.refusedFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  EXPECT_EQ(Enumerate(dead), static_cast<HRESULT>(0x82000003));
  // After this failure the settings hold no Direct3D object, and the fake's reference count shows
  // that the reference was given back rather than just forgotten.
  EXPECT_EQ(video.direct3D, nullptr);
  EXPECT_EQ(fake.refs, 0u);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, "Could not find any compatible Direct3D\ndevices.");
  EXPECT_EQ(g_boxes[0].caption, "Error!");
}

TEST_F(VideoSettingsTest, MissingDirect3DAndOtherCodesHaveTheirMessages) {
  g_nextDirect3D = nullptr;
  EXPECT_EQ(video.CreateAndEnumerate(), static_cast<HRESULT>(0x82000001));
  // ReportError shows the text and returns the code it was given, so a caller can report and
  // return in one statement.
  EXPECT_EQ(video.ReportError(static_cast<HRESULT>(0x82000002)), static_cast<HRESULT>(0x82000002));
  EXPECT_EQ(video.ReportError(static_cast<HRESULT>(0x8876017C)), static_cast<HRESULT>(0x8876017C));
  // Three boxes for two direct calls: CreateAndEnumerate reported its own failure first.
  ASSERT_EQ(g_boxes.size(), 3u);
  EXPECT_EQ(g_boxes[0].text,
            "Could not initialize Direct3D. You may\nwant to check that the latest version of\n"
            "DirectX is correctly installed on your\nsystem.");
  EXPECT_EQ(g_boxes[1].text, "Generic application error.");
  EXPECT_EQ(g_boxes[2].text, "Not enough video memory.");
}

TEST_F(VideoSettingsTest, TablesStopAtTheirLimits) {
  FakeAdapter many;
  // Widths 640 to 799 give 160 different modes, more than the list keeps. Sorted by width,
  // position 99 must hold 640 + 99 = 739.
  for (UINT w = 0; w < 160; ++w) many.modes.push_back({640 + w, 480, 60, D3DFMT_X8R8G8B8});
  // Thirty more modes share one size and differ only in format, so the number of distinct formats
  // grows as well.
  for (UINT f = 0; f < 30; ++f) many.modes.push_back({2000, 2000, 60, static_cast<D3DFORMAT>(100 + f)});
  // Twelve identical adapters overfill the adapter table too; the checks below look at record 9 to
  // show that a late record is filled like an early one.
  std::vector<FakeAdapter> adapters(12, many);
  fake.adapters = adapters;
  ASSERT_EQ(video.CreateAndEnumerate(), 0);
  EXPECT_EQ(video.adapterCount, kMaxAdapters);
  EXPECT_EQ(video.adapters[9].device.modeCount, kMaxDistinctModes);
  EXPECT_EQ(video.adapters[9].device.modes[99].width, 739);
}

// Starts each test with one adapter and six modes, sorted by size with 32 bits before 16:
// positions 0 and 1 are 640 x 480, 2 and 3 are 800 x 600, 4 and 5 are 1024 x 768. The initial
// depth format is D24X8, the better of the two offered.
class SelectionTest : public VideoSettingsTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because Enumerate needs its hooks and its fake.
    VideoSettingsTest::SetUp();
    FakeAdapter adapter;
    adapter.modes = ModesOf({{640, 480}, {800, 600}, {1024, 768}});
    adapter.multiSamples = {0, 2, 4};
    adapter.depthFormats = {D3DFMT_D16, D3DFMT_D24X8};
    ASSERT_EQ(Enumerate(adapter), 0);
  }
};

TEST_F(SelectionTest, SelectModeTakesTheFirstMatchAndKeepsWhatMatchesNothing) {
  // The rows share one settings object, so their order matters. The 24-bit row expects 800 at 16
  // bits because the row before it left that mode selected, and the last two rows expect 640 at 32
  // bits for the same reason. The sample type is settled separately from the mode: an unusable one
  // ends as 0 even when the mode matches.
  const struct {
    int width, height, bits, multiSample;
    int expectWidth, expectBits, expectMultiSample;
  } cases[] = {
      {1024, 768, 32, 2, 1024, 32, 2},
      {800, 600, 16, 4, 800, 16, 4},
      {1024, 768, 24, 0, 800, 16, 0},  // no 24-bit modes: the mode stays
      {640, 480, 32, 1, 640, 32, 0},   // type 1 is not in the table
      {640, 480, 32, 8, 640, 32, 0},   // type 8 is not supported
      {1600, 1200, 32, 17, 640, 32, 0},
      {-5, 0x7FFFFFFF, 99, -3, 640, 32, 0},
  };
  for (const auto& c : cases) {
    video.SelectMode(c.width, c.height, c.bits, c.multiSample);
    EXPECT_EQ(video.width, c.expectWidth) << c.width << "x" << c.height << ":" << c.bits;
    EXPECT_EQ(BitsOfFormat(video.format), c.expectBits);
    EXPECT_EQ(video.multiSampleType, c.expectMultiSample);
  }
}

TEST_F(SelectionTest, UpdateCurrentReportsChangesOnce) {
  VideoDevice* device = video.CurrentDevice();
  // Position 2 is 800 x 600 at 32 bits, while enumeration left position 0 selected. The new index
  // takes effect only when UpdateCurrent copies it into the settings.
  device->currentMode = 2;
  video.UpdateCurrent();
  EXPECT_EQ(video.changed, 1);
  video.UpdateCurrent();
  // The flag is worked out anew on each call, so a caller has to read it before calling
  // UpdateCurrent again.
  EXPECT_EQ(video.changed, 0);
  // The mode is untouched here: a different depth format alone counts as a change.
  device->depthFormat = D3DFMT_D16;
  video.UpdateCurrent();
  EXPECT_EQ(video.changed, 1);
  EXPECT_EQ(video.depthFormat, D3DFMT_D16);
  // An index written from outside that is past the list changes nothing.
  device->currentMode = 500;
  video.UpdateCurrent();
  EXPECT_EQ(video.changed, 0);
  EXPECT_EQ(video.width, 800);  // mode 2 stays selected
}

// One recorded message to a dialog item. For an added string the text is kept as a copy and lParam
// as 0, so no pointer outlives the call.
struct ComboMessage {
  int item;
  UINT message;
  WPARAM wParam;
  std::string text;
  LPARAM lParam;
};
std::vector<ComboMessage> g_messages;
// Entries per dialog item, kept so that the recorder can answer an added string with its position.
std::map<int, int> g_itemCounts;
// Plays the combo boxes: 0x014B empties an item's list, and 0x0143 adds a string and returns its
// position, counted from 0. The positions must be right because the caller may use them in its
// next message.
LRESULT RecordComboMessage(HWND, int item, UINT message, WPARAM wParam, LPARAM lParam) {
  std::string text = message == 0x0143 ? reinterpret_cast<const char*>(lParam) : "";
  g_messages.push_back({item, message, wParam, text, message == 0x0143 ? 0 : lParam});
  if (message == 0x014B) g_itemCounts[item] = 0;
  if (message == 0x0143) return g_itemCounts[item]++;
  return 0;
}

TEST_F(SelectionTest, FillVideoDialogListsEntriesWithTheirPositionsAsItemData) {
  static const char kTable[] = "#none#\nNone\n#samples#\nsamples\n";
  LoadUiStringsFrom(reinterpret_cast<const uint8_t*>(kTable), sizeof(kTable) - 1);
  g_messages.clear();
  video.sendItemMessage = &RecordComboMessage;
  video.SelectMode(800, 600, 32, 4);
  // A null dialog will do, since the recorder ignores the window handle.
  video.FillVideoDialog(nullptr);

  std::vector<std::string> antialiasing, modes;
  std::vector<LPARAM> antialiasingData;
  // 99 is no position in either list, so a selection message that never comes fails the checks
  // below.
  WPARAM antialiasingSelected = 99, modeSelected = 99;
  for (const ComboMessage& m : g_messages) {
    if (m.item == 1047 && m.message == 0x0143) antialiasing.push_back(m.text);
    if (m.item == 1047 && m.message == 0x0151) antialiasingData.push_back(m.lParam);
    if (m.item == 1047 && m.message == 0x014E) antialiasingSelected = m.wParam;
    if (m.item == 1011 && m.message == 0x0143) modes.push_back(m.text);
    if (m.item == 1011 && m.message == 0x014E) modeSelected = m.wParam;
  }
  EXPECT_EQ(antialiasing, (std::vector<std::string>{"None", "2 samples", "4 samples"}));
  EXPECT_EQ(antialiasingData, (std::vector<LPARAM>{0, 1, 2}));
  EXPECT_EQ(antialiasingSelected, 2u);
  // Three sizes at two depths each.
  ASSERT_EQ(modes.size(), 6u);
  EXPECT_EQ(modes[0], "640 x 480 32 bits");
  EXPECT_EQ(modes[1], "640 x 480 16 bits");
  EXPECT_EQ(modeSelected, 2u);  // 800 x 600 32 bits
  // The list is emptied before anything is added; otherwise a second fill would append to the
  // first.
  EXPECT_EQ(g_messages.front().message, 0x014Bu);
}

TEST_F(SelectionTest, GameFileRoundTripAndDefaults) {
  char folder[] = "/tmp/fenmarrow-gamefile-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  char previous[4096];
  // ReadGameFile uses names relative to the working directory, so the test moves into a folder of
  // its own and must return to this one for the tests that follow.
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(folder), 0);

  // Without "game.ini": 800 x 600 at 32 bits, D24X8, 2 samples, written to "game.txt".
  video.ReadGameFile();
  std::ifstream written("game.txt");
  std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  // "Heigth" is how the key is spelled in the file, for writing and reading alike; correcting it
  // on one side would break the match.
  EXPECT_EQ(text, "FullScreen=1\nHeigth=600\nWidth=800\nBitCount=32\nZBuffer_Depth=24\nMultiSampleType=2\n");

  // Here the entries are separated by spaces, where the written file uses line ends. FullScreen is
  // the inverse of windowed, so 0 is expected to give 1.
  std::ofstream("game.ini") << "FullScreen=0 Heigth=768 Width=1024 BitCount=16 ZBuffer_Depth=80 MultiSampleType=4\n";
  video.ReadGameFile();
  EXPECT_EQ(video.windowed, 1);
  EXPECT_EQ(video.width, 1024);
  EXPECT_EQ(BitsOfFormat(video.format), 16);
  EXPECT_EQ(video.depthFormat, D3DFMT_D16);
  EXPECT_EQ(video.multiSampleType, 4);

  // An overlong word and missing ones: FullScreen defaults to 1, everything else stays.
  std::ofstream("game.ini") << std::string(300, 'x') << "\n";
  video.ReadGameFile();
  EXPECT_EQ(video.windowed, 0);
  EXPECT_EQ(video.width, 1024);

  std::remove("game.ini");
  std::remove("game.txt");
  ASSERT_EQ(chdir(previous), 0);
  // rmdir removes only an empty folder, hence the two file removals first.
  rmdir(folder);
}

TEST(CompareDisplayModes, OrdersByUnsignedWidthThenHeight) {
  const VideoMode a{800, 600, D3DFMT_R5G6B5}, b{800, 600, D3DFMT_X8R8G8B8}, c{800, 480, D3DFMT_X8R8G8B8},
      d{-1, 480, D3DFMT_X8R8G8B8};
  // Only the size counts: a and b differ in format and still compare equal.
  EXPECT_EQ(CompareDisplayModes(&a, &b), 0);
  EXPECT_EQ(CompareDisplayModes(&c, &a), -1);
  EXPECT_EQ(CompareDisplayModes(&a, &c), 1);
  // A width of -1 reads as 4294967295 when unsigned, so it sorts after 800 rather than before it.
  EXPECT_EQ(CompareDisplayModes(&d, &a), 1);  // unsigned: the largest width
}

}  // namespace
