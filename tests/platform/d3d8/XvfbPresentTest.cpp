// On a real X server (Xvfb, started here): a device on a shown window presents its back
// buffer into the window's client area, scaled to it: windowed and full screen, single-sampled
// and multisampled.
// Skipped without Xvfb or ImageMagick's import.
#include <d3d8.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "XvfbServer.h"

namespace {

testsupport::XvfbServer g_xvfb;

constexpr int kClientWidth = 160, kClientHeight = 120;
constexpr char kCaption[] = "Present Test Window";

void Pump(int ms) {
  for (int i = 0; i < ms / 5; ++i) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(5);
  }
}

// The window's pixels as the X server has them, red, green, blue per pixel, rows from the top.
std::vector<int> WindowPixels(const std::string& xid, int width, int height) {
  std::vector<int> rgb(static_cast<size_t>(width) * height * 3, -1);
  std::istringstream lines(testsupport::CommandOutput("import -display " + g_xvfb.Display() + " -window " + xid +
                                                      " -depth 8 txt:- 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    int x = 0, y = 0, r = 0, g = 0, b = 0;
    if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) != 5) continue;
    if (x < 0 || y < 0 || x >= width || y >= height) continue;
    int* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
  return rgb;
}

// "Window id: 0x..." of the window with the caption.
std::string WindowId() {
  const std::string info =
      testsupport::CommandOutput("xwininfo -display " + g_xvfb.Display() + " -name '" + kCaption + "' 2>&1");
  const size_t at = info.find("Window id: ");
  if (at == std::string::npos) return "";
  std::istringstream words(info.substr(at + 11));
  std::string id;
  words >> id;
  return id;
}

class XvfbPresentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_xvfb.Start(); }
  static void TearDownTestSuite() { g_xvfb.Stop(); }
  void SetUp() override {
    if (g_xvfb.Display().empty()) GTEST_SKIP() << "Xvfb is not available";
    if (!testsupport::OnPath("import") || !testsupport::OnPath("xwininfo"))
      GTEST_SKIP() << "import or xwininfo is not available";
  }

  // Shows the captioned window with a client area of kClientWidth x kClientHeight; xid_ names it.
  HWND ShowWindow() {
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = "PresentTestWindow";
    RegisterClassA(&c);
    const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
    RECT r{40, 40, 40 + kClientWidth, 40 + kClientHeight};
    AdjustWindowRect(&r, style, FALSE);
    HWND window = CreateWindowExA(0, "PresentTestWindow", kCaption, style, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    Pump(300);
    xid_ = WindowId();
    return window;
  }

  std::string xid_;
};

TEST_F(XvfbPresentTest, BackBufferFillsTheShownWindow) {
  HWND window = ShowWindow();
  ASSERT_NE(window, nullptr);
  const std::string xid = xid_;
  ASSERT_FALSE(xid.empty()) << "the window is not on the X server";

  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  struct Setup {
    D3DMULTISAMPLE_TYPE type;
    BOOL windowed;
    D3DCOLOR left;  // the colour of the back buffer's left half; the right half is blue
  };
  std::vector<Setup> setups = {{D3DMULTISAMPLE_NONE, TRUE, D3DCOLOR_XRGB(255, 0, 0)},
                               {D3DMULTISAMPLE_NONE, FALSE, D3DCOLOR_XRGB(255, 255, 0)}};
  for (int t = 2; t <= 16 && setups.size() == 2; ++t) {
    const auto type = static_cast<D3DMULTISAMPLE_TYPE>(t);
    if (d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, type) == D3D_OK)
      setups.push_back({type, TRUE, D3DCOLOR_XRGB(0, 255, 0)});
  }
  for (const Setup& setup : setups) {
    SCOPED_TRACE(testing::Message() << "multisample type " << setup.type << ", windowed " << setup.windowed);
    // Half the window's size: Present scales it up to the client area.
    D3DPRESENT_PARAMETERS p =
        d3d8test::WindowedParameters(kClientWidth / 2, kClientHeight / 2, D3DFMT_X8R8G8B8, true, setup.type);
    p.hDeviceWindow = window;
    p.Windowed = setup.windowed;
    if (!setup.windowed) p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
    const D3DCOLOR left = setup.left;
    const D3DRECT leftHalf{0, 0, static_cast<LONG>(p.BackBufferWidth / 2), static_cast<LONG>(p.BackBufferHeight)};
    for (int frame = 0; frame < 3; ++frame) {
      EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0), D3D_OK);
      EXPECT_EQ(device->Clear(1, &leftHalf, D3DCLEAR_TARGET, left, 1.0f, 0), D3D_OK);
      EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
      Pump(100);
    }
    const std::vector<int> rgb = WindowPixels(xid, kClientWidth, kClientHeight);
    const int leftRgb[3] = {static_cast<int>((left >> 16) & 0xFF), static_cast<int>((left >> 8) & 0xFF),
                            static_cast<int>(left & 0xFF)};
    // Corners and points near the middle line: the image covers the whole client area.
    const int points[][2] = {{2, 2}, {2, kClientHeight - 3}, {kClientWidth / 2 - 4, kClientHeight / 2},
                             {kClientWidth / 2 + 4, kClientHeight / 2}, {kClientWidth - 3, 2},
                             {kClientWidth - 3, kClientHeight - 3}};
    for (const auto& pt : points) {
      const int* px = &rgb[(static_cast<size_t>(pt[1]) * kClientWidth + pt[0]) * 3];
      const bool onLeft = pt[0] < kClientWidth / 2;
      for (int ch = 0; ch < 3; ++ch) {
        const int want = onLeft ? leftRgb[ch] : (ch == 2 ? 255 : 0);
        EXPECT_NEAR(px[ch], want, 2) << "pixel " << pt[0] << "," << pt[1] << " channel " << ch;
      }
    }
    EXPECT_EQ(device->Release(), 0u);
  }
  EXPECT_EQ(d3d->Release(), 0u);
  DestroyWindow(window);
  std::printf("presented into window %s with %zu set-ups\n", xid.c_str(), setups.size());
}

