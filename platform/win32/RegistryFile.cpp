// The registry file: its text form, its lock and its atomic replacement.
#include "RegistryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Debug.h"

namespace platform::registry {
namespace {

// Keeps the registry as a text file that several processes can share. A LockedFile finds the path,
// makes its folders and holds an exclusive lock for its lifetime; Load parses the file into a
// Store, and Save writes a Store to a temporary file that then replaces the old one. A change must
// use the same LockedFile from Load to Save, or another process could write in between and lose
// its changes. Serialise and Parse are the two directions of the format. A damaged file is moved
// aside under the lock, and the caller gets an empty store.
const char kHeader[] = "FENMARROW REGISTRY 1";
// 16 * 1048576 = 16777216 bytes; Load treats a longer file as damaged.
constexpr size_t kMaxFileBytes = 16u << 20;
// Limits the message about a damaged file to one for each process.
bool g_damageReported = false;

// Control characters include the line break, so escaped text always stays on one line. The test
// for 0 matters because strchr would match the terminator of special.
bool NeedsEscape(unsigned char c, const char* special) {
  return c < 0x20 || c == 0x7F || c == '%' || (c != 0 && std::strchr(special, c) != nullptr);
}

// The special characters depend on the place: brackets in key paths, brackets and '=' in value
// names, none in string data. "50%" becomes "50%25", and bytes from 0x80 up pass unchanged.
std::string Escape(const std::string& text, const char* special) {
  std::string out;
  for (unsigned char c : text) {
    if (NeedsEscape(c, special)) {
      // Room for '%', two digits and the terminating zero.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reverses Escape but refuses a raw control character, which Escape would have encoded.
bool Unescape(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      if (static_cast<unsigned char>(text[i]) < 0x20) return false;
      *out += text[i];
      continue;
    }
    // Both digits must be there: "%41" has size 3 and passes with i = 0, while "%4" has size 2 and
    // fails.
    if (i + 2 >= text.size()) return false;
    int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
    // Together with the loop's own step this passes all three characters.
    i += 2;
  }
  return true;
}

// Reads the part after '=' in one of three forms and leaves the name alone. After a failure the
// value may be half filled, so the caller must drop it.
bool ParseValue(const std::string& body, Value* value) {
  if (body.rfind("dword:", 0) == 0) {
    std::string digits = body.substr(6);
    // Exactly eight digits fill 32 bits, so v cannot overflow.
    if (digits.size() != 8) return false;
    uint32_t v = 0;
    for (char c : digits) {
      int d = HexDigit(c);
      if (d < 0) return false;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    value->type = REG_DWORD;
    // Lowest byte first, as a DWORD lies in memory: 00000102 gives 02 01 00 00.
    value->data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)};
    return true;
  }
  if (body.rfind("sz:", 0) == 0) {
    std::string text;
    // The form implies one zero at the end, so a zero inside the text, possible through %00, is
    // refused. FormatValue writes such data as hex.
    if (!Unescape(body.substr(3), &text) || text.find('\0') != std::string::npos) return false;
    value->type = REG_SZ;
    value->data.assign(text.begin(), text.end());
    value->data.push_back(0);
    return true;
  }
  if (body.rfind("hex(", 0) == 0) {
    size_t close = body.find("):", 4);
    // The type number must not be empty; close == 4 means that nothing stands between the
    // brackets.
    if (close == std::string::npos || close == 4) return false;
    std::string type = body.substr(4, close - 4);
    for (char c : type)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    // Ten digits are enough for 4294967295, the largest DWORD.
    if (type.size() > 10) return false;
    value->type = static_cast<DWORD>(std::strtoul(type.c_str(), nullptr, 10));
    value->data.clear();
    std::string bytes = body.substr(close + 2);
    // Reads pairs of digits with commas between them, such as "01,FF". No bytes at all is valid
    // and gives empty data.
    for (size_t i = 0; i < bytes.size();) {
      if (i + 1 >= bytes.size()) return false;
      int hi = HexDigit(bytes[i]), lo = HexDigit(bytes[i + 1]);
      if (hi < 0 || lo < 0) return false;
      value->data.push_back(static_cast<BYTE>(hi * 16 + lo));
      i += 2;
      // Steps over the separator while checking it.
      if (i < bytes.size() && bytes[i++] != ',') return false;
      // Refuses a trailing comma: after "01," i is 3, the end of the text, and the last character
      // is a comma.
      if (i == bytes.size() && bytes.back() == ',') return false;
    }
    return true;
  }
  return false;
}

// Uses the readable forms only where ParseValue gets the same bytes back, and hex for everything
// else.
std::string FormatValue(const Value& v) {
  // Parse splits at the first '=', so one inside the name must be escaped; an escaped '[' keeps
  // the line from looking like a key.
  std::string line = Escape(v.name, "=[]") + "=";
  // A REG_DWORD of any other size cannot be written with eight digits and goes to the hex form.
  if (v.type == REG_DWORD && v.data.size() == 4) {
    char digits[16];
    // The top byte is cast first, so its shift into bit 31 is unsigned.
    uint32_t n = v.data[0] | v.data[1] << 8 | v.data[2] << 16 | static_cast<uint32_t>(v.data[3]) << 24;
    std::snprintf(digits, sizeof digits, "dword:%08X", n);
    return line + digits;
  }
  // The first zero must also be the last byte. An unterminated string, or one with a zero inside,
  // is kept as hex.
  if (v.type == REG_SZ && !v.data.empty() && v.data.back() == 0 &&
      std::find(v.data.begin(), v.data.end() - 1, BYTE{0}) == v.data.end() - 1)
    return line + "sz:" + Escape(std::string(v.data.begin(), v.data.end() - 1), "");
  line += "hex(" + std::to_string(v.type) + "):";
  for (size_t i = 0; i < v.data.size(); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : ",%02X", v.data[i]);
    line += hex;
  }
  return line;
}

std::string Timestamp() {
  time_t now = time(nullptr);
  tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// The folder a path names its file in: "." for a bare name, "/" for a file at the root.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Renames a damaged file to FILE.damaged-TIMESTAMP, or to FILE.damaged-TIMESTAMP-N (N from 2)
// when a copy of the same second is there already: a set-aside copy never replaces another.
// Up to 1000 copies a second; the caller holds the lock.
bool SetAside(const std::string& path, std::string* aside) {
  const std::string base = path + ".damaged-" + Timestamp();
  for (int n = 1; n <= 1000; ++n) {
    *aside = n == 1 ? base : base + "-" + std::to_string(n);
    // Checks for a free name and renames in one step, so no other process can take the name in
    // between.
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside->c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a new link is made only under a free name.
    if (link(path.c_str(), aside->c_str()) == 0) return unlink(path.c_str()) == 0;
    if (errno != EEXIST) return false;
  }
  return false;
}

// The PID of a writer's temporary "NAME.tmp-PID", or 0 for any other file name.
pid_t TemporaryOwner(const char* entry, const std::string& prefix) {
  if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) return 0;
  const char* digits = entry + prefix.size();
  const size_t count = std::strlen(digits);
  // At most nine digits keep the number at 999999999 or below, which fits a 32-bit pid_t.
  if (count == 0 || count > 9 || std::strspn(digits, "0123456789") != count) return 0;
  return static_cast<pid_t>(std::atol(digits));
}

// Removes the temporaries that writers killed between writing and renaming them left beside the
// file. Writes happen only under the lock, which the caller holds, so no other writer is busy
// with one; a file whose writer still runs is kept all the same.
void RemoveLeftoverTemporaries(const std::string& path) {
  const std::string folder = FolderOf(path);
  const size_t slash = path.rfind('/');
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const pid_t owner = TemporaryOwner(entry->d_name, prefix);
    // The process's own temporary is left alone; Save truncates and reuses that name.
    if (owner <= 0 || owner == getpid()) continue;
    // Signal 0 sends nothing and only asks whether the process exists. Any error but ESRCH, such
    // as a lack of permission, leaves the file in place.
    if (kill(owner, 0) != 0 && errno == ESRCH) unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

// Makes each folder above the file but not the last part: "/a/b/registry" makes "/a" and then
// "/a/b". The search starts at 1 to skip the leading slash.
bool MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    // A folder that is already there is fine; new ones are open to the user only.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

// Gives the form under which keys and values are stored, so lookups ignore case. The spelling to
// show and save stays in Key::path and Value::name.
std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Serialise(const Store& store) {
  std::string text = std::string(kHeader) + "\n";
  for (const auto& [lower, key] : store) {
    if (key.path.empty()) continue;  // the root itself is implied
    text += "\n[" + Escape(key.path, "[]") + "]\n";
    for (const auto& [name, value] : key.values) text += FormatValue(value) + "\n";
  }
  return text;
}

// All or nothing: on failure the store is empty and error names the line. Blank lines and lines
// starting with '#' after the header are skipped.
bool Parse(const std::string& text, Store* store, std::string* error) {
  store->clear();
  auto fail = [&](size_t line, const char* why) {
    store->clear();
    if (error != nullptr) *error = "line " + std::to_string(line) + ": " + why;
    return false;
  };
  size_t lineNumber = 0, start = 0;
  Key* current = nullptr;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack its line break.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // Accepts files saved with Windows line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNumber == 1) {
      if (line != kHeader) return fail(1, "not a registry file");
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      std::string path;
      // A lone "[" fails the first test, so size() - 2 is not reached with a size of 1.
      if (line.back() != ']' || !Unescape(line.substr(1, line.size() - 2), &path) || path.empty() ||
          path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string::npos)
        return fail(lineNumber, "bad key");
      // The key and its ancestors.
      for (size_t cut = path.find('\\'); ; cut = path.find('\\', cut + 1)) {
        // For A\B\C this adds A, then A\B, then A\B\C, so a key always has its ancestors in the
        // store.
        std::string part = cut == std::string::npos ? path : path.substr(0, cut);
        Key& k = (*store)[Lower(part)];
        // The first spelling met is kept when the same key comes again in another case.
        if (k.path.empty()) k.path = part;
        if (cut == std::string::npos) break;
      }
      // Used only until the next key line sets it again, and no key is added to the store in
      // between.
      current = &(*store)[Lower(path)];
      continue;
    }
    size_t equals = line.find('=');
    if (current == nullptr || equals == std::string::npos) return fail(lineNumber, "value outside a key");
    Value value;
    if (!Unescape(line.substr(0, equals), &value.name) || !ParseValue(line.substr(equals + 1), &value))
      return fail(lineNumber, "bad value");
    // When a name repeats within a key, in any case, the later line wins.
    current->values[Lower(value.name)] = std::move(value);
  }
  // A file of zero bytes counts as damaged; a valid empty registry still has its header line.
  if (lineNumber == 0) return fail(1, "empty file");
  return true;
}

