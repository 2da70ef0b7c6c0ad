// Extraction throughput (MB/s of unpacked output) of the archive reader on a non-solid archive
// of more than 10 MB of LZ data, next to Debian's unar (`lsar -t`, which tests every entry) on
// the same file. The archive is assembled from the real compressed entries of the shared
// archives, their packed data unchanged, under new names.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "MediaArchive.h"

namespace {

using archive_test::ArchiveBuilder;
using archive_test::FileEntry;
using archive_test::ReadFile;

constexpr int kCopies = 48;  // of each source entry

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// The file entry `name` of a real archive, with its packed data as stored.
bool FindEntry(const std::vector<uint8_t>& rar, const std::string& name, FileEntry& out) {
  size_t pos = 7 + (rar[12] | rar[13] << 8);  // marker, then the main header's own size
  while (pos + 32 <= rar.size()) {
    const uint8_t* h = rar.data() + pos;
    uint32_t headSize = h[5] | h[6] << 8;
    uint32_t dataSize = (h[4] & 0x80) ? Get32(h + 7) : 0;
    if (headSize < 7) return false;
    if (h[2] == 0x74) {
      uint32_t nameSize = h[26] | h[27] << 8;
      if (std::string(reinterpret_cast<const char*>(h + 32), nameSize) == name &&
          pos + headSize + dataSize <= rar.size()) {
        out.packed.assign(h + headSize, h + headSize + dataSize);
        out.unpSize = Get32(h + 11);
        out.fileCRC = Get32(h + 16);
        out.unpVer = h[24];
        out.method = h[25];
        out.flags = uint16_t((h[3] | h[4] << 8) & ~0x0010);
        return true;
      }
    }
    pos += headSize + dataSize;
  }
  return false;
}

struct BenchArchive {
  std::vector<uint8_t> bytes;
  std::vector<std::string> names;
  uint64_t unpackedBytes = 0;
  std::string path;  // the same archive on disk, for unar
};

BenchArchive& Archive() {
  static BenchArchive archive = [] {
    BenchArchive a;
    const std::string dir = std::string(FENMARROW_TESTDATA_DIR) + "/rar/";
    struct Source {
      const char* file;
      const char* entry;
    } sources[] = {{"rar-research_rar250_BIGLZ.RAR", "BIGLZ.BIN"},
                   {"junrar_BoatModernEnglish-regular-unpack20.rar", "BoatModernEnglish.wav"}};
    std::vector<FileEntry> entries;
    for (const Source& s : sources) {
      FileEntry e;
      if (!FindEntry(ReadFile(dir + s.file), s.entry, e)) {
        std::fprintf(stderr, "bench_archive: %s not found in %s\n", s.entry, s.file);
        std::exit(1);
      }
      e.name = s.entry;
      entries.push_back(e);
    }
    ArchiveBuilder builder;
    for (int copy = 0; copy < kCopies; ++copy) {
      for (FileEntry e : entries) {
        e.name = "copy" + std::to_string(copy) + "\\" + e.name;
        builder.Add(e);
        a.names.push_back(e.name);
        a.unpackedBytes += e.unpSize;
      }
    }
    a.bytes = builder.Bytes();
    char path[] = "/tmp/bench_archive_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, a.bytes.data(), a.bytes.size()) != ssize_t(a.bytes.size())) {
      std::fprintf(stderr, "bench_archive: cannot write the archive\n");
      std::exit(1);
    }
    close(fd);
    a.path = path;
    return a;
  }();
  return archive;
}

void BM_OurReader(benchmark::State& state) {
  BenchArchive& a = Archive();
  MemoryStream stream{a.bytes.data(), uint32_t(a.bytes.size()), 0};
  for (auto _ : state) {
    for (const std::string& name : a.names) {
      uint8_t* data = nullptr;
      uint32_t size = 0;
      if (!ArchiveExtractFile(&data, &size, name.c_str(), &stream, nullptr)) {
        state.SkipWithError("an entry failed to extract");
        return;
      }
      benchmark::DoNotOptimize(data);
      std::free(data);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations() * a.unpackedBytes));
}
BENCHMARK(BM_OurReader)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_Unar(benchmark::State& state) {
  BenchArchive& a = Archive();
  const std::string command = "lsar -t '" + a.path + "' > /dev/null 2>&1";
  if (std::system("command -v lsar > /dev/null 2>&1") != 0) {
    state.SkipWithError("lsar (unar) is not installed");
    return;
  }
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("lsar -t reported an error");
      return;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations() * a.unpackedBytes));
}
BENCHMARK(BM_Unar)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Prints the usual table, then both throughputs side by side with their ratio.
class SideBySideReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      double seconds = run.GetAdjustedRealTime() / 1e3;  // milliseconds per iteration
      megabytesPerSecond_[run.benchmark_name()] = double(Archive().unpackedBytes) / 1e6 / seconds;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto ours = megabytesPerSecond_.find("BM_OurReader/min_time:2.000/real_time");
    auto unar = megabytesPerSecond_.find("BM_Unar/min_time:2.000/real_time");
    std::printf("\narchive: %zu entries, %.1f MB unpacked, %.1f MB packed\n", Archive().names.size(),
                double(Archive().unpackedBytes) / 1e6, double(Archive().bytes.size()) / 1e6);
    if (ours != megabytesPerSecond_.end()) std::printf("our reader: %8.1f MB/s\n", ours->second);
    if (unar != megabytesPerSecond_.end()) std::printf("unar:       %8.1f MB/s\n", unar->second);
    if (ours != megabytesPerSecond_.end() && unar != megabytesPerSecond_.end())
      std::printf("ratio:      %8.2f x\n", ours->second / unar->second);
  }

 private:
  std::map<std::string, double> megabytesPerSecond_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::remove(Archive().path.c_str());
  return 0;
}
