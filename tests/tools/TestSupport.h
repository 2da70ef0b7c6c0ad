// Helpers of the archive-writer tests: a temporary folder, running a program without a shell,
// file trees and the independent readers we check archives with.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace packtest {

// A fresh folder under $TMPDIR, removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
  long maxResidentKb = 0;  // the program's peak memory
};

// Runs argv[0] (looked up on PATH) with the arguments as given.
RunResult RunProgram(const std::vector<std::string>& argv);
bool OnPath(const std::string& program);

std::string Mediatool();     // build/bin/mediatool
std::string UnrarScript();   // tools/verify/unrar.js
bool NodeReaderAvailable();  // node and the installed unrar engine

void WriteFile(const std::string& path, const std::vector<uint8_t>& data);
void WriteText(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadFile(const std::string& path);
void MakeDirs(const std::string& path);

// Every file and folder under `root`: relative path -> content ("/" marks a folder).
using Tree = std::map<std::string, std::vector<uint8_t>>;
Tree ReadTree(const std::string& root);

// Fixture data, deterministic from `seed`.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed);
std::vector<uint8_t> TextLike(size_t size, uint32_t seed);
// Text, random bytes, structured records and runs one after another (about 400 KB): data whose
// statistics change, so a compressor switches tables and uses every kind of match.
std::vector<uint8_t> MixedSymbols();

}  // namespace packtest
