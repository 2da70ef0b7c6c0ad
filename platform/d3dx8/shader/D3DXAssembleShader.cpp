// D3DXAssembleShader: the assembler's result handed out in ID3DXBuffer objects.
#include <string>
#include <string_view>

#include <d3dx8shader.h>

#include "D3DXBuffer.h"
#include "ShaderAssembler.h"

HRESULT WINAPI D3DXAssembleShader(LPCVOID srcData, UINT srcDataLen, DWORD flags, LPD3DXBUFFER* constants,
                                  LPD3DXBUFFER* compiledShader, LPD3DXBUFFER* compilationErrors) {
  (void)flags;
  // The optional outputs are cleared before any argument check, so a call turned away early still
  // leaves null in them.
  if (constants) *constants = nullptr;
  if (compilationErrors) *compilationErrors = nullptr;
  if (!compiledShader) return D3DERR_INVALIDCALL;
  *compiledShader = nullptr;
  if (!srcData) return D3DERR_INVALIDCALL;

  d3dx8::AssembledShader shader;
  std::string error;
  if (!d3dx8::AssembleVertexShader(std::string_view(static_cast<const char*>(srcData), srcDataLen), &shader, &error)) {
    // The extra byte copies the string's terminating NUL. If this buffer cannot be made, the
    // pointer is null and the result is still D3DXERR_INVALIDDATA.
    if (compilationErrors) *compilationErrors = d3dx8::CreateBufferFrom(error.c_str(), error.size() + 1);
    return D3DXERR_INVALIDDATA;
  }
  // A null code is dealt with only after defs: nothing is handed over until both have succeeded,
  // and each failure path releases the other buffer.
  ID3DXBuffer* code = d3dx8::CreateBufferFrom(shader.tokens.data(), shader.tokens.size() * sizeof(uint32_t));
  ID3DXBuffer* defs = nullptr;
  if (constants && !shader.constants.empty()) {
    defs = d3dx8::CreateBufferFrom(shader.constants.data(), shader.constants.size() * sizeof(uint32_t));
    if (!defs) {
      if (code) code->Release();
      return E_OUTOFMEMORY;
    }
  }
  if (!code) {
    if (defs) defs->Release();
    return E_OUTOFMEMORY;
  }
  *compiledShader = code;
  if (constants) *constants = defs;
  return S_OK;
}
