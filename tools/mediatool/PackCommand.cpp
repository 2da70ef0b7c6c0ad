// pack: the RAR 2.0 writer's front end.
//
//   mediatool pack OUT.rar [--store] [--solid] [--time SECONDS] [-C DIR] PATH...
//
// PATHs are files or folders, relative to the DIR of the last -C before them (or the current
// folder); -C may be given more than once, so one archive can take files from several folders
// (a folder named twice gets one entry). Folders are packed with everything in
// them, in byte order of their names, so the same inputs always give the same archive. Every
// folder on the way to a packed path gets its own entry. The archive is written to a temporary
// file beside OUT.rar and renamed into place, so a failed run leaves no partial archive.
// --time stamps every entry with one moment (POSIX seconds, taken as UTC) instead of the files'
// modification times, so a build that regenerates its inputs still packs the same bytes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Commands.h"
#include "RarWriter.h"

namespace mediatool {
namespace {

constexpr size_t kMaxNameBytes = 259;
constexpr uint64_t kMaxFileBytes = 0xFFFFFFFFull;

struct PackPath {
  std::string baseDir;  // empty: the current folder
  std::string path;
};

struct PackArgs {
  std::string output;
  bool store = false;
  bool solid = false;
  bool fixedTime = false;
  int64_t time = 0;  // POSIX seconds, with fixedTime
  std::vector<PackPath> paths;
};

bool Fail(const std::string& message) {
  std::fprintf(stderr, "mediatool pack: %s\n", message.c_str());
  return false;
}

bool ParseArgs(int argc, char** argv, PackArgs* args) {
  std::string baseDir;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--store") {
      args->store = true;
    } else if (arg == "--solid") {
      args->solid = true;
    } else if (arg == "--time") {
      if (++i >= argc) return Fail("--time needs POSIX seconds");
      char* end = nullptr;
      errno = 0;
      const long long seconds = std::strtoll(argv[i], &end, 10);
      if (errno != 0 || end == argv[i] || *end != '\0' || seconds < 0)
        return Fail("--time needs POSIX seconds, not '" + std::string(argv[i]) + "'");
      args->fixedTime = true;
      args->time = seconds;
    } else if (arg == "-C") {
      if (++i >= argc) return Fail("-C needs a folder");
      baseDir = argv[i];
    } else if (args->output.empty()) {
      args->output = arg;
    } else {
      args->paths.push_back({baseDir, arg});
    }
  }
  if (args->output.empty() || args->paths.empty())
    return Fail("usage: mediatool pack OUT.rar [--store] [--solid] [--time SECONDS] [-C DIR] PATH...");
  return true;
}

// The path's components without "." parts; fails on absolute paths and "..", which would name
// entries outside the packed folder.
bool SplitRelative(const std::string& path, std::vector<std::string>* parts) {
  if (path.empty() || path[0] == '/') return Fail("'" + path + "' is not a relative path");
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(start, slash - start);
    if (part == "..") return Fail("'" + path + "' leaves the packed folder");
    if (!part.empty() && part != ".") parts->push_back(part);
    start = slash + 1;
  }
  return true;
}

class EntryCollector {
 public:
  bool AddPath(const std::string& baseDir, const std::string& path) {
    baseDir_ = baseDir;
    std::vector<std::string> parts;
    if (!SplitRelative(path, &parts)) return false;
    if (parts.empty()) return AddFolderContents({});
    for (size_t n = 1; n < parts.size(); ++n)
      if (!AddFolder(std::vector<std::string>(parts.begin(), parts.begin() + long(n)), false)) return false;
    return AddAny(parts);
  }

  std::vector<RarEntry>& Entries() { return entries_; }

 private:
  std::string DiskPath(const std::vector<std::string>& parts) const {
    std::string path = baseDir_.empty() ? "." : baseDir_;
    for (const std::string& part : parts) path += "/" + part;
    return path;
  }

  static std::string ArchiveName(const std::vector<std::string>& parts) {
    std::string name;
    for (const std::string& part : parts) name += (name.empty() ? "" : "\\") + part;
    return name;
  }

