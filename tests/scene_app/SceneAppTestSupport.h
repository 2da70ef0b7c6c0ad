// Helpers of the scene application's suites: the program's own archive 453 with entries left
// out, installed as the program's only resource; the application object started on the
// headless device as the saver starts it, with every device call traced; reading the trace.
//
// The application object is the process's one g_app and loads its scene once: each case that
// starts it needs a process of its own, which ctest gives every case.
#pragma once

#include <gtest/gtest.h>

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "DefaultSettings.h"
#include "LayerTesting.h"
#include "MediaArchive.h"
#include "SceneApp.h"
#include "SceneGlobals.h"

namespace scene_test {

inline int QuietBox(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }

inline LRESULT CALLBACK PlainWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

inline HWND MakeSaverWindow(int width, int height) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &PlainWindowProc;
  wc.lpszClassName = "scene test";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "scene test", "scene test", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                         nullptr);
}

// Archive names compare without regard to case, '\' and '/' alike.
inline std::string EntryKey(std::string name) {
  for (char& c : name) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Archive 453 of the program (its embedded resource) as stored entries, without `without`;
// installed as the program's only resource while the object lives.
class SceneArchiveWithout {
 public:
  explicit SceneArchiveWithout(const std::vector<std::string>& without) {
    std::set<std::string> left;
    for (const std::string& name : without) left.insert(EntryKey(name));
    MemoryStream stream{};
    LoadMediaArchive(&stream, 453);
    ArchiveFileInfo* list = nullptr;
    ArchiveListFiles(&stream, &list);
    archive_test::ArchiveBuilder builder;
    for (ArchiveFileInfo* e = list; e != nullptr; e = e->next) {
      if ((e->attributes & 0x10) != 0 || left.count(EntryKey(e->name)) != 0) continue;
      uint8_t* data = nullptr;
      uint32_t size = 0;
      MemoryStream again{};
      LoadMediaArchive(&again, 453);
      if (ArchiveExtractFile(&data, &size, e->name, &again, "ZJ") != 1) continue;
      builder.Add(archive_test::StoredEntry(e->name, std::vector<uint8_t>(data, data + size)));
      std::free(data);
      ++entries_;
    }
    ArchiveFreeFileList(list);
    bytes_ = builder.Bytes();
    entry_ = {"MEDIADATA", 0, nullptr, 453, bytes_.data(), bytes_.data() + bytes_.size()};
    table_ = {&entry_, 1};
    platform::SetEmbeddedResourceTableForTesting(&table_);
  }
  ~SceneArchiveWithout() { platform::SetEmbeddedResourceTableForTesting(nullptr); }
  int Entries() const { return entries_; }

 private:
  std::vector<uint8_t> bytes_;
  platform::EmbeddedResource entry_{};
  platform::EmbeddedResourceTable table_{};
  int entries_ = 0;
};

// g_app on the headless device at 640 x 480, as Startup and RunSaver make it, with its calls
// written to a trace file; sound off. LoadScene is the caller's.
class SceneAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool started = false;
    if (started) GTEST_SKIP() << "the application object starts once per process (ctest runs each case alone)";
    started = true;
    folder_ = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp");
    tracePath_ = folder_ + "/scene-app-trace-" + std::to_string(getpid()) + ".txt";
    std::remove(tracePath_.c_str());
    setenv("FENMARROW_DISPLAYS", "640x480+0+0", 1);
    setenv("FENMARROW_TRACE", tracePath_.c_str(), 1);
    // The seed the scene takes from the clock, and so the order of its shots, repeats.
    setenv("FENMARROW_CLOCK", "10:00:00", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    SetDefaultSettingsMessageBoxForTesting(&QuietBox);
  }

  void TearDown() override {
    if (g_app.device != nullptr) {
      g_app.ReleaseAllTextures();
      g_app.ReleaseDeviceObjects();
      g_app.ReleaseDevice();
    }
    unsetenv("FENMARROW_TRACE");
    std::remove(tracePath_.c_str());
  }

  // The device made as the saver makes it; loseAtFrame > 0 loses it after that many presents.
  bool StartDevice(bool bumpWater, int loseAtFrame = 0) {
    if (loseAtFrame > 0) setenv("FENMARROW_LOSE_DEVICE", std::to_string(loseAtFrame).c_str(), 1);
    g_app.InitOptions();
    g_app.useBumpWater = bumpWater ? 1 : 0;
    g_app.mode = kModeSaver;
    g_app.settings.UseDesktopSettings = FALSE;
    g_app.settings.Music = g_app.settings.SFX = FALSE;
    if (g_app.videoSettings.CreateAndEnumerate() != 0) return false;
    g_app.CheckDeviceCaps();
    g_app.videoSettings.SelectMode(640, 480, 32, 0);
    g_app.mainWindow = MakeSaverWindow(640, 480);
    const bool made = g_app.CreateDevice(g_app.mainWindow) == 0;
    unsetenv("FENMARROW_LOSE_DEVICE");
    return made;
  }

  // The device, the scene and a first frame.
  bool StartScene(bool bumpWater, int loseAtFrame = 0) {
    if (!StartDevice(bumpWater, loseAtFrame)) return false;
    g_app.LoadScene(g_app.device);
    g_app.lastFrameTime = timeGetTime();
    return true;
  }

  std::vector<std::string> Trace() const {
    std::ifstream in(tracePath_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  size_t TraceMark() const { return Trace().size(); }
  std::vector<std::string> TraceSince(size_t mark) const {
    std::vector<std::string> lines = Trace();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(mark, lines.size())));
    return lines;
  }
  static int Count(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  // Index of the first line at or after `from` that starts with prefix; -1 when there is none.
  static int Find(const std::vector<std::string>& lines, const std::string& prefix, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
      if (lines[static_cast<size_t>(i)].rfind(prefix, 0) == 0) return i;
    return -1;
  }

  std::string folder_;
  std::string tracePath_;
};

}  // namespace scene_test
