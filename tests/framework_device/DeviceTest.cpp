// Device creation and its fallbacks, the gamma ramp, the overlay's glyph layout and the reset
// after a lost device, on the layer's headless device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <d3dx8.h>

#include "FakeDirect3D.h"
#include "TestApp.h"
#include "TextureManager.h"

namespace {

using device_test::FakeAdapter;
using device_test::FakeDirect3D;
using device_test::ModesOf;

// Most tests here call CreateDevice on an application whose videoSettings.direct3D points to a
// FakeDirect3D, then check the presentation parameters and behaviour flags the fake recorded. The
// fake passes accepted creations to the real object from Direct3DCreate8, so the application still
// gets a working device to draw its loading screen with. The device list has to be built from the
// fake's adapters before a mode is selected or a device created. The gamma and overlay tests need
// no device and check computed values alone, while the lost-device test runs whole frames through
// FrameStep.
TEST(GammaRamp, FollowsBothFormulasAndKeepsSixteenBits) {
  // Up to 100 an entry is i * k, where the rows fit k = 56 + 2g: 56 for g 0, 76 for 10 and 256 for
  // 100. Above 100 it is 65355 - k * (255 - i), with k falling as g rises, so for g 150 entry 128
  // is 65355 - 181 * 127. Both forms stay below 65536 and fit a WORD.
  const struct {
    int g;
    WORD entry1, entry128, top;
  } cases[] = {
      {100, 256, 32768, 65280},         // linear
      {10, 76, 76 * 128, 76 * 255},     // k = 76
      {0, 56, 56 * 128, 56 * 255},      // below the dialog's range
      {101, 65355 - 254 * 254, 65355 - 254 * 127, 65355},  // jumps to 65355 at the top
      {150, 65355 - 181 * 254, 65355 - 181 * 127, 65355},
      {200, 65355 - 106 * 254, 65355 - 106 * 127, 65355},
      {255, 65355 - 23 * 254, 65355 - 23 * 127, 65355},
  };
  for (const auto& c : cases) {
    D3DGAMMARAMP ramp{};
    BuildGammaRamp(c.g, &ramp);
    // Entry 0 is 0 in the first formula but lifted in the second: 65355 - 254 * 255 = 585 for g
    // 101. The factors are repeated here by g, so a new row above 100 needs its own factor in this
    // expression or it is checked with 23.
    EXPECT_EQ(ramp.red[0], c.g <= 100 ? 0 : 65355 - (c.g == 101 ? 254 : c.g == 150 ? 181 : c.g == 200 ? 106 : 23) * 255)
        << "g " << c.g;
    EXPECT_EQ(ramp.red[1], c.entry1) << "g " << c.g;
    EXPECT_EQ(ramp.green[128], c.entry128) << "g " << c.g;
    EXPECT_EQ(ramp.blue[255], c.top) << "g " << c.g;
  }
}

// The application with a window of its own and the given Direct3D object.
class DeviceApp : public ::testing::Test {
 protected:
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

