// The buffer table: creation, locks, fills and binding by id.
#include "BufferManager.h"

#include <climits>
#include <cstring>

#include "MathUtils.h"
#include "VertexTypes.h"

// Constant-initialised: ready before any other global's constructor runs.
constinit BufferManager g_bufferManager;

namespace {

// The four corners of one quad, the least room FillScreenQuad accepts.
constexpr UINT kQuadBytes = 4 * sizeof(ScreenVertex);

// Bytes of the position of an FVF: xyz, xyzrhw, or xyz with 1..5 blend weights.
int PositionBytes(DWORD fvf) {
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: return 12;
    case D3DFVF_XYZRHW: return 16;
    case D3DFVF_XYZB1: return 16;
    case D3DFVF_XYZB2: return 20;
    case D3DFVF_XYZB3: return 24;
    case D3DFVF_XYZB4: return 28;
    case D3DFVF_XYZB5: return 32;
    default: return 0;
  }
}

// Texture coordinate sets: two floats each unless the format's size bits say 1, 3 or 4.
int TextureBytes(DWORD fvf) {
  const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  int bytes = 0;
  for (DWORD i = 0; i < sets && i < 8; ++i) {
    // Each set has two bits, starting at bit 16, and the codes do not follow the float count: 0
    // means two floats. If set 1 has three, bits 18 and 19 hold 1 and add 12 bytes. The limit of
    // eight sets keeps the shift within 32 bits.
    switch ((fvf >> (16 + 2 * i)) & 3) {
      case 0: bytes += 8; break;   // two floats
      case 1: bytes += 12; break;  // three
      case 2: bytes += 16; break;  // four
      default: bytes += 4; break;  // one
    }
  }
  return bytes;
}

// Bytes for count elements of size each, or 0 when that does not fit in a UINT.
UINT BufferBytes(UINT count, UINT size) {
  // Dividing first avoids the wrap: at 32 bytes each, 134,217,728 elements would multiply to
  // exactly 0, and slightly more would give a buffer far too small.
  if (size != 0 && count > UINT_MAX / size) return 0;
  return count * size;
}

// Locks, unlocks and fills of either table's entries (null for an id never handed out).
template <typename Entry>
void* LockWhole(Entry* entry) {
  BYTE* data = nullptr;
  if (entry == nullptr || entry->buffer == nullptr || FAILED(entry->buffer->Lock(0, 0, &data, 0))) return nullptr;
  return data;
}

template <typename Entry>
HRESULT UnlockWhole(Entry* entry) {
  if (entry == nullptr || entry->buffer == nullptr) return D3DERR_INVALIDCALL;
  return entry->buffer->Unlock();
}

// Everything is checked before the lock, so a refused call leaves the contents alone. Fewer bytes
// than the buffer holds are fine, and null data is allowed when the count is 0.
template <typename Entry>
HRESULT FillWhole(Entry* entry, const void* data, UINT byteCount) {
  if (entry == nullptr || byteCount > entry->bytes || (data == nullptr && byteCount != 0)) return D3DERR_INVALIDCALL;
  void* target = LockWhole(entry);
  if (target == nullptr) return D3DERR_INVALIDCALL;
  if (byteCount != 0) std::memcpy(target, data, byteCount);
  return UnlockWhole(entry);
}

}  // namespace

// The three known formats take their stride from their own definitions; others are added up.
// Position, normal and one two-float texture set make 12 + 12 + 8 = 32 bytes.
int BufferManager::StrideOf(DWORD fvf) {
  switch (fvf) {
    case kScreenVertexFvf: return sizeof(ScreenVertex);
    case kLitVertexFvf: return sizeof(LitVertex);
    case kModelVertexFvf: return kModelVertexStride;
    default: break;
  }
  int bytes = PositionBytes(fvf) + TextureBytes(fvf);
  if (fvf & D3DFVF_NORMAL) bytes += 12;
  if (fvf & D3DFVF_PSIZE) bytes += 4;
  if (fvf & D3DFVF_DIFFUSE) bytes += 4;
  if (fvf & D3DFVF_SPECULAR) bytes += 4;
  return bytes;
}

// Null for a negative id or one not handed out yet; the methods taking an id rely on this as their
// range check.
VertexBufferEntry* BufferManager::Vertex(BufferId id) {
  return id >= 0 && id < vbCount ? &vertexBuffers[id] : nullptr;
}

IndexBufferEntry* BufferManager::Index(BufferId id) { return id >= 0 && id < ibCount ? &indexBuffers[id] : nullptr; }

// The viewport is read once here and FillScreenQuad uses this copy, so a later change on the
// device does not reach it. A null device leaves the earlier state as it was.
void BufferManager::Init(IDirect3DDevice8* newDevice, HWND newWindow) {
  if (newDevice == nullptr) return;
  device = newDevice;
  window = newWindow;
  device->GetViewport(&viewport);
}

