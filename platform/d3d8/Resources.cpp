/*
 * Implements textures, surfaces and vertex and index buffers as reference-counted objects that
 * pair GL objects with CPU memory. A lock hands out a pointer into the CPU memory and the unlock
 * uploads it; render targets keep their pixels in GL and are read back first. Surfaces that are
 * texture levels forward their counting to the texture and use its GL name. Objects register with
 * the device through Tracked, and OnDeviceGone, run on destruction or when the device goes first,
 * frees the GL objects and breaks the link. The device's context has to be current before GL work.
 */
#include "Resources.h"

#include <cstring>

#include "Debug.h"
#include "Device.h"
#include "Formats.h"
#include "gl/GlResources.h"
#include "gl/Multisample.h"

namespace d3d8impl {

bool SameIid(REFIID a, REFIID b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A null device leaves the object off the device's list; Surface uses this for texture levels.
Tracked::Tracked(Device* device, D3DPOOL pool) : device_(device), pool_(pool) {
  if (device_ != nullptr) device_->Track(this);
}

// The OnDeviceGone overrides untrack the object and clear device_ themselves, so after them this
// does nothing and the object is not untracked twice.
Tracked::~Tracked() {
  if (device_ != nullptr) device_->Untrack(this);
}

namespace {

template <class T>
HRESULT AnswerDevice(Device* device, IDirect3DDevice8** out) {
  // On success the caller receives a counted reference to the device and must release it. Once the
  // device is gone the caller gets null and D3DERR_INVALIDCALL.
  if (out == nullptr) return D3DERR_INVALIDCALL;
  *out = device;
  if (device == nullptr) return D3DERR_INVALIDCALL;
  device->AddRef();
  return D3D_OK;
}

// A lock rectangle inside a width x height surface; null means all of it.
bool LockArea(const RECT* rect, UINT width, UINT height, RECT* out) {
  if (rect == nullptr) {
    *out = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    return true;
  }
  // Right and bottom are exclusive, so right may equal the width, while an empty or reversed
  // rectangle is refused. The sign tests come first because the later offset arithmetic casts left
  // and top to unsigned.
  if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
      rect->right > static_cast<LONG>(width) || rect->bottom > static_cast<LONG>(height))
    return false;
  *out = *rect;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Surfaces.

Surface::Surface(Device* device, SurfaceKind kind, D3DFORMAT format, UINT width, UINT height, D3DPOOL pool,
                 Texture* container, UINT level, D3DMULTISAMPLE_TYPE multiSample)
    : Tracked(container != nullptr ? nullptr : device, pool),
      kind_(kind), format_(format), width_(width), height_(height), container_(container), level_(level),
      multiSample_(multiSample) {
  if (container != nullptr) device_ = device;  // a level is freed by its texture, not tracked itself
  if (device == nullptr) return;
  // The creation calls below act on the current GL context.
  device->MakeCurrent();
  switch (kind) {
    case SurfaceKind::BackBuffer:
    case SurfaceKind::RenderTarget:
      glTexture_ = d3d8gl::CreateTexture2D(format, width, height, 1);
      // Drawn into the multisample buffer; the texture receives the resolved image.
      if (multiSample != D3DMULTISAMPLE_NONE)
        glRenderbuffer_ = d3d8gl::CreateMultisampleColorRenderbuffer(format, width, height, multiSample);
      break;
    case SurfaceKind::DepthStencil:
      // The renderbuffer takes a sample count, with 0 for a surface without multisampling.
      glRenderbuffer_ = d3d8gl::CreateDepthRenderbuffer(width, height, multiSample == D3DMULTISAMPLE_NONE ? 0 : multiSample);
      break;
    case SurfaceKind::Image:
      // An image surface has no GL object: this zero-filled block is its storage for its whole
      // life. A 4 x 4 surface of a 4-byte format takes 64 bytes.
      lockCopy_.assign(static_cast<size_t>(width) * height * BytesPerPixelFromFormat(format), 0);
      break;
    // Nothing to allocate: the pixels belong to the container's GL texture.
    case SurfaceKind::TextureLevel:
      break;
  }
  // A stand-alone surface starts with the creator's reference. A texture level leaves its own
  // count at 0, since AddRef and Release go to the container.
  if (container == nullptr) refs_ = 1;
}

// The stand-alone path frees the GL objects here, and both paths leave device_ null before the
// base destructor runs.
Surface::~Surface() {
  if (container_ == nullptr) OnDeviceGone();
  else device_ = nullptr;  // not tracked: keep the base destructor from untracking
}

void Surface::OnDeviceGone() {
  // Texture levels own no GL objects and are not on the device's list, so for them the block is
  // skipped and just the device pointer is dropped. A second call finds device_ null and frees
  // nothing again.
  if (device_ != nullptr && container_ == nullptr) {
    device_->MakeCurrent();
    // The device hears of the names before they are deleted, because GL may hand a deleted name
    // out again for a new object.
    device_->ForgetGlObjects(glTexture_, glRenderbuffer_);
    if (glTexture_) d3d8gl::DeleteTexture(glTexture_);
    if (glRenderbuffer_) d3d8gl::DeleteRenderbuffer(glRenderbuffer_);
    device_->Untrack(this);
  }
  glTexture_ = glRenderbuffer_ = 0;
  device_ = nullptr;
}

// For a texture level this names the whole texture, so callers have to pass the level along with
// it, as LockRect and UnlockRect do.
uint32_t Surface::GlTexture() const { return container_ != nullptr ? container_->GlName() : glTexture_; }

HRESULT Surface::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  if (SameIid(riid, IID_IDirect3DSurface8) || SameIid(riid, IID_IUnknown_D3D8)) {
    AddRef();
    *object = static_cast<IDirect3DSurface8*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Surface::AddRef() {
  // A reference to a level counts for the whole texture, so holding one level keeps the texture
  // and its other levels alive.
  if (container_ != nullptr) return container_->AddRef();
  return ++refs_;
}

ULONG Surface::Release() {
  if (container_ != nullptr) return container_->Release();
  // Keeps the unsigned count from wrapping. An implicit surface can sit at 0 and still exist, so
  // an extra Release can reach this line.
  if (refs_ == 0) return 0;
  const ULONG left = --refs_;
  if (left == 0 && !implicit_) delete this;
  return left;
}

HRESULT Surface::GetDevice(IDirect3DDevice8** device) { return AnswerDevice<Surface>(device_, device); }

// A texture level answers with its texture and a stand-alone surface with its device. The request
// goes through their QueryInterface, so the interface asked for decides whether it succeeds.
HRESULT Surface::GetContainer(REFIID riid, void** container) {
  if (container == nullptr) return D3DERR_INVALIDCALL;
  if (container_ != nullptr) return container_->QueryInterface(riid, container);
  if (device_ != nullptr) return device_->QueryInterface(riid, container);
  *container = nullptr;
  return E_NOINTERFACE;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  desc->Format = format_;
  desc->Type = D3DRTYPE_SURFACE;
  // The usage follows from the kind; a texture level falls through to the usage of its texture,
  // and an image surface reports 0.
  desc->Usage = kind_ == SurfaceKind::DepthStencil ? D3DUSAGE_DEPTHSTENCIL
                : (kind_ == SurfaceKind::BackBuffer || kind_ == SurfaceKind::RenderTarget) ? D3DUSAGE_RENDERTARGET
                : container_ != nullptr ? container_->Usage() : 0;
  desc->Pool = pool_;
  desc->Size = width_ * height_ * BytesPerPixelFromFormat(format_);
  desc->MultiSampleType = multiSample_;
  desc->Width = width_;
  desc->Height = height_;
  return D3D_OK;
}

// True for surfaces whose pixels live in GL, which LockRect must read back and UnlockRect must
// write again. The container is looked at just for texture levels, which are created with one.
bool Surface::Readable() const {
  return kind_ == SurfaceKind::BackBuffer || kind_ == SurfaceKind::RenderTarget ||
         (kind_ == SurfaceKind::TextureLevel && container_->IsRenderTarget());
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
  // Levels of ordinary textures are locked by the texture, which holds their CPU copy.
  // Texture::LockRect sends render targets back here, and the opposite tests on the two sides keep
  // the calls from circling.
  if (container_ != nullptr && !container_->IsRenderTarget()) return container_->LockRect(level_, lockedRect, rect, flags);
  // A multisample surface has no pixels to hand out, as in Direct3D.
  if (lockedRect == nullptr || locked_ || kind_ == SurfaceKind::DepthStencil || multiSample_ != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  RECT area;
  if (!LockArea(rect, width_, height_, &area)) return D3DERR_INVALIDCALL;
  const UINT bpp = BytesPerPixelFromFormat(format_);
  const UINT pitch = width_ * bpp;
  if (Readable()) {
    if (device_ == nullptr) return D3DERR_INVALIDCALL;
    // Reads the whole surface back: a render target's pixels live in GL.
    device_->MakeCurrent();
    // The whole surface is fetched even for a small rectangle, because UnlockRect uploads the
    // whole surface and would otherwise overwrite the rest with zeros.
    lockCopy_.assign(static_cast<size_t>(pitch) * height_, 0);
    d3d8gl::ReadTextureLevel(GlTexture(), level_, format_, 0, 0, width_, height_, lockCopy_.data(), pitch);
  }
  locked_ = true;
  lockRect_ = area;
  lockFlags_ = flags;
  lockedRect->Pitch = static_cast<INT>(pitch);
  // Points at the first pixel of the rectangle while the pitch stays that of the full surface.
  // With a width of 16 and 4 bytes per pixel the pitch is 64, so left 2, top 3 starts at byte 3 *
  // 64 + 2 * 4 = 200.
  lockedRect->pBits = lockCopy_.data() + static_cast<size_t>(area.top) * pitch + static_cast<size_t>(area.left) * bpp;
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  if (container_ != nullptr && !container_->IsRenderTarget()) return container_->UnlockRect(level_);
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // A read-only lock changes nothing, so the upload is skipped.
  if (Readable() && device_ != nullptr && !(lockFlags_ & D3DLOCK_READONLY)) {
    device_->MakeCurrent();
    d3d8gl::UploadTextureLevel(GlTexture(), format_, level_, width_, height_, lockCopy_.data(),
                               width_ * BytesPerPixelFromFormat(format_));
  }
  // Drops the pixels that were read back, as the next lock fetches them anew. An image surface is
  // not Readable and keeps its copy, which is its storage.
  if (Readable()) lockCopy_.clear();
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Textures.

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : Tracked(device, pool), width_(width), height_(height), levels_(levels), usage_(usage), format_(format) {
  device->MakeCurrent();
  glName_ = d3d8gl::CreateTexture2D(format, width, height, levels);
  for (UINT level = 0; level < levels; ++level) {
    // Render targets get no CPU copy, so levelData_ is empty for them and may be indexed only
    // after IsRenderTarget has been ruled out, as LockRect and UnlockRect do.
    if (!IsRenderTarget()) levelData_.emplace_back(static_cast<size_t>(LevelPitch(level)) * LevelHeight(level), 0);
    surfaces_.push_back(std::make_unique<Surface>(device, SurfaceKind::TextureLevel, format, LevelWidth(level),
                                                  LevelHeight(level), pool, this, level, D3DMULTISAMPLE_NONE));
  }
  locked_.assign(levels, false);
}

Texture::~Texture() { OnDeviceGone(); }

// Runs from the destructor too, where a device that went earlier has already left device_ null.
// The level surfaces are told as well, since each holds its own pointer to the device; they
// survive until the texture itself is deleted.
void Texture::OnDeviceGone() {
  if (device_ != nullptr) {
    device_->MakeCurrent();
    device_->ForgetGlObjects(glName_, 0);
    d3d8gl::DeleteTexture(glName_);
    device_->Untrack(this);
  }
  for (auto& s : surfaces_) s->OnDeviceGone();
  glName_ = 0;
  device_ = nullptr;
}

// Each level halves the size, rounded down, but never below 1. A 64 x 16 texture has a level 5 of
// 2 x 1, because 16 >> 5 would be 0.
UINT Texture::LevelWidth(UINT level) const { return (width_ >> level) > 0 ? width_ >> level : 1; }
UINT Texture::LevelHeight(UINT level) const { return (height_ >> level) > 0 ? height_ >> level : 1; }
UINT Texture::LevelPitch(UINT level) const { return LevelWidth(level) * BytesPerPixelFromFormat(format_); }

HRESULT Texture::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  if (SameIid(riid, IID_IDirect3DTexture8) || SameIid(riid, IID_IDirect3DBaseTexture8) ||
      SameIid(riid, IID_IDirect3DResource8) || SameIid(riid, IID_IUnknown_D3D8)) {
    AddRef();
    *object = static_cast<IDirect3DTexture8*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Texture::AddRef() { return ++refs_; }

ULONG Texture::Release() {
  if (refs_ == 0) return 0;
  const ULONG left = --refs_;
  // Deleting the texture also destroys its level surfaces, which surfaces_ owns.
  if (left == 0) delete this;
  return left;
}

HRESULT Texture::GetDevice(IDirect3DDevice8** device) { return AnswerDevice<Texture>(device_, device); }

DWORD Texture::SetPriority(DWORD priority) {
  const DWORD old = priority_;
  priority_ = priority;
  return old;
}

DWORD Texture::GetPriority() { return priority_; }

DWORD Texture::SetLOD(DWORD lod) {
  const DWORD old = lod_;
  // Values past the last level are clamped: with 4 levels, a request for 9 stores 3. The return
  // value is the previous setting.
  lod_ = lod < levels_ ? lod : levels_ - 1;
  return old;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= levels_ || desc == nullptr) return D3DERR_INVALIDCALL;
  surfaces_[level]->GetDesc(desc);
  desc->Usage = usage_;
  return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surfaceLevel) {
  if (surfaceLevel == nullptr) return D3DERR_INVALIDCALL;
  *surfaceLevel = nullptr;
  if (level >= levels_) return D3DERR_INVALIDCALL;
  *surfaceLevel = surfaces_[level].get();
  // Counts on the texture, matching the surface's Release, which goes to the texture too.
  AddRef();
  return D3D_OK;
}

// For ordinary textures the pointer leads straight into the CPU copy of the level, so earlier
// contents are visible and nothing is read from GL. Each level has its own lock flag, so different
// levels can be locked at the same time.
HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
  if (level >= levels_ || lockedRect == nullptr || device_ == nullptr) return D3DERR_INVALIDCALL;
  if (IsRenderTarget()) return surfaces_[level]->LockRect(lockedRect, rect, flags);
  if (locked_[level]) {
    WARN("d3d8", "level %u is locked already", level);
    return D3DERR_INVALIDCALL;
  }
  RECT area;
  if (!LockArea(rect, LevelWidth(level), LevelHeight(level), &area)) return D3DERR_INVALIDCALL;
  const UINT pitch = LevelPitch(level);
  locked_[level] = true;
  lockedRect->Pitch = static_cast<INT>(pitch);
  lockedRect->pBits = levelData_[level].data() + static_cast<size_t>(area.top) * pitch +
                      static_cast<size_t>(area.left) * BytesPerPixelFromFormat(format_);
  return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level >= levels_ || device_ == nullptr) return D3DERR_INVALIDCALL;
  if (IsRenderTarget()) return surfaces_[level]->UnlockRect();
  if (!locked_[level]) return D3DERR_INVALIDCALL;
  locked_[level] = false;
  device_->MakeCurrent();
  // The whole level is sent even when a part was locked; the CPU copy is complete, so the pixels
  // outside the rectangle go up unchanged.
  d3d8gl::UploadTextureLevel(glName_, format_, level, LevelWidth(level), LevelHeight(level), levelData_[level].data(),
                             LevelPitch(level));
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Buffers.

BufferStore::BufferStore(UINT size) : bytes_(size, 0) { glName_ = d3d8gl::CreateBuffer(size); }

HRESULT BufferStore::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  if (data == nullptr || !Valid()) return D3DERR_INVALIDCALL;
  *data = nullptr;
  if (locked_) {
    WARN("d3d8", "buffer is locked already");
    return D3DERR_INVALIDCALL;
  }
  // Testing the offset first keeps Size() - offset from wrapping, and comparing against the
  // remainder avoids an overflowing offset + size. In a 100-byte buffer, offset 96 with size 8 is
  // refused because 4 bytes remain.
  if (offset > Size() || (size != 0 && size > Size() - offset)) return D3DERR_INVALIDCALL;
  locked_ = true;
  lockOffset_ = offset;
  // A size of 0 means everything from the offset to the end. UnlockRange bookkeeping uses this
  // resolved size, so a lock of (0, 0) counts as a rewrite of the whole buffer.
  lockSize_ = size == 0 ? Size() - offset : size;
  lockFlags_ = flags;
  *data = bytes_.data() + offset;
  return D3D_OK;
}

HRESULT BufferStore::Unlock() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // Returns before the revision moves on, so a read-only lock costs neither an upload nor a new
  // scan in IndexBuffer::LargestIndex.
  if (lockFlags_ & D3DLOCK_READONLY) return D3D_OK;
  ++revision_;
  // A buffer rewritten whole (or discarded) gets fresh storage: a draw still queued in the
  // driver keeps reading the old one, where writing into it would wait for that draw.
  if ((lockFlags_ & D3DLOCK_DISCARD) || (lockOffset_ == 0 && lockSize_ == Size()))
    d3d8gl::ReplaceBuffer(glName_, Size(), bytes_.data());
  else
    d3d8gl::UploadBuffer(glName_, lockOffset_, lockSize_, bytes_.data() + lockOffset_);
  return D3D_OK;
}

void BufferStore::Release() {
  d3d8gl::DeleteBuffer(glName_);
  // A zero name makes Valid() false, so later Lock calls are refused. The CPU bytes stay until the
  // object is destroyed.
  glName_ = 0;
}

// The comma expression makes the device's context current before store_ is constructed, because
// the BufferStore constructor already creates the GL buffer. The constructor body would be too
// late for that.
template <class Interface>
BufferResource<Interface>::BufferResource(Device* device, UINT length, DWORD usage, D3DPOOL pool, const IID& iid,
                                          D3DRESOURCETYPE type)
    : Tracked(device, pool), store_((device->MakeCurrent(), length)), usage_(usage), iid_(iid), type_(type) {}

template <class Interface>
HRESULT BufferResource<Interface>::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  if (SameIid(riid, iid_) || SameIid(riid, IID_IDirect3DResource8) || SameIid(riid, IID_IUnknown_D3D8)) {
    AddRef();
    *object = static_cast<Interface*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

template <class Interface>
ULONG BufferResource<Interface>::AddRef() {
  return ++refs_;
}

template <class Interface>
ULONG BufferResource<Interface>::Release() {
  if (refs_ == 0) return 0;
  const ULONG left = --refs_;
  if (left == 0) {
    // The destructor does not free the GL buffer, so this must happen before the delete. It also
    // clears device_, which leaves the Tracked destructor nothing to do.
    OnDeviceGone();
    delete this;
  }
  return left;
}

template <class Interface>
void BufferResource<Interface>::OnDeviceGone() {
  if (device_ != nullptr) {
    device_->MakeCurrent();
    // A buffer has neither a texture nor a renderbuffer to name, hence the two zeros.
    device_->ForgetGlObjects(0, 0);
    store_.Release();
    device_->Untrack(this);
  }
  device_ = nullptr;
}

template <class Interface>
HRESULT BufferResource<Interface>::GetDevice(IDirect3DDevice8** device) {
  return AnswerDevice<Interface>(device_, device);
}

template <class Interface>
DWORD BufferResource<Interface>::SetPriority(DWORD priority) {
  const DWORD old = priority_;
  priority_ = priority;
  return old;
}

// Needs no GL context, since a lock touches just the CPU bytes. After the device has gone, the
// store's zero GL name makes it fail.
template <class Interface>
HRESULT BufferResource<Interface>::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  return store_.Lock(offset, size, data, flags);
}

template <class Interface>
HRESULT BufferResource<Interface>::Unlock() {
  // The upload needs the device's context, so an unlock after the device has gone is refused.
  if (device_ == nullptr) return D3DERR_INVALIDCALL;
  device_->MakeCurrent();
  return store_.Unlock();
}

// The template's member functions are defined in this source file, so the two instantiations other
// files link against have to be produced here.
template class BufferResource<IDirect3DVertexBuffer8>;
template class BufferResource<IDirect3DIndexBuffer8>;

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : BufferResource(device, length, usage, pool, IID_IDirect3DVertexBuffer8, D3DRTYPE_VERTEXBUFFER), fvf_(fvf) {}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  desc->Format = D3DFMT_VERTEXDATA;
  desc->Type = D3DRTYPE_VERTEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = store_.Size();
  desc->FVF = fvf_;
  return D3D_OK;
}

IndexBuffer::IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : BufferResource(device, length, usage, pool, IID_IDirect3DIndexBuffer8, D3DRTYPE_INDEXBUFFER), format_(format) {}

uint32_t IndexBuffer::LargestIndex() {
  // The scan is repeated only after an unlock that moved the revision. The cached revision starts
  // at 0 and the store's at 1, so the first call always scans.
  if (largestRevision_ != store_.Revision()) {
    // Converts bytes to an index count: 12 bytes hold 6 indices of 16 bits or 3 of 32 bits.
    largest_ = LargestIndexIn(0, store_.Size() / (format_ == D3DFMT_INDEX32 ? 4 : 2));
    largestRevision_ = store_.Revision();
  }
  return largest_;
}

// Does no range check, so first + count must stay within the buffer. A count of 0 gives 0, the
// same answer as a range holding nothing but zeros.
uint32_t IndexBuffer::LargestIndexIn(UINT first, UINT count) const {
  uint32_t largest = 0;
  const uint8_t* bytes = store_.Bytes();
  const UINT size = format_ == D3DFMT_INDEX32 ? 4 : 2;
  for (UINT i = 0; i < count; ++i) {
    // Cleared each time because a 16-bit index fills just the low two bytes of v.
    uint32_t v = 0;
    std::memcpy(&v, bytes + (static_cast<size_t>(first) + i) * size, size);  // little-endian
    largest = v > largest ? v : largest;
  }
  return largest;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  desc->Format = format_;
  desc->Type = D3DRTYPE_INDEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = store_.Size();
  return D3D_OK;
}

}  // namespace d3d8impl
