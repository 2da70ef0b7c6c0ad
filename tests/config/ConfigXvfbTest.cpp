// `fenmarrow /c` on a real X server started here (skipped without Xvfb, xwininfo, xdotool or
// ImageMagick's import): the dialog and the About box appear as windows with their titles and
// their texts drawn where the templates put them, and the keyboard alone sets and saves the
// settings. The screenshots are kept in the build's tests/screenshots folder for a look.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PngFiles.h"
#include "Processes.h"
#include "XvfbServer.h"

namespace {

using device_test::Picture;
using device_test::PixelAt;
using fenmarrow_test::Capture;
using fenmarrow_test::Spawn;

constexpr char kConfigTitle[] = "Fenmarrow 3D Screensaver Configuration";

// A window's place on the screen, and its template's size in dialog units.
struct Placed {
  int x = -1, y = -1, width = 0, height = 0;
  int unitsWide = 1, unitsHigh = 1;

  // A template rectangle (dialog units) on the screen: the presenter scales the units to the
  // font it draws with, so the window's size gives the scale.
  void Map(int ux, int uy, int uw, int uh, int* px, int* py, int* pw, int* ph) const {
    *px = x + ux * width / unitsWide;
    *py = y + uy * height / unitsHigh;
    *pw = uw * width / unitsWide;
    *ph = uh * height / unitsHigh;
  }
};

int Field(const std::string& info, const char* name) {
  const size_t at = info.find(std::string(name) + ":");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(name) + 1);
}

// Text drawn in a rectangle of the screen: pixels dark enough to be a label's letters (the
// theme's disabled grey is not).
int InkIn(const Picture& screen, int x, int y, int width, int height) {
  int ink = 0;
  for (int py = y; py < y + height; ++py)
    for (int px = x; px < x + width; ++px) {
      const uint32_t rgb = PixelAt(screen, px, py);
      const int luminance = ((rgb >> 16) * 3 + ((rgb >> 8) & 0xFF) * 6 + (rgb & 0xFF)) / 10;
      ink += luminance < 100 ? 1 : 0;
    }
  return ink;
}

class ConfigXvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xwininfo", "xdotool", "import"})
      if (!testsupport::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    ASSERT_TRUE(xvfb.Start()) << "Xvfb did not come up";
    char pattern[] = "/tmp/fenmarrow-configx-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    registry = folder + "/registry";
  }
  void TearDown() override {
    fenmarrow_test::Stop(saver);
    xvfb.Stop();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }

  pid_t StartSaver(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {fenmarrow_test::SaverExecutable()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return Spawn(command, {"DISPLAY=" + xvfb.Display(), "FENMARROW_REGISTRY=" + registry, "XDG_RUNTIME_DIR=" + folder,
                           "SDL_AUDIODRIVER=dummy", "NO_AT_BRIDGE=1"});
  }

  // `fenmarrow /c`, or the saver without arguments, which is the same.
  void StartDialog(const std::vector<std::string>& arguments = {"/c"}) {
    saver = StartSaver(arguments);
    ASSERT_GT(saver, 0);
    config = WaitForWindow(kConfigTitle, 350, 228);
    ASSERT_GE(config.x, 0) << "no window named after the dialog's caption";
  }

  // The mapped window of that name, once it shows (up to 30 s on a loaded machine).
  Placed WaitForWindow(const std::string& title, int unitsWide, int unitsHigh) {
    for (int i = 0; i < 300; ++i) {
      const std::string info = Capture("xwininfo -display " + xvfb.Display() + " -name '" + title + "' 2>/dev/null");
      if (info.find("IsViewable") != std::string::npos) {
        usleep(300000);  // the first frame drawn
        return {Field(info, "Absolute upper-left X"), Field(info, "Absolute upper-left Y"), Field(info, "Width"),
                Field(info, "Height"), unitsWide, unitsHigh};
      }
      usleep(100000);
    }
    return {};
  }

  bool WindowGone(const std::string& title) {
    for (int i = 0; i < 100; ++i) {
      if (Capture("xwininfo -display " + xvfb.Display() + " -name '" + title + "' 2>/dev/null").empty()) return true;
      usleep(100000);
    }
    return false;
  }

  void Keys(const std::string& keys) {
    Capture("xdotool search --name '^" + std::string(kConfigTitle) + "$' windowfocus >/dev/null 2>&1");
    Capture("xdotool key --delay 100 " + keys + " 2>&1");
  }

  // The screen, with `window` kept as a picture of its own under the build's tests folder.
  Picture Screenshot(const Placed& window, const std::string& name) {
    const std::string path = folder + "/screen.png";
    Capture("import -display " + xvfb.Display() + " -window root " + path + " 2>/dev/null");
    Picture screen;
    EXPECT_TRUE(device_test::ReadPng(path, &screen));
    Picture part;
    part.width = window.width;
    part.height = window.height;
    for (int py = 0; py < part.height; ++py)
      for (int px = 0; px < part.width; ++px) {
        const uint32_t rgb = PixelAt(screen, window.x + px, window.y + py);
        part.rgb.insert(part.rgb.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
      }
    const std::string kept = std::string(FENMARROW_BINARY_DIR) + "/tests/screenshots";
    std::filesystem::create_directories(kept);
    device_test::WritePng(kept + "/" + name + ".png", part);
    return screen;
  }

  // The saver's exit status once it ends (within 10 s), else -1.
  int WaitForExit() {
    const int status = WaitForExitOf(saver);
    if (status >= 0) saver = -1;
    return status;
  }

  static int WaitForExitOf(pid_t process) {
    for (int i = 0; i < 100; ++i) {
      int status = 0;
      if (waitpid(process, &status, WNOHANG) == process) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      usleep(100000);
    }
    return -1;
  }

  std::string StoredSettings() {
    std::ifstream in(registry);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const size_t key = all.find("Fenmarrow 3D Screensaver]");
    return key == std::string::npos ? std::string() : all.substr(all.find('\n', key) + 1);
  }

  testsupport::XvfbServer xvfb;
  std::string folder, registry;
  pid_t saver = -1;
  Placed config;
};

// A template rectangle that holds text, by the control's id.
struct TextPlace {
  int id;
  int x, y, width, height;
};

TEST_F(ConfigXvfbTest, BothDialogsShowTheirTextsAndEscapeClosesThem) {
  StartDialog();
  const Picture screen = Screenshot(config, "config_dialog");
  // Group captions (their first line), labels, check boxes and buttons that are enabled.
  const TextPlace texts[] = {
      {1129, 8, 4, 191, 8},     {1012, 14, 32, 179, 10},  {1130, 8, 50, 191, 8},    {1023, 13, 62, 48, 8},
      {1021, 14, 76, 71, 11},   {1022, 94, 77, 94, 9},    {1132, 7, 96, 233, 8},    {1106, 14, 113, 72, 8},
      {1135, 14, 136, 77, 8},   {1131, 245, 96, 96, 8},   {1044, 252, 109, 80, 10}, {1043, 252, 125, 83, 10},
      {1110, 263, 136, 70, 10}, {1111, 263, 147, 69, 10}, {1045, 252, 157, 84, 12}, {1133, 8, 177, 333, 8},
      {1136, 14, 188, 196, 8},  {1061, 214, 185, 59, 13}, {1062, 278, 185, 59, 13}, {1063, 12, 208, 78, 13},
      {1, 214, 208, 59, 13},    {2, 278, 208, 59, 13},
  };
  for (const TextPlace& t : texts) {
    int x, y, w, h;
    config.Map(t.x, t.y, t.width, t.height, &x, &y, &w, &h);
    EXPECT_GT(InkIn(screen, x, y, w, h), 15) << "no text drawn for control " << t.id;
  }

  // The open dialog counts as a running saver: a second start, in any mode, ends at once.
  const pid_t second = StartSaver({"/s"});
  ASSERT_GT(second, 0);
  const int secondStatus = WaitForExitOf(second);
  if (secondStatus < 0) fenmarrow_test::Stop(second);
  EXPECT_EQ(secondStatus, 0) << "a second instance ran beside the dialog";

  // The About box, opened with the mouse over its button.
  int x, y, w, h;
  config.Map(278, 185, 59, 13, &x, &y, &w, &h);
  Capture("xdotool mousemove " + std::to_string(x + w / 2) + " " +
          std::to_string(y + h / 2) + " click 1");
  const Placed about = WaitForWindow("About", 233, 102);
  ASSERT_GE(about.x, 0) << "no About box";
  const Picture withAbout = Screenshot(about, "about_box");
  for (int line = 0; line < 7; ++line) {
    about.Map(7, 12 + 11 * line, 156, 8, &x, &y, &w, &h);
    EXPECT_GT(InkIn(withAbout, x, y, w, h), 15) << "About line " << line;
  }
  about.Map(169, 70, 50, 14, &x, &y, &w, &h);
  EXPECT_GT(InkIn(withAbout, x, y, w, h), 10) << "the OK button's text";

  Capture("xdotool key Return");
  EXPECT_TRUE(WindowGone("About")) << "Enter closes the About box";
  Keys("Escape");
  EXPECT_EQ(WaitForExit(), 0) << "Escape cancels the dialog and the saver ends";
  EXPECT_EQ(StoredSettings().find("dword"), std::string::npos) << "Cancel writes nothing";
}

TEST_F(ConfigXvfbTest, KeyboardAloneChangesAndSavesTheSettings) {
  StartDialog({});
  // The focus starts on "Use Desktop Settings" (the mode list is off): Space clears it, Tab goes
  // on to the volume, Right raises it by one, Enter is OK.
  Keys("space Tab Right Return");
  EXPECT_EQ(WaitForExit(), 0);
  EXPECT_EQ(StoredSettings(),
            "BitCount=dword:00000020\n"
            "DigClock_24H=dword:00000001\n"
            "ExitOnMouseMove=dword:00000001\n"
            "FSAA=dword:00000000\n"
            "GmCntrl=dword:00000064\n"
            "Height=dword:00000258\n"
            "Music=dword:00000002\n"
            "MusicVolume=dword:0000004C\n"
            "SFX=dword:00000002\n"
            "ShowFPS=dword:00000001\n"
            "ShowTime=dword:00000002\n"
            "UseBumpWater=dword:00000002\n"
            "UseDesktopSettings=dword:00000001\n"
            "Width=dword:00000320\n");
}

}  // namespace
