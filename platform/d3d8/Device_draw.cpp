// Scenes, render targets, clears and draws.
#include <cstring>

#include "Debug.h"
#include "Device.h"
#include "Trace.h"
#include "gl/Backend.h"

namespace d3d8impl {

// Scenes do not nest: a second BeginScene fails and leaves the open scene open. The flag is what
// CheckDrawable tests before each draw.
HRESULT Device::BeginScene() {
  D3D8_TRACE("BeginScene");
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  D3D8_TRACE("EndScene");
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

// color must not be null, since it is read without a test below; depth may be null for a target
// without a depth buffer. Callers do the checking, as SetRenderTarget does.
void Device::BindRenderTargets(Surface* color, Surface* depth) {
  // The new surfaces are referenced before the old ones are released. When the same surface is
  // bound again, the other order could drop its last reference and destroy it while it is still
  // needed.
  if (color) color->AddRef();
  if (depth) depth->AddRef();
  if (renderTarget_) renderTarget_->Release();
  if (depthStencil_) depthStencil_->Release();
  renderTarget_ = color;
  depthStencil_ = depth;
  d3d8gl::DrawTarget target;
  target.colorTexture = color->GlTexture();
  target.colorLevel = color->Level();
  target.colorRenderbuffer = color->GlMultisampleColor();
  target.depthRenderbuffer = depth != nullptr ? depth->GlRenderbuffer() : 0;
  target.width = color->Width();
  target.height = color->Height();
  // The context has to be current before the back end touches GL.
  MakeCurrent();
  backend_->SetTarget(target, &state_);
  // A new target gets a viewport of all of it.
  state_.viewport = {0, 0, color->Width(), color->Height(), 0.0f, 1.0f};
  // The viewport was overwritten directly, so both of its consumers are told: the GL group through
  // the dirty bit, and the position uniforms through their serial.
  state_.dirty |= kDirtyViewport;
  state_.Touch(kUniformViewport);
}

// The two null arguments differ in meaning. A null renderTarget keeps the present colour surface,
// while a null newZStencil detaches the depth buffer. Nothing is bound until all checks have
// passed, so a refused call leaves the old targets in place.
HRESULT Device::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* newZStencil) {
  D3D8_TRACE("SetRenderTarget %p %p", static_cast<void*>(renderTarget), static_cast<void*>(newZStencil));
  Surface* color = renderTarget != nullptr ? static_cast<Surface*>(renderTarget) : renderTarget_;
  Surface* depth = static_cast<Surface*>(newZStencil);
  if (color->Owner() != this || color->GlTexture() == 0 || color->Kind() == SurfaceKind::DepthStencil ||
      color->Kind() == SurfaceKind::Image)
    return D3DERR_INVALIDCALL;
  // A texture's level qualifies only if the texture itself was made as a render target.
  if (color->Kind() == SurfaceKind::TextureLevel && !color->Container()->IsRenderTarget()) return D3DERR_INVALIDCALL;
  // The depth surface may be larger than the colour surface but not smaller in either direction,
  // and the sample types must match. A 1024x768 depth buffer serves an 800x600 target; a 640x480
  // one is refused.
  if (depth != nullptr &&
      (depth->Owner() != this || depth->Kind() != SurfaceKind::DepthStencil || depth->Width() < color->Width() ||
       depth->Height() < color->Height() || depth->MultiSample() != color->MultiSample()))
    return D3DERR_INVALIDCALL;
  BindRenderTargets(color, depth);
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** renderTarget) {
  D3D8_TRACE("GetRenderTarget");
  if (renderTarget == nullptr) return D3DERR_INVALIDCALL;
  *renderTarget = renderTarget_;
  // The caller receives its own reference and has to release it.
  renderTarget_->AddRef();
  return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** zStencilSurface) {
  D3D8_TRACE("GetDepthStencilSurface");
  if (zStencilSurface == nullptr) return D3DERR_INVALIDCALL;
  *zStencilSurface = depthStencil_;
  // With no depth buffer the caller's pointer has already been set to null by the time the error
  // is returned.
  if (depthStencil_ == nullptr) return D3DERR_NOTFOUND;
  depthStencil_->AddRef();
  return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  D3D8_TRACE("Clear %u %u 0x%08x %g %u", count, flags, color, static_cast<double>(z), stencil);
  if (count != 0 && rects == nullptr) return D3DERR_INVALIDCALL;
  // Asking for depth or stencil without such a surface refuses the whole call, even if the colour
  // target was to be cleared as well.
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && depthStencil_ == nullptr) return D3DERR_INVALIDCALL;
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  if (!(z >= 0.0f && z <= 1.0f)) return D3DERR_INVALIDCALL;
  // A lost device reports success without drawing, but only after the arguments have been checked.
  if (lost_) return D3D_OK;
  MakeCurrent();
  backend_->Clear(state_, count, rects, flags, color, z, stencil);
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Draws.

bool Device::CheckDrawable(const char* call) const {
  if (!inScene_) {
    WARN("d3d8", "%s outside BeginScene / EndScene", call);
    return false;
  }
  return true;
}

// The low bit of the handle tells the two kinds apart: odd is a shader handle, even is an FVF
// code. The result points into the shader object or into this thread's cache, so it must not be
// kept past the shader's deletion or the next call with another FVF. Null means there is nothing
// to draw with.
const VertexLayout* Device::CurrentLayout(const VertexShaderObject** shader) {
  *shader = nullptr;
  const DWORD handle = state_.vertexShader;
  if (handle & 1) {
    const VertexShaderObject* s = ShaderFromHandle(handle);
    *shader = s;
    return s != nullptr ? &s->layout : nullptr;
  }
  // The starting value is odd, so it can never equal an FVF code that gets here, and the first
  // lookup always fills the cache.
  static thread_local DWORD cachedFvf = 0xFFFFFFFF;
  static thread_local VertexLayout cachedLayout;
  if (handle != cachedFvf) {
    if (!VertexLayoutFromFvf(handle, &cachedLayout)) return nullptr;
    cachedFvf = handle;
  }
  return &cachedLayout;
}

namespace {

// Whether vertices 0..lastVertex of every stream the layout reads lie inside their buffers: GL
// would read past a buffer's end without complaint.
bool StreamsHoldVertex(const DeviceState& state, const VertexLayout& layout, uint64_t lastVertex) {
  // Testing the last vertex is enough, since the end offset grows with the index. With stride 32,
  // an element of 12 bytes at offset 12 and last vertex 99, the buffer must hold 99 * 32 + 12 + 12
  // = 3192 bytes. The sum is 64-bit so that large indices cannot wrap. Stream buffers are
  // dereferenced unchecked, so the caller must have ruled out null.
  for (int i = 0; i < layout.count; ++i) {
    const VertexElement& e = layout.elements[i];
    const Stream& stream = state.streams[e.stream];
    const uint64_t end = lastVertex * stream.stride + e.offset + SizeFromDeclType(e.type);
    if (end > stream.buffer->Store().Size()) return false;
  }
  return true;
}

}  // namespace

// Common path of DrawPrimitive and DrawIndexedPrimitive. For an indexed draw, vertexCount is the
// number of indices and startVertex is passed as 0.
HRESULT Device::DrawStreams(D3DPRIMITIVETYPE type, UINT vertexCount, UINT startVertex, bool indexed, UINT startIndex,
                            UINT primitiveCount) {
  const VertexShaderObject* shader = nullptr;
  const VertexLayout* layout = CurrentLayout(&shader);
  if (layout == nullptr) {
    WARN("d3d8", "no vertex format or shader 0x%x", state_.vertexShader);
    return D3DERR_INVALIDCALL;
  }
  d3d8gl::DrawCall call;
  call.type = type;
  call.vertexCount = vertexCount;
  call.startVertex = startVertex;
  call.layout = layout;
  call.shader = shader;
  // Goes by layout elements, so a stream shared by several elements is simply filled in again with
  // the same values. This loop must come before any call to StreamsHoldVertex, which relies on its
  // null check.
  for (int i = 0; i < layout->count; ++i) {
    const int n = layout->elements[i].stream;
    const Stream& stream = state_.streams[n];
    if (stream.buffer == nullptr || !stream.buffer->Store().Valid()) {
      WARN("d3d8", "stream %d has no buffer", n);
      return D3DERR_INVALIDCALL;
    }
    if (stream.buffer->Store().Locked()) FIXME("d3d8", "drawing from a locked buffer");
    call.streamBuffers[n] = stream.buffer->Store().GlName();
    call.streamStrides[n] = stream.stride;
  }
  if (indexed) {
    IndexBuffer* ib = state_.indices;
    if (ib == nullptr || !ib->Store().Valid()) return D3DERR_INVALIDCALL;
    call.index32 = ib->Format() == D3DFMT_INDEX32;
    const UINT indexSize = call.index32 ? 4 : 2;
    // Compares by subtraction because startIndex + vertexCount could wrap; the first test keeps
    // the subtraction from going below zero. A 600-byte buffer of 16-bit indices holds 300, so
    // start 290 with 10 indices passes and with 11 fails.
    if (startIndex > ib->Store().Size() / indexSize || vertexCount > ib->Store().Size() / indexSize - startIndex) {
      WARN("d3d8", "indices %u + %u beyond the buffer", startIndex, vertexCount);
      return D3DERR_INVALIDCALL;
    }
    // The buffer's largest index usually fits; only when it does not are the draw's own indices read.
    const uint64_t base = state_.baseVertexIndex;
    // A locked index buffer skips the shortcut and has this draw's own indices examined.
    const bool fits = !ib->Store().Locked() && StreamsHoldVertex(state_, *layout, ib->LargestIndex() + base);
    // Say the buffer's largest index is 999, the streams hold 500 vertices and this draw goes no
    // higher than 400: the shortcut fails, but the draw is still accepted. When the shortcut
    // succeeds, the 0 is never used.
    const uint64_t last = fits ? 0 : ib->LargestIndexIn(startIndex, vertexCount) + base;
    if (vertexCount > 0 && !fits && !StreamsHoldVertex(state_, *layout, last)) {
      WARN("d3d8", "an index names vertex %llu, beyond its stream", static_cast<unsigned long long>(last));
      return D3DERR_INVALIDCALL;
    }
    call.indexed = true;
    call.indexBuffer = ib->Store().GlName();
    call.startIndex = startIndex;
    call.baseVertex = static_cast<INT>(state_.baseVertexIndex);
  }
  // The test for vertexCount comes first because an empty draw has no last vertex, and 0 + 0 - 1
  // would wrap to a huge one. The cast keeps startVertex near the 32-bit limit from wrapping.
  if (!indexed && vertexCount > 0 && !StreamsHoldVertex(state_, *layout, static_cast<uint64_t>(startVertex) + vertexCount - 1)) {
    WARN("d3d8", "vertices %u + %u beyond the streams", startVertex, vertexCount);
    return D3DERR_INVALIDCALL;
  }
  // Placed after validation, so a bad draw fails the same way on a lost device or with no
  // primitives.
  if (lost_ || primitiveCount == 0) return D3D_OK;
  MakeCurrent();
  backend_->Draw(state_, call);
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  D3D8_TRACE("DrawPrimitive %d %u %u", static_cast<int>(type), startVertex, primitiveCount);
  const UINT vertices = VertexCountFromPrimitiveCount(type, primitiveCount);
  // Zero vertices for a nonzero primitive count means the type and count gave no usable number.
  // Zero primitives are let through and end in DrawStreams as a success.
  if (!CheckDrawable("DrawPrimitive") || (vertices == 0 && primitiveCount != 0)) return D3DERR_INVALIDCALL;
  return DrawStreams(type, vertices, startVertex, false, 0, primitiveCount);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                     UINT primitiveCount) {
  D3D8_TRACE("DrawIndexedPrimitive %d %u %u %u %u", static_cast<int>(type), minIndex, numVertices, startIndex,
             primitiveCount);
  // minIndex and numVertices are only traced. The vertex range is checked from the index data in
  // DrawStreams, not from what the caller claims.
  const UINT indices = VertexCountFromPrimitiveCount(type, primitiveCount);
  if (!CheckDrawable("DrawIndexedPrimitive") || (indices == 0 && primitiveCount != 0)) return D3DERR_INVALIDCALL;
  return DrawStreams(type, indices, 0, true, startIndex, primitiveCount);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride) {
  D3D8_TRACE("DrawPrimitiveUP %d %u %u", static_cast<int>(type), primitiveCount, stride);
  const UINT vertices = VertexCountFromPrimitiveCount(type, primitiveCount);
  // Unlike DrawPrimitive, a vertex count of zero is refused here whatever the primitive count.
  if (!CheckDrawable("DrawPrimitiveUP") || data == nullptr || stride == 0 || vertices == 0) return D3DERR_INVALIDCALL;
  const VertexShaderObject* shader = nullptr;
  const VertexLayout* layout = CurrentLayout(&shader);
  if (layout == nullptr) return D3DERR_INVALIDCALL;
  d3d8gl::DrawCall call;
  call.type = type;
  call.vertexCount = vertices;
  call.layout = layout;
  call.shader = shader;
  // Stream 0 comes from the caller's memory; as in Direct3D, the stream binding is dropped.
  SetStreamSource(0, nullptr, 0);
  // Comes after the unbinding, so stream 0 ends up empty on a lost device as well.
  if (lost_) return D3D_OK;
  MakeCurrent();
  call.streamBuffers[0] = backend_->Stream(data, vertices * stride);
  call.streamStrides[0] = stride;
  backend_->Draw(state_, call);
  return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertexIndices,
                                       UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                       const void* vertexData, UINT stride) {
  D3D8_TRACE("DrawIndexedPrimitiveUP %d %u %u %u", static_cast<int>(type), minVertexIndex, numVertexIndices,
             primitiveCount);
  const UINT indices = VertexCountFromPrimitiveCount(type, primitiveCount);
  if (!CheckDrawable("DrawIndexedPrimitiveUP") || indexData == nullptr || vertexData == nullptr || stride == 0 ||
      indices == 0 || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  // Expand into a plain vertex list, checked against the vertex range the caller gave.
  const UINT indexSize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
  // The scratch buffer is a member, so its memory is reused from one call to the next. It is sized
  // for one vertex per index, repeats included.
  upScratch_.resize(static_cast<size_t>(indices) * stride);
  const uint8_t* vertexBytes = static_cast<const uint8_t*>(vertexData);
  for (UINT i = 0; i < indices; ++i) {
    // Cleared each time because a 16-bit index fills only the low two bytes on a little-endian
    // machine. Copying by memcpy also allows index data that is not aligned.
    uint32_t index = 0;
    std::memcpy(&index, static_cast<const uint8_t*>(indexData) + static_cast<size_t>(i) * indexSize, indexSize);
    // The first test keeps the subtraction from wrapping. With minVertexIndex 3 and
    // numVertexIndices 3, index 5 gives 2 and passes, while 2 and 6 are refused. Nothing has been
    // drawn or unbound at this point.
    if (index < minVertexIndex || index - minVertexIndex >= numVertexIndices) return D3DERR_INVALIDCALL;
    std::memcpy(upScratch_.data() + static_cast<size_t>(i) * stride, vertexBytes + static_cast<size_t>(index) * stride,
                stride);
  }
  // The vertices now stand in index order, so the primitive type and count carry over unchanged,
  // strips included.
  return DrawPrimitiveUP(type, primitiveCount, upScratch_.data(), stride);
}

}  // namespace d3d8impl
