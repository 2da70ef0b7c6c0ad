// Windows, displays and the preview's GDI painting, headless; FindWindowA and the
// environment switches across processes.
#include <windows.h>

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PreviewPainter.h"
#include "Headless.h"
#include "LayerTesting.h"
#include "WindowBridge.h"

// Checks windows, display geometry and preview painting without a screen, then behaviour that
// needs a second process. The first tests create windows and compare what the user32 calls report
// with the SDL window behind them; the display tests feed geometry in through FENMARROW_DISPLAYS,
// which takes effect after a reset. The preview test paints a bitmap built here and reads the
// pixels back. The process tests start the helper program through Helper, which passes on this
// process's environment and talks to it over pipes.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// The black brush matters to the preview test, which expects black wherever the bitmap does not
// reach.
void RegisterPlainClass(const char* name, WNDPROC proc = DefWindowProcA) {
  WNDCLASSA c{};
  c.style = CS_HREDRAW | CS_VREDRAW;
  c.lpfnWndProc = proc;
  c.lpszClassName = name;
  c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClassA(&c);
}

TEST(WindowsTest, TestWindowHasItsClientAreaAndCaption) {
  // Names of this process alone: other test programs may run at the same time.
  const std::string name = "Test Window " + std::to_string(getpid());
  RegisterPlainClass(name.c_str());
  DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // This is the wanted client area, 600 x 400 at (50, 50). AdjustWindowRect widens it to the outer
  // rectangle, which is what CreateWindowExA takes.
  RECT r{50, 50, 650, 450};
  ASSERT_TRUE(AdjustWindowRect(&r, style, FALSE));
  EXPECT_LT(r.left, 50);
  // Both edges started at 50, so the top lies further out only if the caption was added to the
  // border.
  EXPECT_LT(r.top, r.left);  // the caption adds to the top
  HWND window = CreateWindowExA(0, name.c_str(), name.c_str(), style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 600);
  EXPECT_EQ(client.bottom, 400);
  RECT outer{};
  ASSERT_TRUE(GetWindowRect(window, &outer));
  EXPECT_EQ(outer.left, r.left);
  EXPECT_EQ(outer.top, r.top);
  EXPECT_EQ(outer.right, r.right);
  EXPECT_EQ(outer.bottom, r.bottom);
  SDL_Window* sdl = platform::SdlWindowFromHwnd(window);
  ASSERT_NE(sdl, nullptr);
  int w = 0, h = 0;
  // SDL's size is the client area, without border and caption.
  SDL_GetWindowSize(sdl, &w, &h);
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 400);
  EXPECT_EQ(SDL_GetWindowTitle(sdl), name);
  EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL, 0u);
  std::string lower = name;
  // The cast is needed because tolower is undefined for negative char values.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // Class names are matched without regard to case.
  EXPECT_EQ(FindWindowA(lower.c_str(), nullptr), window);
  EXPECT_EQ(FindWindowA(nullptr, name.c_str()), window);
  EXPECT_EQ(FindWindowA("Other Class", nullptr), nullptr);
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_EQ(FindWindowA(name.c_str(), nullptr), nullptr);
  EXPECT_EQ(platform::SdlWindowFromHwnd(window), nullptr);
}