  bool AddAny(const std::vector<std::string>& parts) {
    struct stat info {};
    if (stat(DiskPath(parts).c_str(), &info) != 0)
      return Fail("cannot read '" + DiskPath(parts) + "': " + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return AddFolder(parts, true);
    if (!S_ISREG(info.st_mode)) return Fail("'" + DiskPath(parts) + "' is not a file or folder");
    return AddFile(parts, info);
  }

  bool AddEntry(const std::vector<std::string>& parts, RarEntry entry) {
    entry.name = ArchiveName(parts);
    if (entry.name.size() > kMaxNameBytes)
      return Fail("the name '" + entry.name + "' is longer than 259 bytes");
    if (!names_.insert(entry.name).second) return true;  // named twice on the command line
    entries_.push_back(std::move(entry));
    return true;
  }

  bool AddFolder(const std::vector<std::string>& parts, bool withContents) {
    const std::string name = ArchiveName(parts);
    if (names_.count(name) == 0) {
      struct stat info {};
      if (stat(DiskPath(parts).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return Fail("cannot read folder '" + DiskPath(parts) + "'");
      RarEntry entry;
      entry.folder = true;
      entry.dosTime = DosTimeFromUnix(info.st_mtime);
      if (!AddEntry(parts, std::move(entry))) return false;
    }
    return withContents ? AddFolderContents(parts) : true;
  }

  bool AddFolderContents(const std::vector<std::string>& parts) {
    DIR* dir = opendir(DiskPath(parts).c_str());
    if (dir == nullptr) return Fail("cannot read folder '" + DiskPath(parts) + "': " + std::strerror(errno));
    std::vector<std::string> children;
    while (const dirent* child = readdir(dir)) {
      const std::string name = child->d_name;
      if (name != "." && name != "..") children.push_back(name);
    }
    closedir(dir);
    std::sort(children.begin(), children.end());
    for (const std::string& child : children) {
      std::vector<std::string> childParts = parts;
      childParts.push_back(child);
      if (!AddAny(childParts)) return false;
    }
    return true;
  }

  bool AddFile(const std::vector<std::string>& parts, const struct stat& info) {
    const std::string path = DiskPath(parts);
    if (uint64_t(info.st_size) > kMaxFileBytes) return Fail("'" + path + "' is larger than 4 GiB");
    RarEntry entry;
    entry.dosTime = DosTimeFromUnix(info.st_mtime);
    if (!ReadWholeFile(path, &entry.data)) return false;
    if (entry.data.size() > kMaxFileBytes) return Fail("'" + path + "' is larger than 4 GiB");
    return AddEntry(parts, std::move(entry));
  }

  static bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* data) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return Fail("cannot read '" + path + "': " + std::strerror(errno));
    uint8_t buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
      data->insert(data->end(), buffer, buffer + got);
      if (data->size() > kMaxFileBytes) break;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return Fail("cannot read '" + path + "'");
    return true;
  }

  std::string baseDir_;  // of the path being added
  std::vector<RarEntry> entries_;
  std::set<std::string> names_;
};

// Writes `bytes` to a temporary file in the output's folder and renames it over `output`.
bool WriteAtomically(const std::string& output, const std::vector<uint8_t>& bytes) {
  std::string pattern = output + ".XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return Fail("cannot write '" + output + "': " + std::strerror(errno));
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) ok = false; else done += size_t(wrote);
  }
  const int savedErrno = errno;
  ok = ok && fchmod(fd, 0644) == 0;
  ok = close(fd) == 0 && ok;
  if (ok && rename(pattern.c_str(), output.c_str()) == 0) return true;
  unlink(pattern.c_str());
  return Fail("cannot write '" + output + "': " + std::strerror(ok ? errno : savedErrno));
}

}  // namespace

int PackCommand(int argc, char** argv) {
  PackArgs args;
  if (!ParseArgs(argc, argv, &args)) return 1;
  EntryCollector collector;
  for (const PackPath& path : args.paths)
    if (!collector.AddPath(path.baseDir, path.path)) return 1;
  if (args.fixedTime)
    for (RarEntry& entry : collector.Entries()) entry.dosTime = DosTimeFromUtc(args.time);
  const std::vector<uint8_t> archive =
      BuildRarArchive(collector.Entries(), RarWriteOptions{args.store, args.solid});
  if (archive.empty()) {
    Fail("an entry's packed data would pass 4 GiB");
    return 1;
  }
  return WriteAtomically(args.output, archive) ? 0 : 1;
}

}  // namespace mediatool
