// Temporary files and the file calls the audio library's loader makes (kernel32).
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Debug.h"
#include "LayerInternal.h"

namespace {

// A file handle is a layer object; its address is the HANDLE.
struct FileObject {
  // Owned by the object: opened in CreateFileA and closed in CloseHandle.
  int fd;
};

std::mutex g_filesMutex;
// Holds the open files. A handle is valid exactly while it is a key here, so a stale or foreign
// one is recognized without being dereferenced.
std::unordered_map<HANDLE, FileObject*> g_files;

FileObject* LookUpFile(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_filesMutex);
  auto found = g_files.find(handle);
  return found == g_files.end() ? nullptr : found->second;
}

// The file of a read or write call; clears the caller's count and checks its arguments.
FileObject* FileForTransfer(HANDLE handle, const void* buffer, DWORD bytes, LPDWORD count) {
  // Cleared before the checks, so a rejected call still reports 0 bytes. A null buffer is accepted
  // only for a transfer of 0 bytes.
  if (count != nullptr) *count = 0;
  FileObject* file = LookUpFile(handle);
  if (file == nullptr || (buffer == nullptr && bytes != 0)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return file;
}

}  // namespace

// Several errno values share one Windows code, and any value not listed becomes
// ERROR_INVALID_FUNCTION. Callers pass errno straight after the failing call, before anything can
// overwrite it.
DWORD platform::Win32ErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case EBADF: return ERROR_INVALID_HANDLE;
    default: return ERROR_INVALID_FUNCTION;
  }
}

DWORD GetTempPathA(DWORD capacity, LPSTR buffer) {
  const char* dir = std::getenv("TMPDIR");
  // A relative or empty TMPDIR is ignored in favor of /tmp.
  std::string path = (dir != nullptr && dir[0] == '/') ? dir : "/tmp";
  if (path.back() != '/') path += '/';
  // The two results differ by the terminator. For "/tmp/" a capacity of 5 stores nothing and
  // returns 6, the size needed; a capacity of 6 stores the path and returns 5.
  if (buffer == nullptr || capacity <= path.size()) return static_cast<DWORD>(path.size() + 1);
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR buffer) {
  if (path == nullptr || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string folder = path;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string start = prefix != nullptr ? std::string(prefix).substr(0, 3) : std::string();
  // A slash in the prefix would move the file into another folder.
  if (start.find('/') != std::string::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  auto nameFor = [&](UINT number) {
    char digits[8];
    // Only the low 16 bits count, so there are at most four digits. Folder /tmp/, prefix abcd and
    // number 0x1A2B give /tmp/abc1A2B.tmp.
    std::snprintf(digits, sizeof digits, "%X", number & 0xFFFFu);
    return folder + start + digits + ".tmp";
  };
  auto store = [&](const std::string& name) {
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return false;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return true;
  };
  // A number chosen by the caller only forms the name; no file is created or looked for.
  if (unique != 0) return store(nameFor(unique)) ? (unique & 0xFFFFu) : 0;

  // Start somewhere unpredictable and take the first number whose file does not exist yet.
  UINT first = static_cast<UINT>((getpid() * 7919u + timeGetTime()) & 0xFFFFu);
  // Tries each 16-bit number once, wrapping from 0xFFFF to 0. Zero is skipped because returning it
  // means failure.
  for (UINT i = 0; i < 0x10000u; ++i) {
    UINT number = (first + i) & 0xFFFFu;
    if (number == 0) continue;
    std::string name = nameFor(number);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    // O_EXCL makes the test and the creation one step, so two processes cannot both take the same
    // name. The empty file stays behind to reserve it.
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      store(name);
      return number;
    }
    // Only a taken name is worth another number; other errors, such as a missing folder, would
    // repeat.
    if (errno != EEXIST) {
      SetLastError(platform::Win32ErrorFromErrno(errno));
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

// Share mode, security, attributes and template are ignored. Failure returns INVALID_HANDLE_VALUE,
// not null, and the caller must release a good handle with CloseHandle.
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD,
                   HANDLE) {
  if (fileName == nullptr || *fileName == '\0') {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  int flags = O_CLOEXEC;
  bool reads = (access & GENERIC_READ) != 0, writes = (access & GENERIC_WRITE) != 0;
  // Access with neither read nor write opens the file for reading.
  flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  switch (creation) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  // The mode matters only when the file is created, and then gives access to its owner alone.
  int fd = open(fileName, flags, 0600);
  if (fd < 0) {
    SetLastError(platform::Win32ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto* file = new FileObject{fd};
  std::lock_guard<std::mutex> lock(g_filesMutex);
  g_files[file] = file;
  SetLastError(ERROR_SUCCESS);
  return file;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytes, LPDWORD written, LPOVERLAPPED) {
  FileObject* file = FileForTransfer(handle, buffer, bytes, written);
  if (file == nullptr) return FALSE;
  const char* data = static_cast<const char*>(buffer);
  DWORD done = 0;
  // write may take only part of the data. If 4096 of 10000 bytes go out, the next pass offers the
  // remaining 5904 from offset 4096.
  while (done < bytes) {
    ssize_t n = write(file->fd, data + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero progress counts as a failure too, since retrying it could loop forever. The count then
    // tells how much was written before the error.
    if (n <= 0) {
      SetLastError(n < 0 ? platform::Win32ErrorFromErrno(errno) : ERROR_WRITE_FAULT);
      if (written != nullptr) *written = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written != nullptr) *written = done;
  return TRUE;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytes, LPDWORD read, LPOVERLAPPED) {
  FileObject* file = FileForTransfer(handle, buffer, bytes, read);
  if (file == nullptr) return FALSE;
  char* data = static_cast<char*>(buffer);
  DWORD done = 0;
  while (done < bytes) {
    // The parameter named read hides the system call, hence the leading colons.
    ssize_t n = ::read(file->fd, data + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastError(platform::Win32ErrorFromErrno(errno));
      if (read != nullptr) *read = done;
      return FALSE;
    }
    if (n == 0) break;  // end of file: success with fewer bytes
    done += static_cast<DWORD>(n);
  }
  if (read != nullptr) *read = done;
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  FileObject* file = nullptr;
  {
    // Finding and erasing under one lock lets a single caller take the object, so a repeated close
    // fails instead of closing the descriptor twice.
    std::lock_guard<std::mutex> lock(g_filesMutex);
    auto found = g_files.find(handle);
    if (found != g_files.end()) {
      file = found->second;
      g_files.erase(found);
    }
  }
  if (file == nullptr) {
    WARN("win32", "%p is not a handle of the layer", handle);
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  close(file->fd);
  delete file;
  return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName) {
  if (fileName == nullptr || unlink(fileName) != 0) {
    // Null is tested again because unlink did not run in that case and errno would be left from an
    // earlier call.
    SetLastError(fileName == nullptr ? ERROR_INVALID_PARAMETER : platform::Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}
