// The layer's frame time against the same scenes in plain OpenGL in the same process, at
// 800 x 600 headless (the offscreen driver, llvmpipe or a GPU):
//   grid         about 200,000 lit, textured triangles in 50 draws;
//   grid_stages  the same with texture-stage states (plain GL: the program) changing every draw;
//   mixed        2,000 draws of 100 triangles shaped like the saver's scene (MixedScene.cpp).
// After the runs it prints each scene's ratio, layer / plain GL, of the medians.
//
// Without arguments every benchmark runs 5 times, interleaved at random so that a change of
// the machine's load falls on both sides. --frames=N instead times exactly N frames once,
// for instruction counts under callgrind (scripts/bench-d3d8-instructions).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchScene.h"

namespace {

using bench::Scene;

struct Variant {
  const char* name;
  std::unique_ptr<Scene> (*layer)();
  std::unique_ptr<Scene> (*plain)();
};

const Variant kVariants[] = {
    {"grid", [] { return bench::MakeLayerGrid(false); }, [] { return bench::MakePlainGrid(false); }},
    {"grid_stages", [] { return bench::MakeLayerGrid(true); }, [] { return bench::MakePlainGrid(true); }},
    {"mixed", bench::MakeLayerMixed, bench::MakePlainMixed},
};

void RunScene(benchmark::State& state, std::unique_ptr<Scene> (*make)()) {
  const std::unique_ptr<Scene> scene = make();
  if (!scene->Create()) {
    state.SkipWithError("no device");
    return;
  }
  scene->Frame();  // builds the programs
  for (auto _ : state) scene->Frame();
  state.counters["triangles"] = scene->Triangles();
}

// The console's report, then one line per scene: layer / plain GL of the median (or the only
// run) of each, in real time and in the main thread's CPU time.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      Times& t = times_[run.run_name.function_name];
      if (median || !t.median) t = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), median};
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nlayer / plain GL      real    CPU\n");
    for (const Variant& v : kVariants) {
      const auto layer = times_.find(std::string("layer/") + v.name);
      const auto plain = times_.find(std::string("plain/") + v.name);
      if (layer == times_.end() || plain == times_.end() || plain->second.real <= 0 || plain->second.cpu <= 0) continue;
      std::printf("  %-16s %7.3f %7.3f\n", v.name, layer->second.real / plain->second.real,
                  layer->second.cpu / plain->second.cpu);
    }
  }

 private:
  struct Times {
    double real = 0, cpu = 0;
    bool median = false;
  };
  std::map<std::string, Times> times_;
};

// Takes --frames=N out of the arguments; 0 when absent.
int TakeFrames(int* argc, char** argv) {
  int frames = 0, kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp(argv[i], "--frames=", 9) == 0) frames = std::atoi(argv[i] + 9);
    else argv[kept++] = argv[i];
  }
  *argc = kept;
  return frames;
}

bool HasFlag(int argc, char** argv, const char* prefix) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = TakeFrames(&argc, argv);
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  if (frames == 0 && !HasFlag(argc, argv, "--benchmark_repetitions")) {
    args.push_back(repetitions);
    args.push_back(interleave);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  for (const Variant& v : kVariants) {
    for (auto [side, make] : {std::pair{"layer/", v.layer}, std::pair{"plain/", v.plain}}) {
      auto* b = benchmark::RegisterBenchmark((std::string(side) + v.name).c_str(), RunScene, make);
      b->Unit(benchmark::kMillisecond);
      if (frames > 0) b->Iterations(frames);
      else b->MinTime(1.0);
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
