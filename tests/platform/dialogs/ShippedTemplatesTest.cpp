// The two dialogs the program ships: every control the program reaches is there with its kind,
// the pictures carry their bitmaps, and the boxes' keys end them as the program expects.
#include <gtest/gtest.h>
#include <windows.h>


#include "../win32/Headless.h"
#include "DialogTestSupport.h"

namespace dialog_tests {
namespace {

// Each value selects one set of checks in ExpectKind. The distinction rests on the window's style
// bits, plus a message answer for Trackbar and Combo, because the window class name is not looked
// at.
enum class Kind { Group, Check, Radio, Push, DefaultPush, Text, CentredText, Trackbar, Combo };

struct Expected {
  int id;
  Kind kind;
};

// Whether the control behind `id` is of `kind`, by its style and by how it answers.
void ExpectKind(HWND dialog, const Expected& e) {
  HWND control = GetDlgItem(dialog, e.id);
  // ASSERT_NE returns from this helper only, so a missing control is reported and the caller's
  // loop still goes on to the next one.
  ASSERT_NE(control, nullptr) << "control " << e.id;
  DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
  // The low bits of a button's style hold its type as a number, not as flags: an auto check box is
  // 3 and an auto radio button is 9. They have to be masked out and compared whole.
  auto button = [&](DWORD type) { EXPECT_EQ(style & BS_TYPEMASK, type) << "control " << e.id; };
  bool tabStop = (style & WS_TABSTOP) != 0;
  switch (e.kind) {
    case Kind::Group: button(BS_GROUPBOX); break;
    case Kind::Check: button(BS_AUTOCHECKBOX); EXPECT_TRUE(tabStop) << e.id; break;
    case Kind::Radio: button(BS_AUTORADIOBUTTON); EXPECT_FALSE(tabStop) << e.id; break;
    case Kind::Push: button(BS_PUSHBUTTON); EXPECT_TRUE(tabStop) << e.id; break;
    case Kind::DefaultPush: button(BS_DEFPUSHBUTTON); EXPECT_TRUE(tabStop) << e.id; break;
    case Kind::Text: EXPECT_EQ(style & SS_TYPEMASK, SS_LEFT) << e.id; break;
    case Kind::CentredText: EXPECT_EQ(style & SS_TYPEMASK, SS_CENTER) << e.id; break;
    case Kind::Trackbar:
      // 100 is a trackbar's default maximum, so this answer shows both that the control
      // understands trackbar messages and that its range is untouched.
      EXPECT_EQ(SendMessageA(control, TBM_GETRANGEMAX, 0, 0), 100) << e.id;
      EXPECT_TRUE(style & TBS_NOTICKS) << e.id;
      EXPECT_TRUE(tabStop) << e.id;
      break;
    case Kind::Combo:
      // The combo type also is a number, in the low two bits: simple is 1, drop-down is 2,
      // drop-down list is 3. Testing a single bit would take one type for another.
      EXPECT_EQ(style & 0x3u, CBS_DROPDOWNLIST) << e.id;
      // CB_ERR here means that nothing is selected, which is how a list starts before the program
      // fills it.
      EXPECT_EQ(SendMessageA(control, CB_GETCURSEL, 0, 0), CB_ERR) << e.id;
      EXPECT_TRUE(tabStop) << e.id;
      break;
  }
}

TEST(ShippedDialogs, ConfigurationDialogHasEveryControl) {
  const Expected controls[] = {
      {1129, Kind::Group}, {1011, Kind::Combo},     {1012, Kind::Check},   {1130, Kind::Group},
      {1023, Kind::Text},  {1020, Kind::Trackbar},  {1021, Kind::Check},   {1022, Kind::Check},
      {1132, Kind::Group}, {1106, Kind::Text},      {1046, Kind::Trackbar}, {1135, Kind::Text},
      {1047, Kind::Combo}, {1112, Kind::Check},     {1131, Kind::Group},   {1044, Kind::Check},
      {1043, Kind::Check}, {1110, Kind::Radio},     {1111, Kind::Radio},   {1045, Kind::Check},
      {1133, Kind::Group}, {1136, Kind::Text},      {1061, Kind::Push},    {1062, Kind::Push},
      {1063, Kind::Push},  {IDOK, Kind::Push},      {IDCANCEL, Kind::Push},
  };
  Script script;
  script.onInit = [&](HWND dialog) {
    for (const Expected& e : controls) ExpectKind(dialog, e);
    RECT client{};
    GetClientRect(dialog, &client);
    // A template gives its size in dialog units, so these pixel values also depend on the dialog
    // font and the conversion from units to pixels.
    EXPECT_EQ(client.right, 525);
    EXPECT_EQ(client.bottom, 371);
    DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
    // WS_CAPTION is made of two bits, border and dialog frame; comparing the whole mask keeps a
    // window with just a border from passing.
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
    HWND picture = GetDlgItem(dialog, -1);  // the one control without an id
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(GetWindowLongA(picture, GWL_STYLE) & SS_TYPEMASK, SS_BITMAP);
    // STM_GETIMAGE hands back the picture control's own bitmap handle, so the test reads it and
    // does not delete it.
    HGDIOBJ bitmap = reinterpret_cast<HGDIOBJ>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP info{};
    ASSERT_NE(bitmap, nullptr) << "bitmap 434";
    ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 190);
    EXPECT_EQ(info.bmHeight, 144);

    // The clock's radio buttons form a group of their own: the check boxes around them stay.
    CheckDlgButton(dialog, 1044, BST_CHECKED);
    CheckDlgButton(dialog, 1045, BST_CHECKED);
    // Clicking 1110 first gives the second click something to clear: 1111 must switch 1110 off and
    // leave 1044 and 1045 on.
    platform::dialogs::ClickControl(GetDlgItem(dialog, 1110));
    platform::dialogs::ClickControl(GetDlgItem(dialog, 1111));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1110), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1111), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1044), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1045), BST_CHECKED);
    // The key is posted, not sent, so it waits in the queue until the init handler has returned.
    // IDOK is a plain push button in this template, so Enter does not depend on a default button
    // style.
    PostMessageA(dialog, WM_KEYDOWN, VK_RETURN, 0);
  };
  EXPECT_EQ(RunResource(2003, script), IDOK) << "Enter is OK";
}

TEST(ShippedDialogs, AboutBoxHasItsLinesPictureAndDefaultButton) {
  Script script;
  script.onInit = [&](HWND dialog) {
    ExpectKind(dialog, {IDOK, Kind::DefaultPush});
    for (int id = 1119; id <= 1125; ++id) ExpectKind(dialog, {id, Kind::CentredText});
    EXPECT_EQ(GetDlgItem(dialog, IDCANCEL), nullptr);
    DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_EQ(style & WS_SYSMENU, 0u) << "no system menu, no close box";
    // GetDlgItem returns the first child with a matching id, so where several controls share -1
    // the group box has to stand ahead of the others in the template.
    HWND frame = GetDlgItem(dialog, -1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(GetWindowLongA(frame, GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX) << "the frame comes first";
    PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
  };
  EXPECT_EQ(RunResource(235, script), IDCANCEL) << "Esc without a Cancel button";

  // The box is run a second time because the first run ended with Esc, and one run yields one
  // result.
  Script enter;
  enter.onInit = [](HWND dialog) { PostMessageA(dialog, WM_KEYDOWN, VK_RETURN, 0); };
  EXPECT_EQ(RunResource(235, enter), IDOK);
}

}  // namespace
}  // namespace dialog_tests
