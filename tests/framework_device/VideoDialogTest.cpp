// The video lists in the configuration dialog's own combo boxes, through the layer's headless
// dialog manager and the shipped dialog template 2003.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeDirect3D.h"
#include "UiStrings.h"
#include "VideoSettings.h"

namespace {

using device_test::FakeAdapter;
using device_test::FakeDirect3D;
using device_test::ModesOf;

// The selection starts at -2, which differs from the -1 a combo box reports when nothing is
// selected, so a combo that was never read can be told from an empty choice.
struct ComboContents {
  std::vector<std::string> texts;
  std::vector<LRESULT> data;
  LRESULT selected = -2;
};

// Travels through the dialog's lParam: the settings go in, and the lists read back from the two
// combos come out.
struct DialogRun {
  VideoSettings* video;
  ComboContents modes, antialiasing;
};

// Copies a combo out through window messages, keeping texts and item data at matching positions.
// CB_GETLBTEXT takes no buffer length, so an entry must fit in 128 bytes with its terminator.
ComboContents ReadCombo(HWND dialog, int id) {
  ComboContents c;
  const LRESULT count = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[128] = {};
    SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    c.texts.emplace_back(text);
    c.data.push_back(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
  }
  c.selected = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
  return c;
}

// Does all its work while the dialog starts up, so no user input is needed. The combos must be
// read before EndDialog, while they still exist.
INT_PTR CALLBACK FillAndClose(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* run = reinterpret_cast<DialogRun*>(lParam);
  run->video->FillVideoDialog(dialog);
  // Filling twice replaces the lists rather than adding to them.
  run->video->FillVideoDialog(dialog);
  run->modes = ReadCombo(dialog, 1011);
  run->antialiasing = ReadCombo(dialog, 1047);
  EndDialog(dialog, 1);
  return TRUE;
}

TEST(VideoDialog, CombosHoldTheListsTheirItemDataAndTheSelection) {
  unsetenv("DISPLAY");  // the headless dialog manager
  unsetenv("WAYLAND_DISPLAY");
  static const char kTable[] = "#none#\nNone\n#samples#\nSamples\n";
  // The length leaves out the literal's terminating zero.
  LoadUiStringsFrom(reinterpret_cast<const uint8_t*>(kTable), sizeof(kTable) - 1);
  FakeDirect3D fake;
  FakeAdapter adapter;
  adapter.modes = ModesOf({{800, 600}, {1024, 768}});
  adapter.multiSamples = {0, 2, 4};
  fake.adapters = {adapter};
  VideoSettings video;
  video.direct3D = &fake;
  ASSERT_EQ(video.BuildDeviceList(), 0);
  // Chosen before the dialog opens, as this decides the expected selections: 1024 x 768 at 16 bits
  // is position 3 of the modes, and 4 samples is position 2 of {0, 2, 4}.
  video.SelectMode(1024, 768, 16, 4);

  DialogRun run{&video, {}, {}};
  // The expected 1 is the value FillAndClose gives to EndDialog, so it also shows that the
  // start-up message arrived.
  ASSERT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(2003), nullptr, &FillAndClose,
                            reinterpret_cast<LPARAM>(&run)),
            1);
  EXPECT_EQ(run.antialiasing.texts, (std::vector<std::string>{"None", "2 Samples", "4 Samples"}));
  EXPECT_EQ(run.antialiasing.data, (std::vector<LRESULT>{0, 1, 2}));
  EXPECT_EQ(run.antialiasing.selected, 2);
  EXPECT_EQ(run.modes.texts, (std::vector<std::string>{"800 x 600 32 bits", "800 x 600 16 bits", "1024 x 768 32 bits",
                                                       "1024 x 768 16 bits"}));
  EXPECT_EQ(run.modes.data, (std::vector<LRESULT>{0, 1, 2, 3}));
  EXPECT_EQ(run.modes.selected, 3);
  video.direct3D = nullptr;
}

}  // namespace
