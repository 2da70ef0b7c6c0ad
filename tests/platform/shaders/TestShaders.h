// Shader sources for the tests: assembling them, reading the media's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shadertest {

// The tokens of source that must assemble; empty (and a test failure) when it does not.
std::vector<uint32_t> AssembleOrDie(const std::string& source);

// The text of media/archive453/shaders/<name>; empty (and a test failure) when it cannot be read.
std::string ReadMediaShader(const char* name);

}  // namespace shadertest