// `id` is read and written: a known id keeps its slot and gets a new buffer, so other holders of
// the id stay valid, while an unknown one receives the next free slot.
void BufferManager::CreateVertexBuffer(BufferId* id, DWORD fvf, UINT vertexCount) {
  if (id == nullptr || device == nullptr) return;
  VertexBufferEntry* entry = Vertex(*id);
  if (entry == nullptr) {
    if (vbCount >= kMaxBuffers) {
      *id = kNoBuffer;  // the table is full
      return;
    }
    *id = vbCount++;
    entry = &vertexBuffers[*id];
  } else if (entry->buffer != nullptr) {
    entry->buffer->Release();  // re-created in place, at the new size
    entry->buffer = nullptr;
    entry->created = 0;
  }
  entry->fvf = fvf;
  entry->stride = StrideOf(fvf);
  // Zero until the creation succeeds, so after a failure FillWhole refuses any data and
  // FillScreenQuad does nothing.
  entry->bytes = 0;
  const UINT bytes = BufferBytes(vertexCount, static_cast<UINT>(entry->stride));
  if (bytes != 0 && SUCCEEDED(device->CreateVertexBuffer(bytes, 0, fvf, D3DPOOL_MANAGED, &entry->buffer)) &&
      entry->buffer != nullptr) {
    entry->bytes = bytes;
  } else {
    entry->buffer = nullptr;
  }
  // Set even when the device refused the buffer; only a non-null `buffer` shows that there is one.
  entry->created = 1;
}

// Takes a new slot on each call and never reuses one. If the device refuses, the id is still
// returned, but locks and fills on it fail. Indices are 16 bits, so they reach vertex 65535 at
// most.
BufferId BufferManager::CreateIndexBuffer(UINT indexCount) {
  if (device == nullptr || ibCount >= kMaxBuffers) return kNoBuffer;
  const BufferId id = ibCount++;
  IndexBufferEntry& entry = indexBuffers[id];
  const UINT bytes = BufferBytes(indexCount, sizeof(WORD));
  if (bytes != 0 && SUCCEEDED(device->CreateIndexBuffer(bytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &entry.buffer)) &&
      entry.buffer != nullptr) {
    entry.bytes = bytes;
  } else {
    entry.buffer = nullptr;
  }
  entry.created = 1;
  return id;
}

void* BufferManager::LockVertexBuffer(BufferId id) { return LockWhole(Vertex(id)); }

HRESULT BufferManager::UnlockVertexBuffer(BufferId id) { return UnlockWhole(Vertex(id)); }

void* BufferManager::LockIndexBuffer(BufferId id) { return LockWhole(Index(id)); }

HRESULT BufferManager::UnlockIndexBuffer(BufferId id) { return UnlockWhole(Index(id)); }

HRESULT BufferManager::FillVertexBuffer(BufferId id, const void* data, UINT byteCount) {
  return FillWhole(Vertex(id), data, byteCount);
}

HRESULT BufferManager::FillIndexBuffer(BufferId id, const void* data, UINT byteCount) {
  return FillWhole(Index(id), data, byteCount);
}

// The base vertex is 0, so indices count from the start of the bound vertex buffer.
HRESULT BufferManager::SetIndices(BufferId id) {
  IndexBufferEntry* entry = Index(id);
  if (entry == nullptr || device == nullptr) return D3DERR_INVALIDCALL;
  return device->SetIndices(entry->buffer, 0);
}

void BufferManager::BindVertexBuffer(UINT stream, BufferId id) {
  VertexBufferEntry* entry = Vertex(id);
  if (entry == nullptr || device == nullptr) return;
  // In Direct3D 8 an FVF code serves as the vertex shader handle, so this selects fixed-function
  // processing and tells the device how to read the stream set next.
  device->SetVertexShader(entry->fvf);
  device->SetStreamSource(stream, entry->buffer, static_cast<UINT>(entry->stride));
}

void BufferManager::FillScreenQuad(BufferId id, float x, float y, float w, float h, DWORD colour, float tu0, float tv0,
                                   float tu1, float tv1) {
  VertexBufferEntry* entry = Vertex(id);
  // WriteScreenQuad gets no size, so the room for four vertices is checked before locking. This
  // also stops ids whose buffer could not be created.
  if (entry == nullptr || entry->bytes < kQuadBytes) return;
  auto* vertices = static_cast<ScreenVertex*>(LockVertexBuffer(id));
  if (vertices == nullptr) return;
  WriteScreenQuad(vertices, viewport, x, y, w, h, colour, tu0, tv0, tu1, tv1);
  UnlockVertexBuffer(id);
}