// The ramp reaches the window, a neutral ramp shows the frame as drawn, and switching back and
// forth between the two shows each at once. An 8-bit window shows each entry's high byte, as a
// display's 8-bit lookup does and as the capture has it: the linear ramp written as i * 256 is
// neutral too, and the low bytes of an entry never round it up.
TEST_F(XvfbPresentTest, GammaRampShowsInTheWindowAndALinearRampLeavesTheFrameAsDrawn) {
  HWND window = ShowWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(xid_.empty()) << "the window is not on the X server";
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS p = d3d8test::WindowedParameters(kClientWidth, kClientHeight, D3DFMT_X8R8G8B8, true);
  p.hDeviceWindow = window;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  D3DGAMMARAMP linear, shifted, ramp, lowBytes;
  for (int i = 0; i < 256; ++i) {
    linear.red[i] = linear.green[i] = linear.blue[i] = static_cast<WORD>(i * 257);
    shifted.red[i] = shifted.green[i] = shifted.blue[i] = static_cast<WORD>(i * 256);
    ramp.red[i] = static_cast<WORD>((255 - i) * 257);  // inverted red
    ramp.green[i] = static_cast<WORD>(i * 257);
    ramp.blue[i] = static_cast<WORD>((i / 2) * 257);   // halved blue
    lowBytes.red[i] = static_cast<WORD>((255 - i) * 256 + 255);
    lowBytes.green[i] = static_cast<WORD>(i * 256);
    lowBytes.blue[i] = static_cast<WORD>((i / 2) * 256 + 200);
  }
  struct Step {
    const char* name;
    const D3DGAMMARAMP* ramp;
    int drawn[3], shown[3];
  };
  const Step steps[] = {
      {"linear", &linear, {200, 100, 200}, {200, 100, 200}},
      {"inverted red, halved blue", &ramp, {200, 100, 200}, {55, 100, 100}},
      {"linear", &linear, {200, 100, 200}, {200, 100, 200}},
      {"inverted red, halved blue", &ramp, {200, 100, 200}, {55, 100, 100}},
      {"linear as i * 256", &shifted, {255, 254, 1}, {255, 254, 1}},
      {"low bytes set", &lowBytes, {200, 255, 100}, {55, 255, 50}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "ramp " << step.name);
    device->SetGammaRamp(D3DSGR_NO_CALIBRATION, step.ramp);
    const D3DCOLOR drawn = D3DCOLOR_XRGB(step.drawn[0], step.drawn[1], step.drawn[2]);
    for (int frame = 0; frame < 2; ++frame) {
      EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, drawn, 1.0f, 0), D3D_OK);
      EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
      Pump(50);
    }
    const std::vector<int> rgb = WindowPixels(xid_, kClientWidth, kClientHeight);
    for (const auto& pt : {std::pair{3, 3}, std::pair{kClientWidth / 2, kClientHeight / 2}})
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(rgb[(static_cast<size_t>(pt.second) * kClientWidth + pt.first) * 3 + ch], step.shown[ch])
            << "pixel " << pt.first << "," << pt.second << " channel " << ch;
  }
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
  DestroyWindow(window);
}

}  // namespace
