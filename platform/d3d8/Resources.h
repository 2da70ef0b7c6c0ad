// The device's resources: textures, surfaces, vertex and index buffers.
//
// Each keeps a CPU copy of what the caller writes (so a lock without DISCARD sees the old
// contents, write-only usage included) and a GL object the copy is uploaded to on unlock.
// A resource does not keep its device alive: when the device goes first, its resources lose
// their GL objects and answer D3DERR_INVALIDCALL, but Release still frees them.
#pragma once

#include <d3d8.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace d3d8impl {

class Device;

// What the device needs of everything it created.
class Tracked {
 public:
  explicit Tracked(Device* device, D3DPOOL pool);
  virtual ~Tracked();
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

  // Frees the GL objects and forgets the device, which is being destroyed.
  virtual void OnDeviceGone() = 0;
  D3DPOOL Pool() const { return pool_; }
  Device* Owner() const { return device_; }

 protected:
  Device* device_;
  D3DPOOL pool_;

 private:
  friend class Device;
  Tracked* prev_ = nullptr;
  Tracked* next_ = nullptr;
};

class Texture;

enum class SurfaceKind { TextureLevel, BackBuffer, RenderTarget, DepthStencil, Image };

class Surface final : public IDirect3DSurface8, public Tracked {
 public:
  // A level of `container` (whose count it shares), or a stand-alone surface.
  Surface(Device* device, SurfaceKind kind, D3DFORMAT format, UINT width, UINT height, D3DPOOL pool,
          Texture* container, UINT level, D3DMULTISAMPLE_TYPE multiSample);
  ~Surface() override;

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT GetContainer(REFIID riid, void** container) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  void OnDeviceGone() override;
  // Implicit surfaces (back buffer, automatic depth) live as long as the device, whatever their count.
  void SetImplicit() { implicit_ = true; }
  bool Implicit() const { return implicit_; }

  SurfaceKind Kind() const { return kind_; }
  D3DFORMAT Format() const { return format_; }
  UINT Width() const { return width_; }
  UINT Height() const { return height_; }
  UINT Level() const { return level_; }
  Texture* Container() const { return container_; }
  // The GL texture drawn into (colour kinds) and the depth renderbuffer (depth kind).
  uint32_t GlTexture() const;
  uint32_t GlRenderbuffer() const { return glRenderbuffer_; }
  D3DMULTISAMPLE_TYPE MultiSample() const { return multiSample_; }
  // Colour kinds with a multisample type: the renderbuffer drawn into (glRenderbuffer_), else 0.
  uint32_t GlMultisampleColor() const { return kind_ == SurfaceKind::DepthStencil ? 0 : glRenderbuffer_; }

 private:
  bool Readable() const;
  SurfaceKind kind_;
  D3DFORMAT format_;
  UINT width_, height_;
  Texture* container_;
  UINT level_;
  D3DMULTISAMPLE_TYPE multiSample_;
  std::atomic<ULONG> refs_{0};
  bool implicit_ = false;
  uint32_t glTexture_ = 0;       // own texture of back buffers and render targets
  uint32_t glRenderbuffer_ = 0;  // depth-stencil, or a colour kind's multisample buffer
  std::vector<uint8_t> lockCopy_;  // image surfaces keep their pixels here; others while locked
  bool locked_ = false;
  RECT lockRect_{};
  DWORD lockFlags_ = 0;
};

class Texture final : public IDirect3DTexture8, public Tracked {
 public:
  Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~Texture() override;
  bool Valid() const { return glName_ != 0; }

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  DWORD SetPriority(DWORD priority) override;
  DWORD GetPriority() override;
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD SetLOD(DWORD lod) override;
  DWORD GetLOD() override { return lod_; }
  DWORD GetLevelCount() override { return levels_; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surfaceLevel) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }

  void OnDeviceGone() override;

  UINT LevelWidth(UINT level) const;
  UINT LevelHeight(UINT level) const;
  UINT LevelPitch(UINT level) const;
  D3DFORMAT Format() const { return format_; }
  DWORD Usage() const { return usage_; }
  uint32_t GlName() const { return glName_; }
  bool IsRenderTarget() const { return (usage_ & D3DUSAGE_RENDERTARGET) != 0; }

 private:
  UINT width_, height_, levels_;
  DWORD usage_;
  D3DFORMAT format_;
  DWORD priority_ = 0;
  DWORD lod_ = 0;
  std::atomic<ULONG> refs_{1};
  uint32_t glName_ = 0;
  std::vector<std::vector<uint8_t>> levelData_;  // CPU copy of each level (not for render targets)
  std::vector<std::unique_ptr<Surface>> surfaces_;
  std::vector<bool> locked_;
};

// Vertex and index buffers share everything but their description.
class BufferStore {
 public:
  explicit BufferStore(UINT size);
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
  HRESULT Unlock();  // uploads the locked range
  void Release();    // frees the GL buffer
  UINT Size() const { return static_cast<UINT>(bytes_.size()); }
  uint32_t GlName() const { return glName_; }
  const uint8_t* Bytes() const { return bytes_.data(); }
  bool Valid() const { return glName_ != 0; }
  bool Locked() const { return locked_; }
  // Moves on with every unlock that may have changed the contents.
  uint32_t Revision() const { return revision_; }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t revision_ = 1;
  uint32_t glName_ = 0;
  bool locked_ = false;
  UINT lockOffset_ = 0, lockSize_ = 0;
  DWORD lockFlags_ = 0;
};

// What vertex and index buffers share: counts, locks, the GL buffer.
template <class Interface>
class BufferResource : public Interface, public Tracked {
 public:
  BufferResource(Device* device, UINT length, DWORD usage, D3DPOOL pool, const IID& iid, D3DRESOURCETYPE type);
  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  DWORD SetPriority(DWORD priority) override;
  DWORD GetPriority() override { return priority_; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return type_; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  void OnDeviceGone() override;
  const BufferStore& Store() const { return store_; }

 protected:
  virtual ~BufferResource() = default;
  BufferStore store_;
  DWORD usage_;

 private:
  const IID& iid_;
  D3DRESOURCETYPE type_;
  DWORD priority_ = 0;
  std::atomic<ULONG> refs_{1};
};

class VertexBuffer final : public BufferResource<IDirect3DVertexBuffer8> {
 public:
  VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

 private:
  DWORD fvf_;
};

class IndexBuffer final : public BufferResource<IDirect3DIndexBuffer8> {
 public:
  IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
  D3DFORMAT Format() const { return format_; }
  // The largest index in the whole buffer, kept until the contents change; and in `count`
  // indices from `first`, which must lie inside the buffer.
  uint32_t LargestIndex();
  uint32_t LargestIndexIn(UINT first, UINT count) const;

 private:
  D3DFORMAT format_;
  uint32_t largest_ = 0;
  uint32_t largestRevision_ = 0;
};

bool SameIid(REFIID a, REFIID b);

}  // namespace d3d8impl
