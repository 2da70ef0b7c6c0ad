// The file behind HKEY_CURRENT_USER.
//
// Text, one line each: the first line "FENMARROW REGISTRY 1"; a key "[Path\To\Key]"; a value
// "Name=dword:0000002A", "Name=sz:text" (a string with its terminating zero) or
// "Name=hex(T):01,02" (anything else, T the value type). Bytes that would break a line
// (controls, '%', and '=' '[' ']' where they matter) are written %HH. Key paths and value names
// match without regard to ASCII case, as on Windows.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace platform::registry {

struct Value {
  std::string name;  // as first written
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  std::string path;                     // as first written, without leading or trailing '\'
  std::map<std::string, Value> values;  // by lower-case name
};

// Every key by lower-case path; a key's ancestors are keys too.
using Store = std::map<std::string, Key>;

std::string Lower(const std::string& text);
std::string Serialise(const Store& store);
// False when the text is not a registry file (the store is then empty).
bool Parse(const std::string& text, Store* store, std::string* error);

// The file and its advisory lock. Loading a damaged file reports it once on standard error,
// renames it to FILE.damaged-TIMESTAMP (FILE.damaged-TIMESTAMP-N when that name is taken) and
// gives an empty store.
class LockedFile {
 public:
  // Takes the lock (blocks while another process holds it). Without it (a folder that cannot
  // be written) the file can still be read, but not changed or moved aside.
  LockedFile();
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  bool locked() const { return lockFd_ >= 0; }
  Store Load();
  // Writes a temporary file FILE.tmp-PID, flushes it to disk and renames it over the file;
  // first removes the temporaries that writers which are gone left behind.
  bool Save(const Store& store);

  static std::string Path();

 private:
  std::string path_;
  int lockFd_ = -1;
};

}  // namespace platform::registry