// Takes FENMARROW_REGISTRY as it stands, then the configuration folder, then the one under HOME,
// and last a folder in /tmp named after the user id. Relative values of XDG_CONFIG_HOME and HOME
// are passed over.
std::string LockedFile::Path() {
  if (const char* named = std::getenv("FENMARROW_REGISTRY"); named != nullptr && *named != '\0') return named;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config != nullptr && config[0] == '/') base = config;
  else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') base = std::string(home) + "/.config";
  else base = "/tmp/fenmarrow-config-" + std::to_string(getuid());
  return base + "/fenmarrow/registry";
}

LockedFile::LockedFile() : path_(Path()) {
  if (!MakeFolders(path_)) {
    WARN("win32", "cannot make the folder of %s", path_.c_str());
    return;
  }
  // The lock has a file of its own because Save replaces the registry file; a lock on that file
  // would stay with the old copy.
  std::string lockPath = path_ + ".lock";
  lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) {
    WARN("win32", "cannot open %s: %s", lockPath.c_str(), std::strerror(errno));
    return;
  }
  // Waits until the present holder lets go and tries again after a signal. The lock belongs to
  // this open descriptor, so a second LockedFile made in the same thread while this one lives
  // would wait forever.
  while (flock(lockFd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(lockFd_);
      // Marks the object as unlocked, so Save refuses and the destructor does not close the
      // descriptor again.
      lockFd_ = -1;
      return;
    }
  }
}

