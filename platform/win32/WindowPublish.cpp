// FindWindowA across processes: every top-level window publishes its class and title in a
// lock file that it holds (flock) while it lives. A file nobody holds is left over from a
// process that died, and the next search removes it.
#include <windows.h>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Debug.h"
#include "WindowObjects.h"

namespace platform::win32 {
namespace {

// $XDG_RUNTIME_DIR/fenmarrow-windows, else a private folder of this user under /tmp.
std::string PublishFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base;
  if (runtime != nullptr && runtime[0] == '/') {
    base = std::string(runtime) + "/fenmarrow-windows";
  } else {
    base = "/tmp/fenmarrow-windows-" + std::to_string(getuid());
  }
  if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat info {};
  // Only a folder of our own, which nobody else may write into, is trusted.
  if (lstat(base.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 022) != 0)
    return {};
  return base;
}

// Lines: class, then title. Newlines inside either are stored as spaces.
std::string Record(const Window& w) {
  auto clean = [](std::string s) {
    for (char& c : s)
      if (c == '\n' || c == '\r') c = ' ';
    return s;
  };
  return clean(w.className) + "\n" + clean(w.title) + "\n";
}

bool Matches(const std::string& record, LPCSTR className, LPCSTR title) {
  size_t end = record.find('\n');
  if (end == std::string::npos) return false;
  size_t titleEnd = record.find('\n', end + 1);
  if (titleEnd == std::string::npos) return false;
  std::string cls = record.substr(0, end), name = record.substr(end + 1, titleEnd - end - 1);
  return (className == nullptr || strcasecmp(className, cls.c_str()) == 0) &&
         (title == nullptr || strcasecmp(title, name.c_str()) == 0);
}

}  // namespace

void PublishWindow(Window& w) {
  std::string folder = PublishFolder();
  if (folder.empty()) {
    WARN("win32", "no private folder for window records; other processes will not see this window");
    return;
  }
  std::string stem = std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(w.handle));
  std::string temporary = folder + "/tmp-" + stem, final = folder + "/win-" + stem;
  int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  std::string record = Record(w);
  // Locked before it gets its name, so a reader never sees a live record unlocked.
  if (flock(fd, LOCK_EX) != 0 || write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size()) ||
      rename(temporary.c_str(), final.c_str()) != 0) {
    close(fd);
    unlink(temporary.c_str());
    return;
  }
  w.publishFd = fd;
  w.publishPath = final;
}

void UnpublishWindow(Window& w) {
  if (w.publishFd < 0) return;
  unlink(w.publishPath.c_str());
  close(w.publishFd);
  w.publishFd = -1;
  w.publishPath.clear();
}

bool FindPublishedWindow(LPCSTR className, LPCSTR title) {
  std::string folder = PublishFolder();
  if (folder.empty()) return false;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  std::string ownPrefix = "win-" + std::to_string(getpid()) + "-";
  bool found = false;
  while (!found) {
    dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    std::string name = entry->d_name;
    if (name.rfind("win-", 0) != 0 || name.rfind(ownPrefix, 0) == 0) continue;
    std::string path = folder + "/" + name;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
      // Nobody holds it: its window died with its process.
      unlink(path.c_str());
      close(fd);
      continue;
    }
    char buffer[1024];
    ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    if (n > 0 && Matches(std::string(buffer, static_cast<size_t>(n)), className, title)) found = true;
  }
  closedir(dir);
  return found;
}

}  // namespace platform::win32
