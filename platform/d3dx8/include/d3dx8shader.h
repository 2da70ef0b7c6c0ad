// D3DX 8 vertex-shader assembly: D3DXAssembleShader and the ID3DXBuffer it returns.
#pragma once

#include <windows.h>

// A block of bytes owned by the buffer object; reference counted, freed by the last Release.
class ID3DXBuffer {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // The bytes, valid until the last Release; GetBufferSize of them.
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;

 protected:
  virtual ~ID3DXBuffer() = default;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// Flags of D3DXAssembleShader (accepted; the checks of vs.1.x always run).
#define D3DXASM_DEBUG 1
#define D3DXASM_SKIPVALIDATION 2

#ifndef D3DERR_INVALIDCALL
#define D3DERR_INVALIDCALL ((HRESULT)0x8876086C)
#endif
#ifndef D3DXERR_INVALIDDATA
#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59)
#endif

// Assembles vs.1.0 / vs.1.1 source text of srcDataLen bytes (it may stop earlier at a NUL).
//   constants        optional: receives D3DVSD_CONST tokens for the program's def instructions,
//                    to be appended to a declaration, or null when there are none
//   compiledShader   receives the shader tokens, version token to end token
//   compilationErrors optional: on failure, a NUL-terminated one-line message with the line number
// D3D_OK; D3DXERR_INVALIDDATA for source that does not assemble, with no shader buffer;
// D3DERR_INVALIDCALL for a null source or a null compiledShader; E_OUTOFMEMORY.
// Every buffer returned belongs to the caller, who releases it.
HRESULT WINAPI D3DXAssembleShader(LPCVOID srcData, UINT srcDataLen, DWORD flags, LPD3DXBUFFER* constants,
                                  LPD3DXBUFFER* compiledShader, LPD3DXBUFFER* compilationErrors);
