// The saver's own text log: single lines for following start-up, loading and the device.
//
// Logging is switched by `enabled`; the application copies its `loggingEnabled` flag into it
// before opening a file, and every shipped configuration keeps it off, so no file is written.
// A line is flushed as it is written, so the file is complete up to the last call even when
// the process ends abruptly. Line ends are CR LF, as the text-mode file of the original had.
#pragma once

#include <fstream>

class Log {
 public:
  Log();
  // Closes the file if it is still open.
  ~Log();

  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // When enabled: creates or truncates `fileName` and writes "Log started" and an empty line.
  // A file that cannot be created shows a warning box and leaves the log closed.
  void Open(const char* fileName);
  // When enabled and open: one line (`text`, then a line end). A null text writes nothing.
  void Write(const char* text);
  // When enabled and open: an empty line and "Log finished", then closes the file. A second
  // call does nothing.
  void Close();

  bool IsOpen() const { return isOpen != 0; }

  unsigned char isOpen = 0;
  unsigned char enabled = 1;

 private:
  void WriteLine(const char* text);

  std::ofstream stream;
};
