// Archive reading, like against like, on three sets:
//   mixed   about 900 libraries, texts and WAV sounds (MixedCorpus.h) packed by `mediatool pack`
//   single  the same bytes as one entry of about 25 MB, packed the same way
//   real    the real archives of tests/data/rar that every reader here reads
// Whole process: `mediatool test` against Debian's `lsar -t`, each started once per archive to
// test every entry. In process: our reader (listing, then extracting every entry from
// memory, as `mediatool test` does) against node-unrar-js's own extraction loop, timed inside
// Node (bench/archive/unrar_loop.js), the engine loaded and warmed up beforehand.
//
// The archives of the first two sets are made on the first run in the build tree and reused.
// Figures are MB/s of unpacked data; the summary gives each pair's ratio.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "MediaArchive.h"
#include "MixedCorpus.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The real archives that unar, node-unrar-js and our reader all read: unar fails the solid
// rar-research_rar250_SOLID.RAR, node-unrar-js the three of rarfile (a damaged header, it says).
const char* const kRealArchives[] = {
    "zxtune_test_v2.rar", "zxtune_test_v2solid5.rar", "rar-research_rar250_AUDIO.RAR",
    "rar-research_rar250_AUTOREJ.RAR", "rar-research_rar250_BIGLZ.RAR",
    "rar-research_rar250_protect_head_rr1.rar", "junrar_BoatModernEnglish-audio-text-unpack20.rar",
    "junrar_BoatModernEnglish-regular-unpack20.rar", "junrar_rar20-password-compressed.rar",
    "junrar_rar20-password-stored.rar", "sharpcompress_Rar2.rar", "sharpcompress_Rar.none.rar"};

// Every reader gets the password of the real set's encrypted entries; the others ignore it.
const char* const kPassword = "password";

[[noreturn]] void Die(const std::string& message) {
  std::fprintf(stderr, "bench_archive: %s\n", message.c_str());
  std::exit(1);
}

// --- Processes. ---