LockedFile::~LockedFile() {
  if (lockFd_ >= 0) close(lockFd_);  // closing lets the lock go
}

// Gives an empty store when the file cannot be opened or is damaged, so callers need no error
// path. It also reads without the lock.
Store LockedFile::Load() {
  Store store;
  int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return store;  // no file yet: an empty registry
  std::string text;
  char buffer[65536];
  bool tooLarge = false;
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // Checked after each block, so at most one buffer beyond the limit is held in memory.
    if (text.size() > kMaxFileBytes) {
      tooLarge = true;
      break;
    }
  }
  close(fd);
  std::string error = tooLarge ? "larger than 16 MB" : "";
  if (!tooLarge && Parse(text, &store, &error)) return store;
  // Only the holder of the lock may move the file aside.
  std::string aside;
  const bool moved = lockFd_ >= 0 && SetAside(path_, &aside);
  // Later loads in this process stay silent, even if they find damage again.
  if (!g_damageReported) {
    g_damageReported = true;
    std::fprintf(stderr, "fenmarrow: the settings file %s is damaged (%s); %s, starting from defaults\n",
                 path_.c_str(), error.c_str(), moved ? ("kept as " + aside).c_str() : "it could not be moved aside");
  }
  store.clear();
  return store;
}

bool LockedFile::Save(const Store& store) {
  // Without the lock another writer could be at work, so nothing is written.
  if (lockFd_ < 0) return false;
  RemoveLeftoverTemporaries(path_);
  std::string text = Serialise(store);
  // In the same folder, so the rename stays within one file system and swaps the file in one step.
  // The PID lets RemoveLeftoverTemporaries tell whose file it is.
  std::string temporary = path_ + ".tmp-" + std::to_string(getpid());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text; the loop goes on from what is done.
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  bool ok = done == text.size() && fsync(fd) == 0;
  // close stands first so that it runs even after a failed write, and its own error counts too.
  ok = close(fd) == 0 && ok;
  // Readers see either the old file or the whole new one; on failure the old one stays and the
  // temporary is removed.
  if (!ok || rename(temporary.c_str(), path_.c_str()) != 0) {
    unlink(temporary.c_str());
    WARN("win32", "cannot write %s", path_.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  if (int dir = open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace platform::registry
