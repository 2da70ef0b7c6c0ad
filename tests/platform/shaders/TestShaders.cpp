/*
 * Turns shader source into tokens through D3DXAssembleShader and loads shader text from the source
 * tree. Both helpers record a test failure without stopping the caller, which therefore has to
 * check for an empty result.
 */
#include "TestShaders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <d3dx8shader.h>

namespace shadertest {

std::vector<uint32_t> AssembleOrDie(const std::string& source) {
  LPD3DXBUFFER code = nullptr, errors = nullptr;
  HRESULT hr = D3DXAssembleShader(source.data(), static_cast<UINT>(source.size()), 0, nullptr, &code, &errors);
  std::vector<uint32_t> tokens;
  if (errors) {
    ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer()) << "\n" << source;
    errors->Release();
  }
  if (hr == S_OK && code) {
    // The buffer size is in bytes, four to a token: 48 bytes become 12 tokens.
    tokens.resize(code->GetBufferSize() / 4);
    std::memcpy(tokens.data(), code->GetBufferPointer(), tokens.size() * 4);
    code->Release();
  }
  return tokens;
}

std::string ReadMediaShader(const char* name) {
  std::string path = std::string(FENMARROW_SOURCE_DIR) + "/media/archive453/shaders/" + name;
  std::string source;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) source.append(chunk, got);
    std::fclose(file);
  }
  EXPECT_FALSE(source.empty()) << "cannot read " << path;
  return source;
}

}  // namespace shadertest
