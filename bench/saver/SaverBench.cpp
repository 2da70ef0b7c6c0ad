// The saver on the headless device at 800 x 600: the time from start (Direct3D object and
// enumeration, device, loading screen, clock glyphs) to the first presented frame, and the
// frames per second of the base scene with the clock and FPS overlay.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "DefaultSettings.h"
#include "SaverApp.h"
#include "TextureManager.h"

namespace {

int QuietBox(HWND, LPCSTR, LPCSTR, UINT) {
  return IDOK;
}

class BenchApp final : public SaverApp {};

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

HWND MakeWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = "saver bench";
    RegisterClassA(&wc);
    registered = true;
  }
  return CreateWindowExA(0, "saver bench", "saver bench", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
}

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("FENMARROW_DISPLAYS", "800x600+0+0", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("FENMARROW_CAPTURE");
  SetDefaultSettingsMessageBoxForTesting(&QuietBox);
}

// Everything up to and including the first frame, as RunSaver does it.
std::unique_ptr<BenchApp> StartSaver(HWND window) {
  auto app = std::make_unique<BenchApp>();
  app->mode = kModeSaver;
  app->mainWindow = window;
  app->settings.UseDesktopSettings = FALSE;
  app->settings.ShowTime = TRUE;
  app->settings.ShowFPS = TRUE;
  if (app->videoSettings.CreateAndEnumerate() != 0) return nullptr;
  app->videoSettings.SelectMode(800, 600, 32, 0);
  if (app->CreateDevice(window) != 0) return nullptr;
  app->LoadDigitTextures(app->device);
  app->lastFrameTime = timeGetTime();
  app->FrameStep();
  return app;
}

void StopSaver(std::unique_ptr<BenchApp> app) {
  g_textureManager.ReleaseAll();
  app->ReleaseDevice();
}

void BM_StartToFirstFrame(benchmark::State& state) {
  Prepare();
  HWND window = MakeWindow();
  for (auto _ : state) {
    auto app = StartSaver(window);
    if (app == nullptr) {
      state.SkipWithError("no device");
      break;
    }
    state.PauseTiming();
    StopSaver(std::move(app));
    state.ResumeTiming();
  }
  DestroyWindow(window);
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FrameWithOverlay(benchmark::State& state) {
  Prepare();
  HWND window = MakeWindow();
  auto app = StartSaver(window);
  if (app == nullptr) {
    state.SkipWithError("no device");
    return;
  }
  app->fps = 120;
  for (auto _ : state) {
    app->FrameStep();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  StopSaver(std::move(app));
  DestroyWindow(window);
}
BENCHMARK(BM_FrameWithOverlay)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
