// What the sound tests share: the recording stand-in's log and script, a private temporary
// folder, and resource tables with a chosen "BASS" 471 and sounds.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AudioLibrary.h"
#include "FakeAudio.h"
#include "LayerTesting.h"
#include "SoundSystem.h"

namespace sound_test {

std::vector<std::string>& Calls();
FakeAudioScript& Script();

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// This process's temporary folder (TMPDIR points at it), so its "bas" files can be counted;
// removed when the process ends.
inline const std::string& TempFolder() {
  static const std::string folder = [] {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/fenmarrow-sound-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) return std::string("/tmp");
    setenv("TMPDIR", buffer.data(), 1);
    static char path[4096];  // kept where no destructor reaches it
    std::snprintf(path, sizeof path, "%s", buffer.data());
    std::atexit([] { std::filesystem::remove_all(path); });
    return std::string(buffer.data());
  }();
  return folder;
}

// Names of the audio library's temporary files now in the folder.
inline std::vector<std::string> LibraryFiles() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(TempFolder().c_str())) {
    while (dirent* entry = readdir(dir))
      if (std::string(entry->d_name).rfind("bas", 0) == 0) names.push_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

// A resource table the layer reads instead of the program's: "BASS" 471 and the sounds.
class Resources {
 public:
  void Set(const char* type, uint16_t id, std::vector<uint8_t> bytes) {
    bytes.push_back(0);  // the table's data is followed by a NUL that is not counted
    data_.push_back({type, id, std::move(bytes)});
  }
  void Install() {
    entries_.clear();
    for (const Entry& e : data_)
      entries_.push_back({e.type, 0, nullptr, e.id, e.bytes.data(), e.bytes.data() + e.bytes.size() - 1});
    table_ = {entries_.data(), entries_.size()};
    platform::SetEmbeddedResourceTableForTesting(&table_);
  }
  static void Uninstall() { platform::SetEmbeddedResourceTableForTesting(nullptr); }

 private:
  struct Entry {
    const char* type;
    uint16_t id;
    std::vector<uint8_t> bytes;
  };
  std::vector<Entry> data_;
  std::vector<platform::EmbeddedResource> entries_;
  platform::EmbeddedResourceTable table_{};
};

inline std::vector<uint8_t> FakeLibrary() { return ReadBytes(FAKE_AUDIO_LIBRARY); }
inline std::vector<uint8_t> IncompleteFakeLibrary() { return ReadBytes(FAKE_AUDIO_LIBRARY_INCOMPLETE); }
inline std::vector<uint8_t> RealLibrary() { return ReadBytes(std::string(FENMARROW_BINARY_DIR) + "/media/bass_471.so"); }
inline std::vector<uint8_t> MediaFile(const char* name) {
  return ReadBytes(std::string(FENMARROW_BINARY_DIR) + "/media/" + name);
}

// The calls the stand-in logged since the last Clear, from the first that starts with `from`.
inline std::vector<std::string> CallsFrom(const std::string& from) {
  std::vector<std::string> out;
  bool on = false;
  for (const std::string& c : Calls()) {
    on = on || c.rfind(from, 0) == 0;
    if (on) out.push_back(c);
  }
  return out;
}

}  // namespace sound_test