  void SetUp() override {
    fenmarrow_test::UsePrivateEnvironment("device");
    real = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(real, nullptr);
    fake.inner = real;
    FakeAdapter adapter;
    // ModesOf turns the two sizes into eight modes, as each comes in two formats and at two
    // refresh rates.
    adapter.modes = ModesOf({{640, 480}, {800, 600}});
    adapter.depthFormats = {D3DFMT_D16, D3DFMT_D24S8};
    fake.adapters = {adapter};
    app = std::make_unique<fenmarrow_test::TestApp>();
    app->videoSettings.direct3D = &fake;
    // The list is read through the pointer set just above, so the adapters must be described by
    // now. A test that changes them later and wants the change enumerated calls this again.
    ASSERT_EQ(app->videoSettings.BuildDeviceList(), 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = "device test";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "device test", "device test", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(window, nullptr);
    app->mainWindow = window;
    // With desktop settings off, the mode picked by SelectMode decides the size and format; tests
    // of the desktop path switch this on themselves.
    app->settings.UseDesktopSettings = FALSE;
  }
  void TearDown() override {
    // The device goes first, while its window and the real Direct3D object still exist. The
    // application's pointer to the fake is cleared before the application is destroyed, because
    // the fake is a member of this fixture.
    if (app->device != nullptr) app->device->Release();
    app->device = nullptr;
    app->videoSettings.direct3D = nullptr;
    app.reset();
    DestroyWindow(window);
    real->Release();
  }
  // Needs at least one recorded creation, since back() on an empty vector is undefined. The
  // reference holds only until the next creation, which may move the vector's storage.
  const D3DPRESENT_PARAMETERS& LastCall() { return fake.calls.back().params; }

  IDirect3D8* real = nullptr;
  FakeDirect3D fake;
  std::unique_ptr<fenmarrow_test::TestApp> app;
  HWND window = nullptr;
};

TEST_F(DeviceApp, SelectedModeGivesAFullScreenDeviceWithHardwareProcessing) {
  app->videoSettings.SelectMode(800, 600, 16, 0);
  ASSERT_EQ(app->CreateDevice(window), 0);
  ASSERT_NE(app->device, nullptr);
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(LastCall().BackBufferWidth, 800u);
  EXPECT_EQ(LastCall().BackBufferHeight, 600u);
  EXPECT_EQ(LastCall().BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(LastCall().BackBufferCount, 1u);
  // This is what the application asked for; the fake makes the real device windowed whatever
  // stands here.
  EXPECT_FALSE(LastCall().Windowed);
  EXPECT_TRUE(LastCall().EnableAutoDepthStencil);
  EXPECT_EQ(fake.calls[0].behaviour, static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING));
  // The loading screen made the shared quad and flipped twice.
  EXPECT_NE(app->quadBuffer, kNoBuffer);
  EXPECT_EQ(app->frameParity, 1);
}

TEST_F(DeviceApp, RefusedDepthAndMultisampleFallBackSilently) {
  fake.adapters[0].multiSamples = {0, 4};
  fake.adapters[0].depthFormats = {D3DFMT_D16, D3DFMT_D32};  // D32 enumerates
  ASSERT_EQ(app->videoSettings.BuildDeviceList(), 0);
  app->videoSettings.SelectMode(640, 480, 32, 4);
  // The list was built and the mode chosen while D32 and four samples were still accepted.
  // Narrowing the adapter only now makes the selection stale, so CreateDevice has to find out
  // itself and still succeed.
  fake.adapters[0].depthFormats = {D3DFMT_D16};  // ... but does not match at creation
  fake.adapters[0].multiSamples = {0};
  ASSERT_EQ(app->CreateDevice(window), 0);
  EXPECT_EQ(LastCall().AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(LastCall().MultiSampleType, D3DMULTISAMPLE_NONE);
}

TEST_F(DeviceApp, SecondAttemptUsesTheSafeSetUp) {
  fake.failCreates = 1;
  app->videoSettings.SelectMode(800, 600, 32, 0);
  ASSERT_EQ(app->CreateDevice(window), 0);
  ASSERT_EQ(fake.calls.size(), 2u);
  // The second attempt drops the chosen 800x600 at 32 bits altogether instead of changing one
  // property of it.
  EXPECT_EQ(LastCall().BackBufferWidth, 640u);
  EXPECT_EQ(LastCall().BackBufferHeight, 480u);
  EXPECT_EQ(LastCall().BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(LastCall().AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(LastCall().MultiSampleType, D3DMULTISAMPLE_NONE);
  EXPECT_EQ(fake.calls[1].behaviour, static_cast<DWORD>(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
  // The application's own parameters must describe the device it really got, not the one first
  // asked for.
  EXPECT_EQ(app->presentParams.BackBufferWidth, 640u);

  // Two refusals use up both attempts, which gives the result 2 and a null device. The first
  // device is released by hand, because TearDown sees only the pointer held at the end.
  fake.failCreates = 2;
  app->device->Release();
  app->device = nullptr;
  EXPECT_EQ(app->CreateDevice(window), 2);
  EXPECT_EQ(app->device, nullptr);
}

TEST_F(DeviceApp, DesktopSettingsTakeTheWindowAndReplaceTwentyFourBits) {
  app->settings.UseDesktopSettings = TRUE;
  fake.desktop.Format = D3DFMT_R8G8B8;
  ASSERT_EQ(app->CreateDevice(window), 0);
  EXPECT_EQ(LastCall().BackBufferFormat, D3DFMT_R5G6B5);
  // The size is that of the 320x200 window, not the fake desktop's 1024x768; only the colour
  // format is derived from the desktop.
  EXPECT_EQ(LastCall().BackBufferWidth, 320u);
  EXPECT_EQ(LastCall().BackBufferHeight, 200u);
  EXPECT_FALSE(LastCall().Windowed);
}

TEST_F(DeviceApp, UnreadableDesktopStopsOnlyTheDesktopSettings) {
  fake.desktopReadable = false;
  app->settings.UseDesktopSettings = TRUE;
  // The result 1 means the desktop mode could not be read, and it comes before any creation is
  // tried; 2 is kept for refused creations.
  EXPECT_EQ(app->CreateDevice(window), 1);
  EXPECT_TRUE(fake.calls.empty());
  app->settings.UseDesktopSettings = FALSE;
  EXPECT_EQ(app->CreateDevice(window), 0);
}

TEST_F(DeviceApp, TestWindowGetsAWindowedDeviceAtItsClientSize) {
  app->mode = kModeTest;
  app->settings.UseDesktopSettings = TRUE;
  ASSERT_EQ(app->CreateDevice(window), 0);
  // The same desktop settings give a full-screen device in the default mode, so the mode alone
  // decides this.
  EXPECT_TRUE(LastCall().Windowed);
  EXPECT_EQ(LastCall().BackBufferWidth, 320u);
  EXPECT_EQ(LastCall().BackBufferHeight, 200u);
}

TEST_F(DeviceApp, VertexProcessingFollowsTheCaps) {
  // Hardware processing needs both the TLVERTEXSYSTEMMEMORY bit and vertex shader version 1.1. The
  // second row lacks the bit and the third the version, and either gap leads to software
  // processing.
  const struct {
    DWORD devCaps, shaderVersion, expected;
  } cases[] = {
      {D3DDEVCAPS_TLVERTEXSYSTEMMEMORY, D3DVS_VERSION(1, 1), D3DCREATE_HARDWARE_VERTEXPROCESSING},
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(1, 1), D3DCREATE_SOFTWARE_VERTEXPROCESSING},
      {D3DDEVCAPS_TLVERTEXSYSTEMMEMORY, 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
  };
  for (const auto& c : cases) {
    fake.adapters[0].devCaps = c.devCaps;
    fake.adapters[0].vertexShaderVersion = c.shaderVersion;
    ASSERT_EQ(app->videoSettings.BuildDeviceList(), 0);
    ASSERT_EQ(app->CreateDevice(window), 0);
    EXPECT_EQ(fake.calls.back().behaviour, c.expected);
    app->device->Release();
    app->device = nullptr;
  }
}

// A derived class that owns a default-pool render target, as the scene does.
class OwnerApp final : public SaverApp {
 public:
  HRESULT ReleaseDefaultPoolObjects() override {
    ++released;
    // The null check lets this run again with nothing held, while the counter still counts the
    // call.
    if (target != nullptr) target->Release();
    target = nullptr;
    return 0;
  }
  HRESULT RecreateDefaultPoolObjects(IDirect3DDevice8* d) override {
    ++recreated;
    // The pointer is overwritten without a release, so a target still held must be released first.
    // Direct3D 8 cannot reset a device while default-pool objects exist, hence the release before
    // and the creation after.
    return D3DXCreateTexture(d, 64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target);
  }
  IDirect3DTexture8* target = nullptr;
  int released = 0, recreated = 0;
};

TEST_F(DeviceApp, FramesResumeAfterALostDeviceWithDefaultPoolObjects) {
  setenv("FENMARROW_LOSE_DEVICE", "3", 1);  // the first frame after the loading screen
  auto owner = std::make_unique<OwnerApp>();
  owner->videoSettings.direct3D = &fake;
  ASSERT_EQ(owner->videoSettings.BuildDeviceList(), 0);
  owner->mainWindow = window;
  owner->settings.UseDesktopSettings = FALSE;
  ASSERT_EQ(owner->CreateDevice(window), 0);
  // The variable belongs to the whole process, so it is removed once the device exists, before
  // another test can create one.
  unsetenv("FENMARROW_LOSE_DEVICE");
  // This first call is made by hand, which is why the test expects two creations but only one
  // release: the reset adds one of each.
  owner->RecreateDefaultPoolObjects(owner->device);
  const TextureSlot managerTarget = g_textureManager.CreateBlank(32, 32, 1, 0);
  ASSERT_NE(g_textureManager.GetTexture(managerTarget), nullptr);

  std::vector<HRESULT> results;
  for (int i = 0; i < 8; ++i) results.push_back(owner->FrameStep());
  const auto lost = std::find(results.begin(), results.end(), D3DERR_DEVICELOST);
  ASSERT_NE(lost, results.end());
  // Searching from the lost frame onwards also checks the order: first lost, then ready for a
  // reset, then drawing again by the eighth frame.
  ASSERT_NE(std::find(lost, results.end(), D3DERR_DEVICENOTRESET), results.end());
  EXPECT_EQ(results.back(), 0) << "frames resume after the reset";
  EXPECT_EQ(owner->released, 1);
  EXPECT_EQ(owner->recreated, 2);
  EXPECT_NE(owner->target, nullptr);
  EXPECT_NE(g_textureManager.GetTexture(managerTarget), nullptr);

  // The textures are released before their device. This comes after the checks, as the extra
  // release raises the counter to 2.
  g_textureManager.ReleaseAll();
  owner->ReleaseDefaultPoolObjects();
  owner->device->Release();
  owner->device = nullptr;
  owner->videoSettings.direct3D = nullptr;
}

TEST(OverlayLayout, ClockAndFpsGlyphsAndPositions) {
  fenmarrow_test::UsePrivateEnvironment("device");
  auto app = std::make_unique<fenmarrow_test::TestApp>();
  app->glyphWidth = 0.047f;
  app->glyphSpacing = 0.79f;
  app->clockX = 0.69f;
  // One step is about 0.0371. "12:30:00AM" has ten glyphs at positions -2 to 7 and "07:05:09"
  // eight at 0 to 7, so both end at 0.69 + 7 * 0.0371 + 0.047, about 0.997.
  const float advance = 0.047f * 0.79f;
  const struct {
    const char* time;
    BYTE clock24;
    BOOL showTime, showFps;
    int fps;
    std::string glyphs;  // one letter per glyph: digits, ':' colon, '.' dot, A M P
    int firstPosition;   // clock position of the first glyph (12-hour starts two further left)
  } cases[] = {
      {"07:05:09", 1, TRUE, FALSE, 0, "07:05:09", 0},
      {"00:30:00", 0, TRUE, FALSE, 0, "12:30:00AM", -2},
      {"12:00:00", 0, TRUE, FALSE, 0, "12:00:00PM", -2},
      {"13:05:09", 0, TRUE, FALSE, 0, "1:05:09PM", -1},
      {"09:15:00", 0, TRUE, FALSE, 0, "9:15:00AM", -1},
      {"23:59:59", 0, TRUE, FALSE, 0, "11:59:59PM", -2},
      {"07:05:09", 1, FALSE, TRUE, 0, "0", 0},
      {"07:05:09", 1, FALSE, TRUE, 120, "120", 0},
      {"07:05:09", 1, FALSE, TRUE, -4, ".4", 0},
      {"07:05:09", 1, FALSE, FALSE, 120, "", 0},
      {"0?:05:09", 1, TRUE, FALSE, 0, "0:05:09", 0},  // a character without a glyph is left out
  };
  auto glyphOf = [](char c) {
    // The last branch also covers the colon, which follows '9' in ASCII and so becomes glyph 10.
    return c == 'A' ? 12 : c == 'M' ? 13 : c == 'P' ? 14 : c == '.' ? 11 : c - '0';
  };
  for (const auto& c : cases) {
    app->settings.DigClock_24H = c.clock24;
    app->settings.ShowTime = c.showTime;
    app->settings.ShowFPS = c.showFps;
    app->fps = c.fps;
    GlyphPlacement out[kMaxOverlayGlyphs];
    const int count = app->LayoutOverlayGlyphs(c.time, out, kMaxOverlayGlyphs);
    // An assertion, because the loops below read as many placements as the expected text has
    // letters.
    ASSERT_EQ(count, static_cast<int>(c.glyphs.size())) << c.time << " fps " << c.fps;
    for (int i = 0; i < count; ++i) EXPECT_EQ(out[i].glyph, glyphOf(c.glyphs[i])) << c.time << " glyph " << i;
    if (count == 0) continue;
    if (c.showTime) {
      EXPECT_NEAR(out[0].x, 0.69f + static_cast<float>(c.firstPosition) * advance, 1e-5f) << c.time;
      EXPECT_FLOAT_EQ(out[0].y, 0.92f);
      // Both clocks end at the same place, near the right edge.
      EXPECT_NEAR(out[count - 1].x + 0.047f, 0.997f, 0.002f) << c.time;
    } else {
      // The frame rate starts at the left edge and grows to the right, so its first glyph stays
      // put however many digits follow.
      EXPECT_FLOAT_EQ(out[0].x, 0.01f);
      EXPECT_NEAR(out[count - 1].x, 0.01f + static_cast<float>(count - 1) * advance, 1e-5f);
    }
  }
}

}  // namespace
