#include "Trace.h"

#include <cstdarg>
#include <cstdlib>

#include "Debug.h"

namespace d3d8impl {

std::unique_ptr<Trace> Trace::FromEnvironment() {
  const char* path = std::getenv("FENMARROW_TRACE");
  if (path == nullptr || *path == '\0') return nullptr;
  // Appends, so that the devices of one run (after a failed creation, say) share the file.
  std::FILE* file = std::fopen(path, "a");
  if (file == nullptr) {
    WARN("d3d8", "cannot open the trace file %s", path);
    return nullptr;
  }
  return std::unique_ptr<Trace>(new Trace(file));
}

Trace::~Trace() { std::fclose(file_); }

void Trace::Line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(file_, format, args);
  va_end(args);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace d3d8impl
