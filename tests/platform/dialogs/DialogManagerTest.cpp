// Headless dialogs from a small template: the modal run, the controls' answers to their
// messages, user actions and their notifications, keys, and templates that fail.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "../win32/Headless.h"
#include "DialogTestSupport.h"

namespace dialog_tests {
namespace {

// Runs modal dialogs, mostly from the template below, and checks what the caller and the dialog
// procedure see. A test fills a Script with lambdas and hands it to RunText, which returns once
// EndDialog has ended the dialog. Anything that needs a live window is therefore checked inside
// the lambdas, and values wanted afterwards are captured by reference. Messages posted from onInit
// are handled after WM_INITDIALOG returns, in the order they were posted, so key tests queue a key
// first and a marker or closing key behind it. The script pointer is shared state, which RunText
// sets and then restores.
const std::string kTemplate = R"(
// A small dialog with one control of each kind.
DIALOGEX 0, 0, 200, 100
STYLE DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Test ""dialog"""
FONT 8, "Microsoft Sans Serif"
BEGIN
  CONTROL "Check", 10, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 5, 5, 60, 10
  CONTROL "One", 11, "Button", BS_AUTORADIOBUTTON | WS_GROUP, 5, 20, 60, 10
  CONTROL "Two", 12, "Button", BS_AUTORADIOBUTTON, 5, 30, 60, 10
  CONTROL "Other", 13, "Button", BS_AUTORADIOBUTTON | WS_GROUP, 5, 40, 60, 10
  CONTROL "", 20, "ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 80, 5, 100, 50
  CONTROL "", 30, "msctls_trackbar32", TBS_NOTICKS | WS_TABSTOP, 80, 25, 100, 12
  CONTROL "Label", 40, "Static", SS_LEFT, 80, 40, 100, 8
  CONTROL 9999, 60, "Static", SS_BITMAP, 185, 40, 10, 10
  CONTROL "Go", 50, "Button", BS_PUSHBUTTON | WS_TABSTOP, 80, 60, 40, 14
  CONTROL "OK", 1, "Button", BS_PUSHBUTTON | WS_TABSTOP, 130, 80, 30, 14
  CONTROL "Cancel", 2, "Button", BS_PUSHBUTTON | WS_TABSTOP, 165, 80, 30, 14
END
)";

// Addresses a control by its template id. An id the dialog does not have gives 0, which the row
// for control 99 in the exchange table relies on.
LRESULT Send(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

TEST(DialogRun, InitDialogGetsTheParameterAndEndDialogsValueIsReturned) {
  Script script;
  HWND seen = nullptr;
  char caption[64] = {};
  bool visible = false;
  LPARAM param = 0;
  // The caption, visibility and parameter are copied out here because the window no longer exists
  // once RunText returns. ScriptProc stores lParam in initParam before it calls this lambda, so
  // the value is already there to read.
  script.onInit = [&](HWND dialog) {
    seen = dialog;
    GetWindowTextA(dialog, caption, sizeof caption);
    visible = IsWindowVisible(dialog) != 0;
    param = script.initParam;
    EndDialog(dialog, 42);
  };
  EXPECT_EQ(RunText(kTemplate, script, 0x1234), 42);
  EXPECT_NE(seen, nullptr);
  // A doubled quote inside a quoted template text stands for one quote character.
  EXPECT_STREQ(caption, "Test \"dialog\"");
  // The dialog already counts as visible during WM_INITDIALOG, although the template's STYLE line
  // has no WS_VISIBLE.
  EXPECT_TRUE(visible);
  EXPECT_EQ(param, 0x1234);
  EXPECT_FALSE(IsWindow(seen)) << "the dialog is destroyed when it ends";
  EXPECT_FALSE(EndDialog(seen, 1)) << "no longer a running dialog";
}

// Horizontal units scale by 6/4 and vertical ones by 13/8. Positions are compared as differences
// because GetWindowRect answers in screen coordinates, which depend on where the dialog was
// placed.
TEST(DialogRun, DialogUnitsBecomePixelsOfThe8PointFont) {
  Script script;
  RECT client{}, check{}, ok{};
  script.onInit = [&](HWND dialog) {
    GetClientRect(dialog, &client);
    // This rectangle belongs to control 50, the "Go" push button, not to the check box with id 10.
    GetWindowRect(GetDlgItem(dialog, 50), &check);
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    EndDialog(dialog, 0);
  };
  RunText(kTemplate, script);
  EXPECT_EQ(client.right, 300);   // 200 units x 6 / 4
  EXPECT_EQ(client.bottom, 163);  // 100 units x 13 / 8, rounded
  EXPECT_EQ(ok.left - check.left, 75);  // 50 units apart
  EXPECT_EQ(check.right - check.left, 60);
  // Each edge is rounded by itself before subtracting: 60 x 13 / 8 = 97.5 becomes 98 and 80 x 13 /
  // 8 is 130, which leaves 32. Converting the distance of 20 units directly would give 32.5 and
  // could round to 33.
  EXPECT_EQ(ok.top - check.top, 32);  // 20 units apart: 98 and 130 pixels down
}

// Messages answered as Windows answers them, in the order given.
struct Exchange {
  int id;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT expected;
  // Printed when the row fails, since the message numbers alone would not say which step it was.
  const char* what;
};

// The rows form one conversation with a single dialog, so each depends on the state left by those
// above it, and a row added or moved can change later answers. In the combo box, item 1 is
// selected and holds 77; inserting "three" at the top pushes it to index 2, and deleting index 2
// leaves two items and no selection. In the trackbar, the range 10 to 200 lifts position 0 to 10,
// and lowering the maximum to 100 later pulls position 120 down to 100.
TEST(DialogControls, AnswerTheirMessagesAsWindowsDoes) {
  static const char* kOne = "one";
  static const char* kTwo = "two";
  static const char* kThree = "three";
  // Combo box messages carry their text as a pointer in LPARAM, so the strings are cast once here
  // and reused in the rows.
  const LPARAM one = reinterpret_cast<LPARAM>(kOne), two = reinterpret_cast<LPARAM>(kTwo),
               three = reinterpret_cast<LPARAM>(kThree);
  const Exchange exchanges[] = {
      {20, CB_GETCOUNT, 0, 0, 0, "empty list"},
      {20, CB_GETCURSEL, 0, 0, CB_ERR, "no selection in an empty list"},
      {20, CB_SETCURSEL, 0, 0, CB_ERR, "selecting in an empty list"},
      {20, CB_GETITEMDATA, 0, 0, CB_ERR, "item data of an empty list"},
      {20, CB_SETITEMDATA, 0, 5, CB_ERR, "setting item data in an empty list"},
      {20, CB_ADDSTRING, 0, one, 0, "first item"},
      {20, CB_ADDSTRING, 0, two, 1, "second item"},
      {20, CB_SETITEMDATA, 1, 77, TRUE, "item data set"},
      {20, CB_GETITEMDATA, 1, 0, 77, "item data read"},
      {20, CB_GETITEMDATA, 0, 0, 0, "item data starts at 0"},
      {20, CB_SETCURSEL, 1, 0, 1, "selection set"},
      {20, CB_INSERTSTRING, 0, three, 0, "insert at the top"},
      {20, CB_GETCURSEL, 0, 0, 2, "selection follows its item"},
      {20, CB_GETITEMDATA, 2, 0, 77, "item data follows its item"},
      {20, CB_GETLBTEXTLEN, 0, 0, 5, "text length"},
      {20, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), two, 2, "exact search ignores case"},
      {20, CB_DELETESTRING, 2, 0, 2, "delete returns the count left"},
      {20, CB_GETCURSEL, 0, 0, CB_ERR, "the selected item went"},
      {20, CB_SETCURSEL, 9, 0, CB_ERR, "selecting past the end"},
      {20, CB_RESETCONTENT, 0, 0, CB_OKAY, "reset"},
      {20, CB_GETCOUNT, 0, 0, 0, "empty again"},
      {30, TBM_GETRANGEMIN, 0, 0, 0, "default minimum"},
      {30, TBM_GETRANGEMAX, 0, 0, 100, "default maximum"},
      {30, TBM_SETRANGE, TRUE, MAKELPARAM(10, 200), 0, "range 10 to 200"},
      {30, TBM_GETPOS, 0, 0, 10, "position clamped into the new range"},
      {30, TBM_SETPOS, TRUE, 150, 0, "position set"},
      {30, TBM_GETPOS, 0, 0, 150, "position read"},
      {30, TBM_SETPOS, TRUE, 500, 0, "position past the maximum"},
      {30, TBM_GETPOS, 0, 0, 200, "clamped to the maximum"},
      {30, TBM_SETPOS, TRUE, -3, 0, "position below the minimum"},
      {30, TBM_GETPOS, 0, 0, 10, "clamped to the minimum"},
      {30, TBM_SETPAGESIZE, 0, 1, 20, "page size returns the old one"},
      {30, TBM_GETPAGESIZE, 0, 0, 1, "page size read"},
      {30, TBM_SETPOS, TRUE, 120, 0, "position 120"},
      {30, TBM_SETRANGEMAX, TRUE, 100, 0, "maximum lowered"},
      {30, TBM_GETPOS, 0, 0, 100, "position follows the maximum"},
      {10, BM_GETCHECK, 0, 0, BST_UNCHECKED, "check box starts clear"},
      {10, BM_SETCHECK, BST_CHECKED, 0, 0, "check"},
      {10, BM_GETCHECK, 0, 0, BST_CHECKED, "checked"},
      {10, BM_SETCHECK, BST_INDETERMINATE, 0, 0, "grey on a two-state box"},
      {10, BM_GETCHECK, 0, 0, BST_CHECKED, "a two-state box shows it checked"},
      {50, BM_SETCHECK, BST_CHECKED, 0, 0, "push buttons keep no check"},
      {50, BM_GETCHECK, 0, 0, BST_UNCHECKED, "push button"},
      {12, BM_SETCHECK, BST_CHECKED, 0, 0, "radio checked by message"},
      {11, BM_GETCHECK, 0, 0, BST_UNCHECKED, "messages leave the group alone"},
      {99, BM_GETCHECK, 0, 0, 0, "no such control"},
  };
  Script script;
  script.onInit = [&](HWND dialog) {
    // EXPECT_EQ lets the loop go on after a mismatch. Because rows build on each other, the first
    // failure reported is the one to look at; later ones may just follow from it.
    for (const Exchange& e : exchanges) EXPECT_EQ(Send(dialog, e.id, e.message, e.wParam, e.lParam), e.expected) << e.what;
    EndDialog(dialog, 0);
  };
  RunText(kTemplate, script);
}

TEST(DialogControls, TextsRadioButtonsAndEnabling) {
  Script script;
  script.onInit = [&](HWND dialog) {
    EXPECT_TRUE(SetDlgItemTextA(dialog, 40, "Gamma 150%"));
    // Eight bytes hold seven characters and the terminator, so "Gamma 150%" is read back as "Gamma
    // 1" with a returned length of 7.
    char text[8];
    EXPECT_EQ(GetDlgItemTextA(dialog, 40, text, sizeof text), 7u) << "cut to the buffer";
    EXPECT_STREQ(text, "Gamma 1");
    EXPECT_EQ(GetDlgItemTextA(dialog, 99, text, sizeof text), 0u);
    // The buffer still held "Gamma 1" from the read above, so this shows that a read from a
    // missing control empties it.
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(SetDlgItemTextA(dialog, 99, "x"));

    // The arguments are the first and last id of the range and then the id to check: 12 is set and
    // 11 is cleared.
    EXPECT_TRUE(CheckRadioButton(dialog, 11, 12, 12));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 11), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 12), BST_CHECKED);
    EXPECT_TRUE(CheckDlgButton(dialog, 10, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 10), BST_CHECKED);

    HWND check = GetDlgItem(dialog, 10);
    EXPECT_EQ(GetDlgCtrlID(check), 10);
    // EnableWindow returns whether the window was disabled before the call, not whether the call
    // worked. Disabling an enabled control therefore gives FALSE, and enabling it again gives
    // TRUE.
    EXPECT_FALSE(EnableWindow(check, FALSE)) << "it was enabled";
    EXPECT_FALSE(IsWindowEnabled(check));
    EXPECT_TRUE(EnableWindow(check, TRUE)) << "it was disabled";
    EXPECT_TRUE(IsWindowEnabled(check));
    ShowWindow(check, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(check));
    EndDialog(dialog, 0);
  };
  RunText(kTemplate, script);
}

TEST(DialogControls, PicturesHandBackTheImageTheyWereGiven) {
  Script script;
  script.onInit = [&](HWND dialog) {
    // Control 60 names a bitmap that cannot be found, yet the dialog still starts; the control
    // simply has no image.
    EXPECT_EQ(Send(dialog, 60, STM_GETIMAGE, IMAGE_BITMAP), 0) << "bitmap 9999 does not exist";
    // The handles are made-up numbers. The test needs them just as distinct values to be handed
    // back, the first one when the second replaces it.
    HANDLE first = reinterpret_cast<HANDLE>(0x1234), second = reinterpret_cast<HANDLE>(0x5678);
    EXPECT_EQ(Send(dialog, 60, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
    EXPECT_EQ(Send(dialog, 60, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second)),
              reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(Send(dialog, 60, STM_GETIMAGE, IMAGE_BITMAP), reinterpret_cast<LRESULT>(second));
    // Asking a bitmap control for an icon gives 0 even while it holds a bitmap.
    EXPECT_EQ(Send(dialog, 60, STM_GETIMAGE, IMAGE_ICON), 0);
    EndDialog(dialog, 0);
  };
  RunText(kTemplate, script);
}

TEST(DialogActions, ClicksToggleAndNotify) {
  Script script;
  script.onInit = [&](HWND dialog) {
    HWND check = GetDlgItem(dialog, 10);
    EXPECT_TRUE(platform::dialogs::ClickControl(check));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 10), BST_CHECKED);
    // The click is reported before ClickControl returns, so the command can be inspected straight
    // away without running the message loop.
    ASSERT_EQ(script.received.size(), 1u);
    EXPECT_EQ(script.received[0].message, WM_COMMAND);
    // The low word holds the control's id and the high word the notification code; lParam carries
    // the control's handle.
    EXPECT_EQ(script.received[0].wParam, MAKEWPARAM(10, BN_CLICKED));
    EXPECT_EQ(script.received[0].lParam, reinterpret_cast<LPARAM>(check));
    EXPECT_TRUE(platform::dialogs::ClickControl(check));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 10), BST_UNCHECKED);

    // Auto radio buttons clear the rest of their group only.
    CheckDlgButton(dialog, 13, BST_CHECKED);
    // WS_GROUP on 11 and on 13 puts 11 and 12 in one group and 13 in the next. Clicking 11 and
    // then 12 moves the check within the first group, while 13 keeps its own.
    EXPECT_TRUE(platform::dialogs::ClickControl(GetDlgItem(dialog, 11)));
    EXPECT_TRUE(platform::dialogs::ClickControl(GetDlgItem(dialog, 12)));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 11), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 12), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 13), BST_CHECKED);

    // Disabled or hidden controls take no clicks; statics and group boxes are no buttons.
    script.received.clear();
    EnableWindow(check, FALSE);
    EXPECT_FALSE(platform::dialogs::ClickControl(check));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 10), BST_UNCHECKED);
    ShowWindow(GetDlgItem(dialog, 50), SW_HIDE);
    EXPECT_FALSE(platform::dialogs::ClickControl(GetDlgItem(dialog, 50)));
    EXPECT_FALSE(platform::dialogs::ClickControl(GetDlgItem(dialog, 40)));
    // The list was cleared before the refused clicks, so an empty list shows that none of them
    // sent a notification. It also lets the BM_CLICK step below expect exactly one.
    EXPECT_TRUE(script.received.empty());

    // BM_CLICK is a click too.
    EnableWindow(check, TRUE);
    Send(dialog, 10, BM_CLICK);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 10), BST_CHECKED);
    EXPECT_EQ(script.received.size(), 1u);
    EndDialog(dialog, 0);
  };
  RunText(kTemplate, script);
}

TEST(DialogActions, ComboSelectionSendsSelEndOkWithTheComboHandle) {
  Script script;
  script.onInit = [&](HWND dialog) {
    HWND combo = GetDlgItem(dialog, 20);
    // Asked before any string is added, so index 0 is already past the end. With two items the
    // valid indexes are 0 and 1, which is why 2 is refused further down.
    EXPECT_FALSE(platform::dialogs::SelectComboItem(combo, 0)) << "nothing to pick";
    Send(dialog, 20, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("800 x 600 32 bits"));
    Send(dialog, 20, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("1024 x 768 32 bits"));
    EXPECT_FALSE(platform::dialogs::SelectComboItem(combo, 2));
    EXPECT_TRUE(script.received.empty());
    EXPECT_TRUE(platform::dialogs::SelectComboItem(combo, 1));
    ASSERT_FALSE(script.received.empty());
    // CBN_SELENDOK has to be the first notification recorded. The size is not checked, so others
    // may follow it.
    EXPECT_EQ(script.received[0].wParam, MAKEWPARAM(20, CBN_SELENDOK));
    EXPECT_EQ(script.received[0].lParam, reinterpret_cast<LPARAM>(combo));
    EndDialog(dialog, 0);
  };
  script.onMessage = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELENDOK) {
      // Reads the selection back from inside the notification, using the handle in lParam. A
      // program that queries the combo box in its handler must already get the new index, here 1.
      EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(lParam), CB_GETCURSEL, 0, 0), 1) << "selected before the notice";
    }
    (void)dialog;
    return false;
  };
  RunText(kTemplate, script);
}

TEST(DialogActions, TrackbarMovesByPageLineAndThumbAndReportsWmHScroll) {
  Script script;
  script.onInit = [&](HWND dialog) {
    HWND bar = GetDlgItem(dialog, 30);
    Send(dialog, 30, TBM_SETRANGE, TRUE, MAKELPARAM(1, 100));
    Send(dialog, 30, TBM_SETPOS, TRUE, 75);
    Send(dialog, 30, TBM_SETPAGESIZE, 0, 10);
    // Each step starts from the position the previous one left. With range 1 to 100, page size 10
    // and start 75, the positions run 85, 75, 76, 40, 50, 100, 100 and 1. A thumb position of 300
    // is clamped to 100, and a page down at the maximum stays there but still sends its message.
    struct Step {
      int code;
      int position;
      int expected;
    } steps[] = {{TB_PAGEDOWN, 0, 85}, {TB_PAGEUP, 0, 75}, {TB_LINEDOWN, 0, 76}, {TB_THUMBTRACK, 40, 40},
                 {TB_PAGEDOWN, 0, 50}, {TB_THUMBTRACK, 300, 100}, {TB_PAGEDOWN, 0, 100}, {TB_TOP, 0, 1}};
    for (const Step& step : steps) {
      script.received.clear();
      EXPECT_TRUE(platform::dialogs::ScrollTrackbar(bar, step.code, step.position));
      EXPECT_EQ(Send(dialog, 30, TBM_GETPOS), step.expected) << "code " << step.code;
      ASSERT_EQ(script.received.size(), 1u);
      EXPECT_EQ(script.received[0].message, WM_HSCROLL);
      EXPECT_EQ(LOWORD(script.received[0].wParam), step.code);
      // The thumb message alone carries a position in the high word, and it is the clamped one: a
      // request for 300 reports 100. Other codes carry 0.
      EXPECT_EQ(HIWORD(script.received[0].wParam), step.code == TB_THUMBTRACK ? step.expected : 0);
      EXPECT_EQ(script.received[0].lParam, reinterpret_cast<LPARAM>(bar));
    }
    EXPECT_FALSE(platform::dialogs::ScrollTrackbar(bar, 99, 0)) << "no such scroll code";
    // An arrow key moves by a line and ends the move.
    script.received.clear();
    PostMessageA(bar, WM_KEYDOWN, VK_RIGHT, 0);
    // Posted behind the key, so when this marker arrives the arrow key has been handled and its
    // messages recorded.
    PostMessageA(dialog, (WM_USER + 100), 0, 0);
  };
  script.onMessage = [&](HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != (WM_USER + 100)) return false;
    // The last step, TB_TOP, left the bar at 1, and one line to the right makes 2.
    EXPECT_EQ(Send(dialog, 30, TBM_GETPOS), 2);
    EXPECT_EQ(script.received.size(), 2u);
    // The fatal ASSERT macros cannot be used in a lambda that returns a value, so this test guards
    // the indexing when the count is wrong.
    if (script.received.size() == 2u) {
      EXPECT_EQ(LOWORD(script.received[0].wParam), TB_LINEDOWN);
      EXPECT_EQ(LOWORD(script.received[1].wParam), TB_ENDTRACK);
    }
    EndDialog(dialog, 0);
    return true;
  };
  RunText(kTemplate, script);
}

// Keys and the close box reach the procedure as commands.
TEST(DialogKeys, EscapeEnterAndCloseBecomeCommands) {
  struct Case {
    UINT message;
    WPARAM wParam;
    INT_PTR expected;
  } cases[] = {{WM_KEYDOWN, VK_ESCAPE, IDCANCEL}, {WM_KEYDOWN, VK_RETURN, IDOK},
               {WM_SYSCOMMAND, SC_CLOSE, IDCANCEL}, {WM_CLOSE, 0, IDCANCEL}};
  for (const Case& c : cases) {
    Script script;
    // Posting leaves the message for the dialog's own loop, after initialisation. No test code
    // ends the dialog: ScriptProc does so with the command's id, which is how the result shows
    // which button the key stood for.
    script.onInit = [&](HWND dialog) { PostMessageA(dialog, c.message, c.wParam, 0); };
    EXPECT_EQ(RunText(kTemplate, script), c.expected) << "message " << c.message << " " << c.wParam;
    ASSERT_FALSE(script.received.empty());
    // ScriptProc records WM_CLOSE as well as commands, so the last entry is the one to check.
    const Received& last = script.received.back();
    EXPECT_EQ(last.message, WM_COMMAND);
    EXPECT_EQ(HIWORD(last.wParam), BN_CLICKED);
    EXPECT_NE(last.lParam, 0) << "the button's handle";
  }
}

TEST(DialogKeys, EnterPressesTheDefaultButton) {
  std::string text = kTemplate;
  // The search text runs on to the x position 80, which singles out "Go" from the OK and Cancel
  // buttons. Just the 13 characters of "BS_PUSHBUTTON" are replaced, so the tab stop and the
  // rectangle stay as they were.
  text.replace(text.find("BS_PUSHBUTTON | WS_TABSTOP, 80"), 13, "BS_DEFPUSHBUTTON");
  Script script;
  script.onInit = [&](HWND dialog) { PostMessageA(dialog, WM_KEYDOWN, VK_RETURN, 0); };
  script.onMessage = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // ScriptProc ends the dialog by itself for IDOK and IDCANCEL alone, so id 50 has to be ended
    // here. If Enter still meant OK, the result would be 1 instead of 50.
    if (message == WM_COMMAND && LOWORD(wParam) == 50) EndDialog(dialog, 50);
    return false;
  };
  EXPECT_EQ(RunText(text, script), 50);
}

constexpr UINT kRecordFocus = WM_USER + 100;

// A procedure that asks for the default focus gets it on the first control that can take it
// after WM_INITDIALOG (a checked radio button of a group counts); Tab moves on in template
// order, and Enter presses the push button that has the focus.
TEST(DialogKeys, FocusStartsAtTheFirstControlThatTakesItAndTabMovesOn) {
  Script script;
  std::vector<int> focused;
  script.onInit = [&](HWND dialog) {
    // With the check box disabled the focus cannot start on it, and the checked radio button 12
    // becomes the first candidate, although it has no WS_TABSTOP.
    EnableWindow(GetDlgItem(dialog, 10), FALSE);
    CheckDlgButton(dialog, 12, BST_CHECKED);
    // Records and Tabs alternate in the queue, so each record sees the focus left by the Tab
    // before it. Three Tabs and a final record give four entries: 12, 20, 30 and 50. The unchecked
    // radio button 13 and the two statics are passed over.
    for (int i = 0; i < 3; ++i) {
      PostMessageA(dialog, kRecordFocus, 0, 0);
      PostMessageA(dialog, WM_KEYDOWN, VK_TAB, 0);
    }
    PostMessageA(dialog, kRecordFocus, 0, 0);
    // The focus is on "Go" by now, so Enter sends command 50 even though the template marks no
    // default button.
    PostMessageA(dialog, WM_KEYDOWN, VK_RETURN, 0);
  };
  script.onMessage = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == kRecordFocus) focused.push_back(GetDlgCtrlID(platform::dialogs::DialogFocus(dialog)));
    if (message == WM_COMMAND && LOWORD(wParam) == 50) EndDialog(dialog, 50);
    return false;
  };
  EXPECT_EQ(RunText(kTemplate, script), 50);
  EXPECT_EQ(focused, (std::vector<int>{12, 20, 30, 50}));
}

TEST(DialogRun, NestedDialogDisablesItsOwnerWhileItRuns) {
  Script outer, inner;
  HWND outerDialog = nullptr;
  bool ownerEnabledInside = true;
  INT_PTR innerResult = 0;
  inner.onInit = [&](HWND dialog) {
    ownerEnabledInside = IsWindowEnabled(outerDialog);
    // The check box is not disabled itself; the click is refused because the dialog that holds it
    // is.
    EXPECT_FALSE(platform::dialogs::ClickControl(GetDlgItem(outerDialog, 10))) << "the owner takes no input";
    PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
  };
  outer.onInit = [&](HWND dialog) {
    outerDialog = dialog;
    // The inner dialog runs its whole modal loop inside the outer one's WM_INITDIALOG. outerDialog
    // must be set before this call, since the inner script reads it.
    innerResult = RunText(kTemplate, inner, 0, dialog);
    CurrentScript() = &outer;
    EXPECT_TRUE(IsWindowEnabled(dialog)) << "enabled again";
    EndDialog(dialog, 7);
  };
  EXPECT_EQ(RunText(kTemplate, outer), 7);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_EQ(innerResult, IDCANCEL);
}

TEST(DialogRun, MissingOrMalformedTemplatesFailWithMinusOne) {
  Script script;
  script.onInit = [](HWND) { ADD_FAILURE() << "no dialog should start"; };
  // DialogBoxParamA is called directly here, so the script is installed and put back by hand as
  // RunText would do. Without it ScriptProc would have no script, and a dialog that started by
  // mistake would not reach the failure in onInit.
  Script* previous = CurrentScript();
  CurrentScript() = &script;
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(4321), nullptr, ScriptProc, 0), -1);
  EXPECT_EQ(DialogBoxParamA(nullptr, "NoSuchDialog", nullptr, ScriptProc, 0), -1);
  CurrentScript() = previous;
  EXPECT_EQ(RunText("", script), -1);
  // One control of a class the template reader does not accept makes the whole dialog fail; it is
  // not started without that control.
  EXPECT_EQ(RunText("DIALOGEX 0, 0, 10, 10\nBEGIN\nCONTROL \"x\", 1, \"Edit\", 0, 0, 0, 5, 5\nEND", script), -1);
}

}  // namespace
}  // namespace dialog_tests
