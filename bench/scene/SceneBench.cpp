// The landscape on the headless device at 800 x 600, as the saver runs it: the time from start
// (Direct3D object and enumeration, device and loading screen, clock glyphs, the whole scene) to
// the first landscape frame, then frames per second of the full scene.
//
// FENMARROW_BENCH_WATER=plain draws the water on the plain path (default: the bump path). Time
// advances by 16 ms per frame, so every run flies the same shots. The application object can load
// its scene once per process: the start is measured once, and the frames follow it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "DefaultSettings.h"
#include "SceneApp.h"

namespace {

int QuietBox(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

HWND MakeWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &Proc;
  wc.lpszClassName = "scene bench";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "scene bench", "scene bench", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
}

bool g_started = false;

// What Startup and RunSaver do before the frame loop, then the first frame.
bool StartScene() {
  if (g_started) return true;
  setenv("FENMARROW_DISPLAYS", "800x600+0+0", 1);
  setenv("FENMARROW_TIMESTEP_MS", "16", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("FENMARROW_CAPTURE");
  SetDefaultSettingsMessageBoxForTesting(&QuietBox);
  g_app.InitOptions();
  const char* water = std::getenv("FENMARROW_BENCH_WATER");
  g_app.useBumpWater = water != nullptr && std::strcmp(water, "plain") == 0 ? 0 : 1;
  g_app.mode = kModeSaver;
  g_app.mainWindow = MakeWindow();
  g_app.settings.UseDesktopSettings = FALSE;
  g_app.settings.ShowTime = TRUE;
  g_app.settings.ShowFPS = TRUE;
  g_app.settings.Music = g_app.settings.SFX = FALSE;
  if (g_app.videoSettings.CreateAndEnumerate() != 0) return false;
  g_app.CheckDeviceCaps();
  g_app.videoSettings.SelectMode(800, 600, 32, 0);
  if (g_app.CreateDevice(g_app.mainWindow) != 0) return false;
  g_app.LoadDigitTextures(g_app.device);
  g_app.LoadScene(g_app.device);
  g_app.FinishLoading(g_app.device);
  g_app.lastFrameTime = timeGetTime();
  g_app.FrameStep();
  g_started = true;
  return true;
}

void BM_StartToFirstLandscapeFrame(benchmark::State& state) {
  for (auto _ : state) {
    if (!StartScene()) state.SkipWithError("no device");
  }
  state.counters["bump"] = g_app.useBumpWater && g_bumpCapable ? 1 : 0;
}
BENCHMARK(BM_StartToFirstLandscapeFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SceneFrame(benchmark::State& state) {
  if (!StartScene()) {
    state.SkipWithError("no device");
    return;
  }
  for (auto _ : state) g_app.FrameStep();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
