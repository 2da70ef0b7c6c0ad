// Fixture files of the tests: everything a test reads lives inside the repository, under
// tests/data (FENMARROW_TESTDATA_DIR), so a clone of the project is whole.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace fenmarrow_test {

// tests/data/<relative>.
inline std::string TestDataPath(const std::string& relative) {
  return std::string(FENMARROW_TESTDATA_DIR) + "/" + relative;
}

// The whole file at `path`. A missing or unreadable fixture throws: GoogleTest reports the
// exception, with the path and the reason, as a failure of the running test, so no test goes on
// with empty data (and indexes into it).
inline std::vector<uint8_t> ReadFixture(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw std::runtime_error("cannot read fixture " + path + ": " + std::strerror(errno));
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw std::runtime_error("cannot read fixture " + path + ": read error");
  return bytes;
}

}  // namespace fenmarrow_test
