// Feeds one input to the assembler as source text and to the translator as tokens. Whatever
// assembles must also translate, since both apply the same vs.1.x rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <d3dx8shader.h>

#include "VertexShaderTranslator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const UINT length = static_cast<UINT>(size > 1u << 16 ? 1u << 16 : size);
  LPD3DXBUFFER code = nullptr, constants = nullptr, errors = nullptr;
  if (D3DXAssembleShader(data, length, 0, &constants, &code, &errors) == S_OK) {
    d3d8gl::VertexShaderGlsl glsl;
    std::string error;
    const uint32_t* tokens = static_cast<const uint32_t*>(code->GetBufferPointer());
    if (!d3d8gl::TranslateVertexShader(tokens, code->GetBufferSize() / 4, &glsl, &error)) std::abort();
    code->Release();
  }
  if (constants) constants->Release();
  if (errors) errors->Release();

  std::vector<uint32_t> words(size / 4);
  if (!words.empty()) std::memcpy(words.data(), data, words.size() * 4);
  d3d8gl::VertexShaderGlsl glsl;
  std::string error;
  d3d8gl::TranslateVertexShader(words.data(), words.size(), &glsl, &error);
  return 0;
}
