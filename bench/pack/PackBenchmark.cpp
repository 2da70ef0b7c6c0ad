// Packing benchmark. Each sample is a set of files packed one by one, as the media archives
// are; the counters give our packed bytes next to gzip -9's and xz -9's of the same files (each
// file compressed on its own) and the input size. Time per iteration is the packing speed.
//
//   build/bin/bench_pack                       the built media and the mixed sample
//   BENCH_PACK_FILES="a b c" build/bin/bench_pack   a sample of your own as well
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RarWriter.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes that `command` (a compressor writing to stdout) makes of `path`.
size_t CompressedSize(const std::string& command, const fs::path& path) {
  const std::string line = command + " < '" + path.string() + "'";
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return 0;
  size_t total = 0;
  char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) total += got;
  pclose(pipe);
  return total;
}

struct Sample {
  std::vector<fs::path> files;
  std::vector<mediatool::RarEntry> entries;
  size_t inputBytes = 0, gzipBytes = 0, xzBytes = 0;
};

Sample LoadSample(const std::vector<fs::path>& files) {
  Sample sample;
  for (const fs::path& file : files) {
    if (!fs::is_regular_file(file)) continue;
    mediatool::RarEntry entry;
    entry.name = file.filename().string();
    entry.data = ReadAll(file);
    sample.inputBytes += entry.data.size();
    sample.gzipBytes += CompressedSize("gzip -9 -n -c", file);
    sample.xzBytes += CompressedSize("xz -9 -c", file);
    sample.files.push_back(file);
    sample.entries.push_back(std::move(entry));
  }
  return sample;
}

std::vector<fs::path> FilesUnder(const fs::path& root) {
  std::vector<fs::path> files;
  if (!fs::exists(root)) return files;
  for (const auto& item : fs::recursive_directory_iterator(root))
    if (item.is_regular_file()) files.push_back(item.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The files the two media archives are packed from.
std::vector<fs::path> MediaFiles() {
  std::vector<fs::path> files = FilesUnder(fs::path(FENMARROW_BINARY_DIR) / "media/archive452");
  for (const fs::path& file : FilesUnder(fs::path(FENMARROW_SOURCE_DIR) / "media/archive453")) files.push_back(file);
  return files;
}

// Texts, binaries, a JPEG and a WAV from this machine and the test data (tests/data).
std::vector<fs::path> MixedFiles() {
  std::vector<fs::path> files;
  for (const char* text : {"/usr/share/common-licenses/GPL-3", "/usr/share/common-licenses/Apache-2.0",
                           "/usr/share/common-licenses/LGPL-2.1"})
    files.push_back(text);
  std::vector<fs::path> docs;
  if (fs::exists("/usr/share/doc"))
    for (const auto& item : fs::directory_iterator("/usr/share/doc"))
      if (fs::is_regular_file(item.path() / "copyright")) docs.push_back(item.path() / "copyright");
  std::sort(docs.begin(), docs.end());
  if (docs.size() > 60) docs.resize(60);
  files.insert(files.end(), docs.begin(), docs.end());
  for (const char* binary : {"/usr/bin/cmake", "/usr/bin/ls", "/usr/bin/bash"}) files.push_back(binary);
  files.push_back(fs::path(FENMARROW_TESTDATA_DIR) / "rar/junrar_BoatModernEnglish.wav");
  // The JPEG comes out of one of the real archives, extracted by unar.
  const fs::path scratch = fs::temp_directory_path() / "bench_pack_jpeg";
  const std::string unpack = "unar -q -f -o '" + scratch.string() + "' '" + FENMARROW_TESTDATA_DIR +
                             "/rar/sharpcompress_Rar2.rar' jpg/test.jpg >/dev/null 2>&1";
  if (std::system(unpack.c_str()) == 0)
    for (const fs::path& file : FilesUnder(scratch))
      if (file.extension() == ".jpg") files.push_back(file);
  return files;
}

std::vector<fs::path> UserFiles() {
  std::vector<fs::path> files;
  if (const char* list = std::getenv("BENCH_PACK_FILES")) {
    std::istringstream words(list);
    std::string word;
    while (words >> word) files.push_back(word);
  }
  return files;
}

void PackSample(benchmark::State& state, const Sample& sample) {
  if (sample.entries.empty()) {
    state.SkipWithError("no input files");
    return;
  }
  size_t archiveBytes = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> archive = mediatool::BuildRarArchive(sample.entries, {});
    archiveBytes = archive.size();
    benchmark::DoNotOptimize(archive.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sample.inputBytes));
  state.counters["files"] = double(sample.entries.size());
  state.counters["input"] = double(sample.inputBytes);
  // The packed data alone: the archive less its marker, main and end headers (7 + 13 + 7
  // bytes) and one 32-byte header plus name per entry. gzip's and xz's own headers do count.
  size_t headerBytes = 27;
  for (const mediatool::RarEntry& entry : sample.entries) headerBytes += 32 + entry.name.size();
  const size_t packedBytes = archiveBytes - headerBytes;
  state.counters["archive"] = double(archiveBytes);
  state.counters["ours"] = double(packedBytes);
  state.counters["gzip9"] = double(sample.gzipBytes);
  state.counters["xz9"] = double(sample.xzBytes);
  state.counters["ours/gzip9"] = sample.gzipBytes != 0 ? double(packedBytes) / double(sample.gzipBytes) : 0;
}

void BM_PackMedia(benchmark::State& state) {
  static const Sample sample = LoadSample(MediaFiles());
  PackSample(state, sample);
}
void BM_PackMixed(benchmark::State& state) {
  static const Sample sample = LoadSample(MixedFiles());
  PackSample(state, sample);
}
void BM_PackUserFiles(benchmark::State& state) {
  static const Sample sample = LoadSample(UserFiles());
  PackSample(state, sample);
}

BENCHMARK(BM_PackMedia)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PackMixed)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("BENCH_PACK_FILES") != nullptr)
    benchmark::RegisterBenchmark("BM_PackUserFiles", BM_PackUserFiles)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
