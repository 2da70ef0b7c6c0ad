// On a real X server (Xvfb, started here): the test window appears with its caption and client
// size, and the preview child inside a host window shows the bitmap. Skipped without Xvfb.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LayerTesting.h"
#include "PreviewPainter.h"
#include "XvfbServer.h"

// Last: X11's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

testsupport::XvfbServer g_xvfb;
std::string g_display;
using testsupport::CommandOutput;
using testsupport::OnPath;

void Pump(int ms) {
  for (int i = 0; i < ms / 5; ++i) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(5);
  }
}

class XvfbTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (g_xvfb.Start()) g_display = g_xvfb.Display();
  }
  static void TearDownTestSuite() { g_xvfb.Stop(); }
  void SetUp() override {
    if (g_display.empty()) GTEST_SKIP() << "Xvfb is not available";
  }
};

TEST_F(XvfbTest, TestWindowAppearsWithCaptionAndClientArea) {
  if (!OnPath("xwininfo")) GTEST_SKIP() << "xwininfo is not available";
  WNDCLASSA c{};
  c.lpfnWndProc = DefWindowProcA;
  c.lpszClassName = "XvfbTestWindow";
  RegisterClassA(&c);
  DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT r{50, 50, 650, 450};
  AdjustWindowRect(&r, style, FALSE);
  HWND window = CreateWindowExA(0, "XvfbTestWindow", "Layer Test Window", style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  Pump(300);
  std::string info = CommandOutput("xwininfo -display " + g_display + " -name 'Layer Test Window' 2>&1");
  EXPECT_NE(info.find("Width: 600"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 400"), std::string::npos) << info;
  EXPECT_NE(info.find("Map State: IsViewable"), std::string::npos) << info;
  DestroyWindow(window);
}

// A 2 x 1 bitmap, 24 bits: red, then blue.
const unsigned char kBitmap[] = {
    'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                 // file header
    40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,  // info header
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 255, 255, 0, 0, 0, 0,                                    // one row, padded to 8 bytes
};
const platform::EmbeddedResource kEntries[] = {{nullptr, 2, nullptr, 432, kBitmap, kBitmap + sizeof kBitmap}};
const platform::EmbeddedResourceTable kTable = {kEntries, 1};
using win32_tests::g_previewBitmap;
using win32_tests::PreviewProc;

TEST_F(XvfbTest, PreviewChildShowsTheBitmapInsideItsHost) {
  if (!OnPath("import")) GTEST_SKIP() << "import is not available";
  Display* display = XOpenDisplay(g_display.c_str());
  ASSERT_NE(display, nullptr);
  int screen = DefaultScreen(display);
  ::Window host = XCreateSimpleWindow(display, RootWindow(display, screen), 10, 10, 200, 150, 0, 0,
                                      WhitePixel(display, screen));
  XMapWindow(display, host);
  XSync(display, False);

  platform::SetEmbeddedResourceTableForTesting(&kTable);
  g_previewBitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(432));
  ASSERT_NE(g_previewBitmap, nullptr);
  HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(host));
  RECT area{};
  ASSERT_TRUE(GetClientRect(parent, &area));
  EXPECT_EQ(area.right, 200);
  EXPECT_EQ(area.bottom, 150);
  WNDCLASSA c{};
  c.lpfnWndProc = PreviewProc;
  c.lpszClassName = "Preview";
  c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClassA(&c);
  HWND preview = CreateWindowExA(0, "Preview", "", WS_CHILD | WS_VISIBLE, 0, 0, area.right, area.bottom, parent,
                                 nullptr, nullptr, nullptr);
  ASSERT_NE(preview, nullptr);
  Pump(300);

  std::string pixels = CommandOutput("import -display " + g_display + " -window " + std::to_string(host) +
                           " -crop 3x1+0+0 -depth 8 txt:- 2>&1");
  EXPECT_NE(pixels.find("0,0: (255,0,0"), std::string::npos) << pixels;
  EXPECT_NE(pixels.find("1,0: (0,0,255"), std::string::npos) << pixels;
  EXPECT_NE(pixels.find("2,0: (0,0,0"), std::string::npos) << pixels;  // the black background

  // The host going away takes the preview with it.
  XDestroyWindow(display, host);
  XSync(display, False);
  Pump(200);
  EXPECT_FALSE(IsWindow(preview));
  XCloseDisplay(display);
  platform::SetEmbeddedResourceTableForTesting(nullptr);
}

// On a display, a preview host handle that names no X window (here, one that has gone) is no
// window: the preview child cannot be made, so a saver given it ends instead of running unseen.
TEST_F(XvfbTest, AHandleThatNamesNoXWindowIsNoWindow) {
  Display* display = XOpenDisplay(g_display.c_str());
  ASSERT_NE(display, nullptr);
  ::Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 40, 0, 0, 0);
  XSync(display, False);
  XDestroyWindow(display, gone);
  XSync(display, False);
  HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(gone));
  EXPECT_FALSE(IsWindow(parent));
  RECT area{};
  EXPECT_FALSE(GetClientRect(parent, &area));
  WNDCLASSA c{};
  c.lpfnWndProc = DefWindowProcA;
  c.lpszClassName = "OrphanPreview";
  RegisterClassA(&c);
  EXPECT_EQ(CreateWindowExA(0, "OrphanPreview", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, parent, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  XCloseDisplay(display);
}

TEST_F(XvfbTest, MessageBoxIsAGtkBoxThatAnswersItsButton) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not available";
  // Someone presses Escape on the box once it shows; Yes/No then answers No.
  std::string press = "(xdotool search --sync --name 'Box Caption' windowfocus --sync key Escape) >/dev/null 2>&1 &";
  setenv("DISPLAY", g_display.c_str(), 1);
  ASSERT_EQ(std::system(press.c_str()), 0);
  testing::internal::CaptureStderr();
  int answer = MessageBoxA(nullptr, "Some <b>text</b>", "Box Caption", MB_YESNO | MB_ICONQUESTION);
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(printed.find("Box Caption"), std::string::npos) << "the box went to standard error";
}

}  // namespace
