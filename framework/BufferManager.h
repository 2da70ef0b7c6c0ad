// The process-wide table of vertex and 16-bit index buffers, addressed by BufferId.
//
// A drawing object asks for a buffer, keeps the returned id, fills the buffer through the
// manager and later binds it by id: the vertex format and stride travel with the buffer.
// Buffers live in the managed pool and survive a device reset; entries are never freed, so ids
// stay valid for the whole run. Capacity: kMaxBuffers vertex buffers and as many index buffers;
// a creation beyond that is refused (the id stays -1). Every operation range-checks its id: an
// id the manager never returned does nothing (locks give null, results D3DERR_INVALIDCALL).
//
// g_bufferManager is built before the application object and never destroyed (its buffers go
// with the process).
#pragma once

#include <windows.h>
#include <d3d8.h>

#include "TextureSlot.h"

struct VertexBufferEntry {
  DWORD fvf = 0;
  int stride = 0;  // bytes per vertex
  IDirect3DVertexBuffer8* buffer = nullptr;  // null when the creation failed
  BYTE created = 0;  // 1 once a creation was attempted
  UINT bytes = 0;  // size of buffer, the bound of every fill
};

struct IndexBufferEntry {
  IDirect3DIndexBuffer8* buffer = nullptr;
  BYTE created = 0;
  UINT bytes = 0;
};

class BufferManager {
 public:
  static constexpr int kMaxBuffers = 10000;

  // Binds the manager to the device and reads its viewport, the frame of every FillScreenQuad
  // from now on. A null device changes nothing.
  void Init(IDirect3DDevice8* device, HWND window);

  // *id -1 (or any id the manager did not hand out): a new entry, whose index goes to *id. An id
  // of an existing entry: that entry gets a new buffer in place of its old one (released). The
  // buffer holds vertexCount vertices of fvf's stride; a failed creation leaves a null buffer.
  // Before Init nothing is created and *id stays as it was.
  void CreateVertexBuffer(BufferId* id, DWORD fvf, UINT vertexCount);
  // A new entry with a buffer of indexCount 16-bit indices; -1 when the table is full or
  // before Init.
  BufferId CreateIndexBuffer(UINT indexCount);

  // The whole buffer, or null; the caller unlocks it.
  void* LockVertexBuffer(BufferId id);
  HRESULT UnlockVertexBuffer(BufferId id);
  void* LockIndexBuffer(BufferId id);
  HRESULT UnlockIndexBuffer(BufferId id);

  // Copies byteCount bytes to the start of the buffer; D3DERR_INVALIDCALL, nothing copied, when
  // they do not fit. Otherwise the unlock's result.
  HRESULT FillVertexBuffer(BufferId id, const void* data, UINT byteCount);
  HRESULT FillIndexBuffer(BufferId id, const void* data, UINT byteCount);

  // The index buffer for the following indexed draws, base vertex index 0.
  HRESULT SetIndices(BufferId id);
  // Selects the fixed-function pipeline with the buffer's format and sets it on stream; a caller
  // drawing with a vertex shader sets its shader afterwards.
  void BindVertexBuffer(UINT stream, BufferId id);

  // FillScreenQuad (MathUtils.h) on buffer id with the viewport read at Init; a buffer of fewer
  // than four vertices is left alone.
  void FillScreenQuad(BufferId id, float x, float y, float w, float h, DWORD colour, float tu0, float tv0, float tu1,
                      float tv1);

  // Bytes per vertex of an FVF code: the table of the formats the system uses, else the sum of
  // the format's fields (so an unknown format never makes a buffer too small for its vertices).
  static int StrideOf(DWORD fvf);

  int vbCount = 0;
  VertexBufferEntry vertexBuffers[kMaxBuffers];
  int ibCount = 0;
  IndexBufferEntry indexBuffers[kMaxBuffers];
  HWND window = nullptr;
  IDirect3DDevice8* device = nullptr;
  D3DVIEWPORT8 viewport{};

 private:
  VertexBufferEntry* Vertex(BufferId id);
  IndexBufferEntry* Index(BufferId id);
};

extern BufferManager g_bufferManager;
