/*
 * Backs texture creation with plain memory. CreateTexture logs the request, then either answers
 * with the preset failure or hands out a texture whose mip levels are byte vectors. LockRect gives
 * a pointer straight into a level, and Pixel reads the same bytes back so that a test can check
 * what was written. Textures add themselves to and take themselves off the device's live count, so
 * the device has to outlive them.
 */
#include "FakeDevice.h"

#include "PixelFormat.h"

namespace d3dx8test {

// The layer's own table: a byte count is a fact of the format, not something under test here.
uint32_t FakeBytesPerPixel(D3DFORMAT format) {
  const uint32_t bytes = d3dx8::WritableBytesPerPixel(format);
  // A format without a size in the table counts as one byte, so a level still gets storage and a
  // pitch.
  return bytes ? bytes : 1;
}

FakeTexture::FakeTexture(FakeDevice* owner, UINT width, UINT height, UINT count, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : device(owner), usage(usage), format(format), pool(pool) {
  for (UINT i = 0; i < count; ++i) {
    Level l{width, height, {}};
    // An odd pitch (two bytes of slack per row) catches writers that ignore it.
    l.bytes.assign((static_cast<size_t>(width) * FakeBytesPerPixel(format) + 2) * height, 0xcd);
    levels.push_back(l);
    // Each side halves on its own and stops at 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
  ++device->liveTextures;
}

ULONG FakeTexture::Release() {
  // Kept in a local because the object may be gone by the time the count is returned.
  const ULONG left = --refs;
  if (left == 0) {
    --device->liveTextures;
    delete this;
  }
  return left;
}

HRESULT FakeTexture::GetDevice(IDirect3DDevice8** out) {
  *out = device;
  return D3D_OK;
}

HRESULT FakeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= levels.size()) return D3DERR_INVALIDCALL;
  *desc = D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, usage, pool, static_cast<UINT>(levels[level].bytes.size()),
                          D3DMULTISAMPLE_NONE, levels[level].width, levels[level].height};
  return D3D_OK;
}

HRESULT FakeTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  // A level can be locked only once at a time and only as a whole; a rectangle is refused.
  if (level >= levels.size() || levels[level].locked || rect || device->lockFails) return D3DERR_INVALIDCALL;
  levels[level].locked = true;
  locked->Pitch = static_cast<INT>(levels[level].width * FakeBytesPerPixel(format) + 2);
  locked->pBits = levels[level].bytes.data();
  return D3D_OK;
}

HRESULT FakeTexture::UnlockRect(UINT level) {
  if (level >= levels.size() || !levels[level].locked) return D3DERR_INVALIDCALL;
  levels[level].locked = false;
  ++levels[level].writes;
  return D3D_OK;
}

uint32_t FakeTexture::Pixel(UINT level, UINT x, UINT y) const {
  const Level& l = levels[level];
  const uint32_t bpp = FakeBytesPerPixel(format);
  // The row step has to equal the pitch LockRect reports: 3 pixels of 4 bytes give 14. Level, x
  // and y must lie inside the texture.
  const uint8_t* p = l.bytes.data() + y * (l.width * bpp + 2) + x * bpp;
  uint32_t v = 0;
  for (uint32_t i = 0; i < bpp; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

HRESULT FakeD3D::CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT format) {
  return owner->textureFormats.count(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

FakeDevice::FakeDevice() {
  textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4};
  caps.MaxTextureWidth = 4096;
  caps.MaxTextureHeight = 4096;
}

HRESULT FakeDevice::GetDirect3D(IDirect3D8** out) {
  // The caller owes a Release for this reference.
  d3d.AddRef();
  *out = &d3d;
  return D3D_OK;
}

HRESULT FakeDevice::GetDeviceCaps(D3DCAPS8* out) {
  *out = caps;
  return D3D_OK;
}

HRESULT FakeDevice::GetDisplayMode(D3DDISPLAYMODE* mode) {
  *mode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
  return D3D_OK;
}

HRESULT FakeDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) {
  *params = D3DDEVICE_CREATION_PARAMETERS{0, D3DDEVTYPE_HAL, nullptr, 0};
  return D3D_OK;
}

HRESULT FakeDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture8** texture) {
  // Logged before the failure check, so refused requests show up too.
  creates.push_back({width, height, levels, usage, format, pool});
  if (FAILED(createResult)) return createResult;
  UINT full = 1;
  // Counts the levels down to 1 x 1 from the longer side: 16 x 4 passes 16, 8, 4, 2 and gives 5. A
  // request for 0 or for more than 5 levels then gets 5.
  for (UINT side = width > height ? width : height; side > 1; side /= 2) ++full;
  *texture = new FakeTexture(this, width, height, levels == 0 || levels > full ? full : levels, usage, format, pool);
  return D3D_OK;
}

}  // namespace d3dx8test
