// FENMARROW_TRACE=FILE: every device call written to FILE, one line each ("Name arg, arg").
#pragma once

#include <cstdio>
#include <memory>

namespace d3d8impl {

class Trace {
 public:
  // Null when the variable is not set or the file cannot be opened.
  static std::unique_ptr<Trace> FromEnvironment();
  ~Trace();
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  explicit Trace(std::FILE* file) : file_(file) {}
  std::FILE* file_;
};

}  // namespace d3d8impl

// In a Device member: one trace line when tracing is on.
#define D3D8_TRACE(...)                       \
  do {                                        \
    if (trace_) trace_->Line(__VA_ARGS__);    \
  } while (0)