TEST(WindowsTest, OwnedAndChildWindowsGoWithTheirWindow) {
  RegisterPlainClass("Family");
  HWND first = CreateWindowExA(WS_EX_TOPMOST, "Family", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  // Without WS_CHILD, the window passed as parent becomes the owner; GetParent below returns it in
  // both cases.
  HWND owned = CreateWindowExA(WS_EX_TOPMOST, "Family", "", WS_POPUP | WS_VISIBLE, 100, 0, 100, 100, first, nullptr,
                               nullptr, nullptr);
  HWND child = CreateWindowExA(0, "Family", "", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, first, nullptr, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(owned, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(owned), first);
  EXPECT_EQ(GetParent(child), first);
  // A child lives inside its parent's window and has no SDL window of its own, while an owned
  // popup does.
  EXPECT_EQ(platform::SdlWindowFromHwnd(child), nullptr);
  EXPECT_NE(platform::SdlWindowFromHwnd(owned), nullptr);
  // A child window without a parent is refused.
  EXPECT_EQ(CreateWindowExA(0, "Family", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateWindowExA(0, "Unregistered", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  // Must directly follow the failed creation, since a later call may replace the last error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  SetWindowLongA(child, GWL_USERDATA, 77);
  EXPECT_EQ(GetWindowLongA(child, GWL_USERDATA), 77);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)), WS_CHILD | WS_VISIBLE);
  // Destroying one window must take both the owned popup and the child with it.
  ASSERT_TRUE(DestroyWindow(first));
  EXPECT_FALSE(IsWindow(owned));
  EXPECT_FALSE(IsWindow(child));
}

// Shared by every window that uses ControlProc, so it is cleared before each group of calls whose
// messages are counted.
std::vector<UINT> g_controlMessages;

// Notes the message and then lets the default procedure do the real work, such as storing the
// text.
LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_controlMessages.push_back(message);
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(WindowsTest, LayerWindowsForDialogsAndTheirControls) {
  RECT dialogRect{10, 10, 310, 210};
  // Unlike the windows above, this one needs no registered class: the procedure is handed over
  // directly. It is top-level and can be found by title, yet has no SDL window.
  HWND dialog = platform::CreateLayerWindow("#32770", "Fenmarrow Setup Test", WS_POPUP | WS_CAPTION, 0, dialogRect,
                                            nullptr, 0, ControlProc, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(platform::SdlWindowFromHwnd(dialog), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "Fenmarrow Setup Test"), dialog);
  RECT controlRect{5, 5, 105, 25};
  // The dialog shares ControlProc, so its own creation messages are dropped first.
  g_controlMessages.clear();
  HWND control = platform::CreateLayerWindow("Button", "&OK", WS_CHILD | WS_VISIBLE, 0, controlRect, dialog, 1001,
                                             ControlProc, nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  // Exactly these two in this order; being created visible adds no WM_SHOWWINDOW.
  EXPECT_EQ(g_controlMessages, (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
  EXPECT_EQ(GetWindowLongA(control, GWL_ID), 1001);
  EXPECT_EQ(GetParent(control), dialog);

  g_controlMessages.clear();
  EXPECT_TRUE(SetWindowTextA(control, "Cancel"));
  char text[4];
  // Four bytes hold three characters and the zero, and the result counts only the characters.
  EXPECT_EQ(GetWindowTextA(control, text, sizeof text), 3);  // cut to the buffer
  EXPECT_STREQ(text, "Can");
  // The result tells whether the control was disabled before: FALSE the first time, TRUE the
  // second.
  EXPECT_EQ(EnableWindow(control, FALSE), FALSE);
  EXPECT_FALSE(IsWindowEnabled(control));
  EXPECT_EQ(EnableWindow(control, FALSE), TRUE);  // no change, no message
  // Returns the earlier visibility, so TRUE here means the control was showing until now.
  EXPECT_TRUE(ShowWindow(control, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(control));
  // One message for each call that did something. The second EnableWindow and the two state
  // queries must leave no trace.
  EXPECT_EQ(g_controlMessages, (std::vector<UINT>{WM_SETTEXT, WM_GETTEXT, WM_ENABLE, WM_SHOWWINDOW}));

  ASSERT_TRUE(DestroyWindow(dialog));
  EXPECT_FALSE(IsWindow(control));
  EXPECT_EQ(FindWindowA(nullptr, "Fenmarrow Setup Test"), nullptr);
}

TEST(DisplaysTest, ListParsing) {
  // Each display is WIDTHxHEIGHT followed by a signed x and y. "-800" gives x = -800, and "+-480"
  // is accepted as y = -480. The refused rows cover missing parts, a trailing comma or space,
  // sizes out of range, a number too large to hold and a list that is too long.
  const struct {
    const char* text;
    bool ok;
    std::vector<platform::DisplayGeometry> displays;
  } kCases[] = {
      {"1024x768+0+0", true, {{1024, 768, 0, 0}}},
      {"1920x1080+0+0,1280x1024+1920+0", true, {{1920, 1080, 0, 0}, {1280, 1024, 1920, 0}}},
      {"800x600-800+0,640x480+0+-480", true, {{800, 600, -800, 0}, {640, 480, 0, -480}}},
      {"", false, {}},
      {"1024x768", false, {}},
      {"1024x768+0+0,", false, {}},
      {"0x768+0+0", false, {}},
      {"20000x768+0+0", false, {}},
      {"1024*768+0+0", false, {}},
      {"1024x768+0+0 ", false, {}},
      {"99999999999x1+0+0", false, {}},
      {"1x1+0+0,1x1+0+0,1x1+0+0,1x1+0+0,1x1+0+0,1x1+0+0,1x1+0+0,1x1+0+0,1x1+0+0,1x1+0+0,1x1+0+0,1x1+0+0,"
       "1x1+0+0,1x1+0+0,1x1+0+0,1x1+0+0,1x1+0+0",
       false, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::vector<platform::DisplayGeometry> got;
    std::string error;
    EXPECT_EQ(platform::ParseDisplayList(c.text, &got, &error), c.ok);
    // Also requires that a refused list yields no displays, and stops before the loop could index
    // past the end.
    ASSERT_EQ(got.size(), c.displays.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].width, c.displays[i].width);
      EXPECT_EQ(got[i].height, c.displays[i].height);
      EXPECT_EQ(got[i].x, c.displays[i].x);
      EXPECT_EQ(got[i].y, c.displays[i].y);
    }
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(DisplaysTest, TwoHeadlessDisplaysThroughTheUser32Calls) {
  setenv("FENMARROW_DISPLAYS", "1024x768+0+0,800x600+1024+0", 1);
  // Needed after each change of the variable, so that the next call reads the list anew.
  platform::ResetDisplaysForTesting();
  DISPLAY_DEVICEA device{};
  // The Windows structures carry their own size, which the caller fills in before the call.
  device.cb = sizeof device;
  std::vector<std::string> names;
  // Enumeration ends at the first index that fails; only index 0 may be the primary display.
  for (DWORD i = 0; EnumDisplayDevicesA(nullptr, i, &device, 0); ++i) {
    names.push_back(device.DeviceName);
    EXPECT_NE(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP, 0u);
    EXPECT_EQ((device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0, i == 0);
    EXPECT_GT(std::strlen(device.DeviceString), 0u);
    DISPLAY_DEVICEA monitor{};
    monitor.cb = sizeof monitor;
    // Asked by device name, the call lists that device's monitors: there is one, so index 1 fails.
    EXPECT_TRUE(EnumDisplayDevicesA(device.DeviceName, 0, &monitor, 0));
    EXPECT_FALSE(EnumDisplayDevicesA(device.DeviceName, 1, &monitor, 0));
  }
  ASSERT_EQ(names.size(), 2u);
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  ASSERT_TRUE(EnumDisplaySettingsA(names[1].c_str(), ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(mode.dmPelsWidth, 800u);
  EXPECT_EQ(mode.dmPelsHeight, 600u);
  EXPECT_EQ(mode.dmPosition.x, 1024);
  EXPECT_EQ(mode.dmBitsPerPel, 32u);
  EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY9", ENUM_CURRENT_SETTINGS, &mode));

  RECT second{1024, 0, 1824, 600}, outside{5000, 5000, 5100, 5100}, straddling{900, 0, 1300, 100};
  // The straddling rectangle runs from x = 900 to 1300: 124 columns lie on the first display and
  // 276 on the second.
  HMONITOR m2 = MonitorFromRect(&second, MONITOR_DEFAULTTONULL);
  ASSERT_NE(m2, nullptr);
  EXPECT_EQ(MonitorFromRect(&straddling, MONITOR_DEFAULTTONULL), m2);  // the larger part
  EXPECT_EQ(MonitorFromRect(&outside, MONITOR_DEFAULTTONULL), nullptr);
  // From (5000, 5000) the second display's corner is 3176 across and 4400 down, the first's 3976
  // and 4232, so the second is nearer.
  EXPECT_EQ(MonitorFromRect(&outside, MONITOR_DEFAULTTONEAREST), m2);
  HMONITOR primary = MonitorFromRect(&outside, MONITOR_DEFAULTTOPRIMARY);
  EXPECT_NE(primary, m2);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoA(m2, &info));
  EXPECT_EQ(info.rcMonitor.left, 1024);
  EXPECT_EQ(info.rcMonitor.right, 1824);
  EXPECT_EQ(info.dwFlags, 0u);
  ASSERT_TRUE(GetMonitorInfoA(primary, &info));
  EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
  // An invented handle must be refused.
  EXPECT_FALSE(GetMonitorInfoA(reinterpret_cast<HMONITOR>(0x1234), &info));
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  // The virtual screen spans both displays: 1024 + 800.
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1824);

  // A full-screen popup on the second display gets that display's size.
  RegisterPlainClass("Popup");
  HWND popup = CreateWindowExA(WS_EX_TOPMOST, "Popup", "", WS_POPUP | WS_VISIBLE, 1024, 0, 800, 600, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(popup, nullptr);
  RECT client{};
  GetClientRect(popup, &client);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  EXPECT_EQ(MonitorFromWindow(popup, MONITOR_DEFAULTTONULL), m2);
  DestroyWindow(popup);

  // The primary display's corner is the desktop's origin, wherever SDL puts it.
  setenv("FENMARROW_DISPLAYS", "1024x768+100+50,800x600+1124+50", 1);
  platform::ResetDisplaysForTesting();
  // Desktop positions are relative to the primary display's corner: (1124 - 100, 50 - 50) = (1024,
  // 0). The popup below goes the other way, from (1024, 0) back to SDL's (1124, 50).
  ASSERT_TRUE(EnumDisplaySettingsA("\\\\.\\DISPLAY2", ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(mode.dmPosition.x, 1024);
  EXPECT_EQ(mode.dmPosition.y, 0);
  popup = CreateWindowExA(0, "Popup", "", WS_POPUP, 1024, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(popup, nullptr);
  int sdlX = 0, sdlY = 0;
  SDL_GetWindowPosition(platform::SdlWindowFromHwnd(popup), &sdlX, &sdlY);
  EXPECT_EQ(sdlX, 1124);
  EXPECT_EQ(sdlY, 50);
  DestroyWindow(popup);

  setenv("FENMARROW_DISPLAYS", "garbage", 1);
  platform::ResetDisplaysForTesting();
  // Capturing starts before the metrics call because the list is read, and the complaint made,
  // only when a display is first asked for. The layer then falls back to one display 1024 wide.
  testing::internal::CaptureStderr();
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("FENMARROW_DISPLAYS"), std::string::npos);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  // Later tests in this process must not meet the bad list.
  unsetenv("FENMARROW_DISPLAYS");
  platform::ResetDisplaysForTesting();
}

// A 3 x 2 bitmap file, 24 bits, bottom-up: top row red, green, blue; bottom row white, black, grey.
std::vector<unsigned char> SmallBitmap() {
  // File header, info header and two rows. A row is 3 * 3 = 9 bytes, padded to 12 because bitmap
  // rows end on a multiple of four, so the file has 78 bytes.
  std::vector<unsigned char> b(14 + 40 + 2 * 12, 0);
  // Writes the lowest byte first, as the format requires, whatever the byte order of the machine.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  // The pixels begin after both headers, 14 + 40 = 54.
  put32(10, 54);
  put32(14, 40);
  put32(18, 3);
  // A positive height means that rows are stored from the bottom up.
  put32(22, 2);
  b[26] = 1;
  b[28] = 24;
  const unsigned char bottom[] = {255, 255, 255, 0, 0, 0, 128, 128, 128};  // B, G, R order
  const unsigned char top[] = {0, 0, 255, 0, 255, 0, 255, 0, 0};
  std::memcpy(&b[54], bottom, 9);
  // The top row comes second, at 54 + 12 = 66; the three padding bytes after each row stay zero.
  std::memcpy(&b[66], top, 9);
  return b;
}

// Must stand before kEntries, which keeps pointers into it: variables in one source file are
// initialised in order. Its size must not change afterwards.
const std::vector<unsigned char> g_bitmapFile = SmallBitmap();
const unsigned char g_truncated[] = {'B', 'M', 0, 0};
// Entry 433 is too short for even the file header. Entry 434 has both headers but only 6 of the 24
// pixel bytes. Loading either must give null.
const platform::EmbeddedResource kEntries[] = {
    {nullptr, 2, nullptr, 432, g_bitmapFile.data(), g_bitmapFile.data() + g_bitmapFile.size()},
    {nullptr, 2, nullptr, 433, g_truncated, g_truncated + sizeof g_truncated},
    {nullptr, 2, nullptr, 434, g_bitmapFile.data(), g_bitmapFile.data() + 60},  // rows cut off
};
const platform::EmbeddedResourceTable kTable = {kEntries, 3};

using win32_tests::g_previewBitmap;
using win32_tests::PreviewProc;

TEST(PreviewTest, ChildOfAnUnknownHandlePaintsTheBitmap) {
  platform::SetEmbeddedResourceTableForTesting(&kTable);
  g_previewBitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(432));
  ASSERT_NE(g_previewBitmap, nullptr);
  BITMAP info{};
  EXPECT_EQ(GetObjectA(g_previewBitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(433)), nullptr);
  EXPECT_EQ(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(434)), nullptr);
  EXPECT_EQ(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(999)), nullptr);

  // Headless, the host's number stands for a virtual window of the usual preview size.
  HWND host = reinterpret_cast<HWND>(5678);
  RECT area{};
  // No window was ever created under this number, yet it has a client area, as the saver needs to
  // size its preview.
  ASSERT_TRUE(GetClientRect(host, &area));
  EXPECT_EQ(area.right, 152);
  EXPECT_EQ(area.bottom, 112);
  RegisterPlainClass("Preview", PreviewProc);
  HWND preview = CreateWindowExA(0, "Preview", "", WS_CHILD | WS_VISIBLE, 0, 0, area.right, area.bottom, host, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(GetParent(preview), host);
  MSG msg;
  // Creating the child visible leaves one WM_PAINT waiting. Dispatching it runs PreviewProc, whose
  // BeginPaint marks the window as painted; otherwise the second PeekMessageA would find another.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  ASSERT_EQ(msg.message, WM_PAINT);
  EXPECT_EQ(msg.hwnd, preview);
  DispatchMessageA(&msg);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(platform::ReadWindowPixels(preview, &width, &height, &pixels));
  ASSERT_EQ(width, 152);
  ASSERT_EQ(height, 112);
  // Pixels are 0xRRGGBB, row after row from the top, so (0, 1) is at index 152.
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
  EXPECT_EQ(at(0, 0), 0xFF0000u);
  EXPECT_EQ(at(1, 0), 0x00FF00u);
  EXPECT_EQ(at(2, 0), 0x0000FFu);
  EXPECT_EQ(at(0, 1), 0xFFFFFFu);
  EXPECT_EQ(at(2, 1), 0x808080u);
  EXPECT_EQ(at(3, 0), 0u);    // the class's black background around it
  EXPECT_EQ(at(151, 111), 0u);

  // Works because PreviewProc put the old object back: a bitmap still selected into a device
  // context cannot be deleted.
  EXPECT_TRUE(DeleteObject(g_previewBitmap));
  DestroyWindow(preview);
  platform::SetEmbeddedResourceTableForTesting(nullptr);
}

// The helper program beside the tests, with its standard input and output as pipes.
struct Helper {
  // -1 means there is no process to wait for.
  pid_t pid = -1;
  int input = -1;
  FILE* output = nullptr;

  // Starts the helper with args, and with env added to a copy of this process's environment. If a
  // pipe or the start fails, pid stays or becomes -1, which a test can check.
  explicit Helper(std::vector<std::string> args, std::vector<std::string> env = {}) {
    std::string path = std::string(FENMARROW_BINARY_DIR) + "/tests/win32_window_helper";
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so they are taken only after the path has been
    // inserted; inserting may move the strings. The environment below is likewise completed before
    // its pointers are taken.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) envStrings.push_back(*e);
    for (auto& e : env) envStrings.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // If the child kept the writing end of its own input, it would never see that input close.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends as well. With the writing end still open here, reading
    // the output would not end when the child does.
    close(in[0]);
    close(out[1]);
    input = in[1];
    output = fdopen(out[0], "r");
  }
  // Blocks until the helper prints a line or ends, which is how a test waits for "ready". Returns
  // an empty string at end of output.
  std::string Line() {
    char buffer[128] = {};
    if (output == nullptr || std::fgets(buffer, sizeof buffer, output) == nullptr) return {};
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  // Closes the input first, since a helper in window mode runs until then and waiting before that
  // would never return. Returns the raw wait status: 0 means a normal exit with code 0. A repeated
  // call does nothing and returns 0.
  int Wait() {
    if (input >= 0) close(input);
    input = -1;
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
  // The output is closed after the wait, so that a helper still printing does not write to a
  // closed pipe.
  ~Helper() {
    Wait();
    if (output != nullptr) std::fclose(output);
  }
};

class ProcessesTest : public ::testing::Test {
 protected:
  // A runtime folder of its own keeps windows of other programs out of the searches. It is set
  // before any helper starts, so helper and test share it. The XDG rules ask that only the owner
  // has access.
  void SetUp() override {
    runtime_ = fs::temp_directory_path() / ("win32_runtime_" + std::to_string(getpid()));
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(runtime_); }
  fs::path runtime_;
};

TEST_F(ProcessesTest, FindWindowSeesAnotherProcessOnlyWhileItsWindowLives) {
  Helper helper({"window", "Corvessa 3D SS", "Fenmarrow Setup"});
  ASSERT_GT(helper.pid, 0);
  // The helper prints this after creating its window; searching earlier would race with it.
  ASSERT_EQ(helper.Line(), "ready");
  EXPECT_NE(FindWindowA("Corvessa 3D SS", nullptr), nullptr);
  EXPECT_NE(FindWindowA(nullptr, "Fenmarrow Setup"), nullptr);
  // With both given, class and title must belong to the same window.
  EXPECT_EQ(FindWindowA("Corvessa 3D SS", "Another Title"), nullptr);
  EXPECT_EQ(FindWindowA("Another Class", nullptr), nullptr);
  EXPECT_EQ(helper.Wait(), 0);
  EXPECT_EQ(FindWindowA("Corvessa 3D SS", nullptr), nullptr);

  // A process that dies without cleaning up leaves a record that no one holds.
  Helper killed({"window", "Killed Class", "t"});
  ASSERT_EQ(killed.Line(), "ready");
  EXPECT_NE(FindWindowA("Killed Class", nullptr), nullptr);
  kill(killed.pid, SIGKILL);
  // Collects the killed process, so that it is really gone before the search.
  killed.Wait();
  EXPECT_EQ(FindWindowA("Killed Class", nullptr), nullptr);
  // After the search no record is left, neither the killed helper's nor that of the first, which
  // ended normally.
  EXPECT_TRUE(fs::is_empty(runtime_ / "fenmarrow-windows"));
}

TEST_F(ProcessesTest, ExitAfterSendsOneKeyToTheWindow) {
  Helper helper({"exit-after"}, {"FENMARROW_EXIT_AFTER_MS=150"});
  std::string elapsed = helper.Line();
  EXPECT_EQ(helper.Wait(), 0);
  // Stops on an empty line, on which stoi would throw. The helper prints nothing if no key arrives
  // within its 5000 passes.
  ASSERT_FALSE(elapsed.empty());
  EXPECT_GE(std::stoi(elapsed), 150);
  // The upper limit is loose, to allow for a busy machine.
  EXPECT_LT(std::stoi(elapsed), 5000);
}

// The run ends as its user would end it: a key for a full-screen popup; the close box for a
// window with a caption (the test window ignores keys); the host going away for a child (the
// preview ignores input).
TEST_F(ProcessesTest, ExitAfterEndsEachKindOfWindowAsItsUserWould) {
  // The helper prints only the first ending message it meets, and its procedure does not destroy
  // the window on WM_CLOSE.
  const struct {
    const char* style;
    const char* ending;
  } rows[] = {{"popup", "key"}, {"caption", "close"}, {"child", "destroy"}};
  for (const auto& row : rows) {
    // Each style gets a process of its own, because the helper keeps its ending in a global.
    Helper helper({"exit-by", row.style}, {"FENMARROW_EXIT_AFTER_MS=50"});
    EXPECT_EQ(helper.Line(), row.ending) << row.style;
    EXPECT_EQ(helper.Wait(), 0) << row.style;
  }
}

TEST_F(ProcessesTest, TimeStepAdvancesByPresentedFrames) {
  Helper helper({"timestep"}, {"FENMARROW_TIMESTEP_MS=40"});
  // Three frames of 40 ms make 120. The helper also sleeps for 20 ms, which must not count: with a
  // time step set, the clock moves by frames alone.
  EXPECT_EQ(helper.Line(), "120");
  EXPECT_EQ(helper.Wait(), 0);
}

}  // namespace