// Runs `argv` with its output thrown away; the exit code, or -1 when it could not run.
int RunQuietly(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool CommandExists(const std::string& name) {
  return RunQuietly({"sh", "-c", "command -v " + name}) == 0;
}

// A child process spoken to line by line over two pipes.
class LineChild {
 public:
  bool Start(const std::vector<std::string>& argv) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    int spawned = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
    return spawned == 0 && in_ != nullptr && out_ != nullptr;
  }
  // Sends a line and reads the answer; empty when the child has gone.
  std::string Ask(const char* line) {
    if (std::fprintf(in_, "%s\n", line) < 0 || std::fflush(in_) != 0) return {};
    char answer[256];
    return std::fgets(answer, sizeof answer, out_) != nullptr ? answer : "";
  }
  ~LineChild() {
    if (in_ != nullptr) std::fclose(in_);
    if (out_ != nullptr) std::fclose(out_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

// --- The sets. ---

struct DataSet {
  std::string name;
  std::vector<std::string> paths;
  std::vector<std::vector<uint8_t>> archives;
  uint64_t unpackedBytes = 0;
  int entries = 0;
};

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Die("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::vector<uint8_t>& data) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  if (!out) Die("cannot write " + path.string());
}

// Gives every file and folder under `root` the same time, so that the packed headers (which
// carry the DOS times) are the same from run to run as well.
void SetFixedTimes(const fs::path& root) {
  const timespec times[2] = {{1704067200, 0}, {1704067200, 0}};  // 2024-01-01 00:00:00 UTC
  for (const auto& item : fs::recursive_directory_iterator(root)) utimensat(AT_FDCWD, item.path().c_str(), times, 0);
  utimensat(AT_FDCWD, root.c_str(), times, 0);
}

// Packs the corpus twice, as files and as one entry, unless an earlier run did.
void MakeMixedArchives(const fs::path& dir) {
  const fs::path mixed = dir / "mixed.rar", single = dir / "single.rar";
  if (fs::exists(mixed) && fs::exists(single)) return;
  std::fprintf(stderr, "bench_archive: packing the mixed corpus into %s (once)\n", dir.c_str());
  fs::remove_all(dir);
  std::vector<uint8_t> everything;
  for (const archive_bench::CorpusFile& file : archive_bench::MixedCorpus()) {
    WriteAll(dir / "files" / file.path, file.data);
    everything.insert(everything.end(), file.data.begin(), file.data.end());
  }
  WriteAll(dir / "single" / "everything.bin", everything);
  SetFixedTimes(dir / "files");
  SetFixedTimes(dir / "single");
  const std::string tool = FENMARROW_MEDIATOOL;
  if (RunQuietly({tool, "pack", (dir / "mixed.tmp").string(), "-C", (dir / "files").string(), "lib", "share"}) != 0 ||
      RunQuietly({tool, "pack", (dir / "single.tmp").string(), "-C", (dir / "single").string(), "everything.bin"}) != 0)
    Die("mediatool pack failed");
  fs::rename(dir / "mixed.tmp", mixed);
  fs::rename(dir / "single.tmp", single);
}

DataSet LoadSet(const std::string& name, const std::vector<std::string>& paths) {
  DataSet set;
  set.name = name;
  set.paths = paths;
  for (const std::string& path : paths) {
    set.archives.push_back(ReadAll(path));
    MemoryStream stream{set.archives.back().data(), uint32_t(set.archives.back().size()), 0};
    ArchiveFileInfo* list = nullptr;
    set.entries += ArchiveListFiles(&stream, &list);
    for (const ArchiveFileInfo* e = list; e != nullptr; e = e->next) set.unpackedBytes += e->unpSize;
    ArchiveFreeFileList(list);
  }
  return set;
}

std::vector<DataSet>& Sets() {
  static std::vector<DataSet> sets = [] {
    const fs::path dir = fs::path(FENMARROW_BENCH_WORK_DIR) / ("mixed-v" + std::to_string(archive_bench::kMixedCorpusVersion));
    MakeMixedArchives(dir);
    std::vector<std::string> real;
    for (const char* file : kRealArchives) real.push_back(std::string(FENMARROW_TESTDATA_DIR) + "/rar/" + file);
    return std::vector<DataSet>{LoadSet("mixed", {(dir / "mixed.rar").string()}),
                                LoadSet("single", {(dir / "single.rar").string()}), LoadSet("real", real)};
  }();
  return sets;
}

// --- Benchmarks. ---

// Our reader over every entry of every archive, from memory, with a fresh stream each pass.
void InProcessOurs(benchmark::State& state, const DataSet* set) {
  for (auto _ : state) {
    for (const std::vector<uint8_t>& archive : set->archives) {
      MemoryStream stream{archive.data(), uint32_t(archive.size()), 0};
      ArchiveFileInfo* list = nullptr;
      ArchiveListFiles(&stream, &list);
      for (const ArchiveFileInfo* e = list; e != nullptr; e = e->next) {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        if (!ArchiveExtractFile(&data, &size, e->name, &stream, kPassword)) {
          state.SkipWithError(("cannot extract " + std::string(e->name)).c_str());
          ArchiveFreeFileList(list);
          return;
        }
        benchmark::DoNotOptimize(data);
        std::free(data);
      }
      ArchiveFreeFileList(list);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations() * set->unpackedBytes));
}

// node-unrar-js times each pass itself; the benchmark takes its figure as the iteration time.
void InProcessNode(benchmark::State& state, const DataSet* set) {
  const std::string modules = std::string(FENMARROW_SOURCE_DIR) + "/tools/verify/node_modules";
  if (!CommandExists("node") || !fs::exists(modules + "/node-unrar-js")) {
    state.SkipWithError("node or node-unrar-js (scripts/setup) is missing");
    return;
  }
  setenv("NODE_PATH", modules.c_str(), 1);
  std::vector<std::string> argv = {"node", std::string(FENMARROW_SOURCE_DIR) + "/bench/archive/unrar_loop.js"};
  argv.push_back(kPassword);
  argv.insert(argv.end(), set->paths.begin(), set->paths.end());
  LineChild node;
  if (!node.Start(argv)) {
    state.SkipWithError("cannot start node");
    return;
  }
  for (auto _ : state) {
    unsigned long long nanoseconds = 0, bytes = 0;
    if (std::sscanf(node.Ask("go").c_str(), "%llu %llu", &nanoseconds, &bytes) != 2) {
      state.SkipWithError("node-unrar-js failed");
      return;
    }
    state.SetIterationTime(double(nanoseconds) / 1e9);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * set->unpackedBytes));
}

// One tool run per archive of the set, the archive's path in place of kArchive; each run must
// exit with 0.
const char* const kArchive = "ARCHIVE";

void WholeProcess(benchmark::State& state, const DataSet* set, std::vector<std::string> command) {
  if (!CommandExists(command[0])) {
    state.SkipWithError((command[0] + " is not installed").c_str());
    return;
  }
  size_t slot = 0;
  while (command[slot] != kArchive) ++slot;
  for (auto _ : state) {
    for (const std::string& path : set->paths) {
      command[slot] = path;
      if (RunQuietly(command) != 0) {
        state.SkipWithError((command[0] + " failed on " + path).c_str());
        return;
      }
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations() * set->unpackedBytes));
}

void RegisterAll() {
  for (const DataSet& set : Sets()) {
    const DataSet* s = &set;
    auto common = [](benchmark::internal::Benchmark* b) {
      b->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    common(benchmark::RegisterBenchmark(("in_process/ours/" + set.name).c_str(), InProcessOurs, s)->UseRealTime());
    common(benchmark::RegisterBenchmark(("in_process/node-unrar-js/" + set.name).c_str(), InProcessNode, s)
               ->UseManualTime());
    common(benchmark::RegisterBenchmark(("process/mediatool_test/" + set.name).c_str(), WholeProcess, s,
                                        std::vector<std::string>{FENMARROW_MEDIATOOL, "test", kArchive, "-p", kPassword})
               ->UseRealTime());
    common(benchmark::RegisterBenchmark(("process/lsar_t/" + set.name).c_str(), WholeProcess, s,
                                        std::vector<std::string>{"lsar", "-t", "-p", kPassword, kArchive})
               ->UseRealTime());
  }
}

// The usual table, then each pair side by side: medians in MB/s and their ratio.
class SideBySideReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.aggregate_name != "median") continue;
      seconds_[run.run_name.function_name] = run.GetAdjustedRealTime() / 1e3;  // the unit is milliseconds
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nmedians of 5, MB/s of unpacked data\n");
    for (const DataSet& set : Sets()) {
      std::printf("%s: %zu archive(s), %d entries, %.1f MB unpacked\n", set.name.c_str(), set.paths.size(), set.entries,
                  double(set.unpackedBytes) / 1e6);
      Pair(set, "  in process     ours / node-unrar-js     ", "in_process/ours/", "in_process/node-unrar-js/");
      Pair(set, "  whole process  mediatool test / lsar -t ", "process/mediatool_test/", "process/lsar_t/");
    }
  }

 private:
  void Pair(const DataSet& set, const char* what, const std::string& ours, const std::string& theirs) {
    auto a = seconds_.find(ours + set.name), b = seconds_.find(theirs + set.name);
    if (a == seconds_.end() || b == seconds_.end()) {
      std::printf("%s: not measured\n", what);
      return;
    }
    const double megabytes = double(set.unpackedBytes) / 1e6;
    std::printf("%s: %8.1f / %8.1f MB/s = %5.2f x\n", what, megabytes / a->second, megabytes / b->second,
                b->second / a->second);
  }
  std::map<std::string, double> seconds_;  // median seconds per pass, by benchmark name
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterAll();
  SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
