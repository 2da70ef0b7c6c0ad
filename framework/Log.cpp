/*
 * Keeps a line-based text log in one stream, gated by two flags. Open writes its heading through
 * WriteLine, because Write refuses text until isOpen is set afterwards.
 */
#include "Log.h"

#include <windows.h>

namespace {
constexpr char kLineEnd[] = "\r\n";
}  // namespace

Log::Log() = default;

Log::~Log() {
  if (stream.is_open()) {
    stream.close();
  }
}

void Log::Open(const char* fileName) {
  if (!enabled) {
    return;
  }
  isOpen = 0;
  if (stream.is_open()) {
    stream.close();
  }
  // A null name leaves the stream closed and ends in the warning box below.
  if (fileName != nullptr) {
    stream.open(fileName, std::ios::out | std::ios::trunc | std::ios::binary);
  }
  if (!stream.is_open()) {
    MessageBoxA(nullptr, "Warning", "Cant create log  file", MB_OK);
    return;
  }
  WriteLine("Log started");
  WriteLine("");
  isOpen = 1;
}

void Log::Write(const char* text) {
  if (!enabled || !isOpen || text == nullptr) {
    return;
  }
  WriteLine(text);
}

void Log::Close() {
  if (!enabled || !isOpen) {
    return;
  }
  WriteLine("");
  WriteLine("Log finished");
  stream.close();
  isOpen = 0;
}

void Log::WriteLine(const char* text) {
  stream << text << kLineEnd;
  stream.flush();
}
