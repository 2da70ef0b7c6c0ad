/*
 * Backs textures, buffers and format checks with plain memory so that code creating Direct3D 8
 * resources can be tested by inspecting what it asked for and wrote. Create calls append their
 * arguments to the device's vectors before deciding whether to fail, so refused requests show up
 * too. Each resource raises the device's live counter when built and lowers it on its last
 * Release. Locks read the device's lockFails flag at the moment of the call, so a test can flip it
 * after creation.
 */
#include "FakeDevice.h"

#include "PixelFormat.h"

namespace fenmarrow_test {

// The layer's own table: a byte count is a fact of the format, not something under test here.
uint32_t FakeBytesPerPixel(D3DFORMAT format) {
  // A zero from the table becomes 1, so a texture of such a format still gets storage.
  const uint32_t bytes = d3dx8::WritableBytesPerPixel(format);
  return bytes ? bytes : 1;
}

namespace {

// Halves the longer side until it reaches 1: for 8 x 2 the sides 8, 4 and 2 each add one to the
// initial 1, giving 4 levels.
UINT FullChainLength(UINT width, UINT height) {
  UINT count = 1;
  for (UINT side = width > height ? width : height; side > 1; side /= 2) ++count;
  return count;
}

// Allocation, LockRect and Pixel all take the row size from here and must agree. At 4 bytes per
// pixel, a width of 5 gives 22.
UINT Pitch(const FakeTexture::Level& level, D3DFORMAT format) { return level.width * FakeBytesPerPixel(format) + 2; }

}  // namespace

FakeTexture::FakeTexture(FakeDevice* owner, UINT width, UINT height, UINT count, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : FakeResource(&owner->live), device(owner), usage(usage), format(format), pool(pool) {
  const UINT full = FullChainLength(width, height);
  if (count == 0 || count > full) count = full;
  for (UINT i = 0; i < count; ++i) {
    Level l{width, height, {}};
    // The 0xcd fill lets a test tell bytes that were never written from ones written as zero.
    l.bytes.assign(static_cast<size_t>(Pitch(l, format)) * height, 0xcd);
    levels.push_back(l);
    // Each side stops at 1 on its own, so 8 x 2 continues as 4 x 1, 2 x 1, 1 x 1.
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
}

// Takes no reference, unlike GetDirect3D: the device's count is fixed, so a caller's Release has
// nothing to balance.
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
  // The level test comes first because the next one indexes with it. A second lock before
  // UnlockRect is refused.
  if (level >= levels.size() || levels[level].locked || rect || device->lockFails) return D3DERR_INVALIDCALL;
  levels[level].locked = true;
  locked->Pitch = static_cast<INT>(Pitch(levels[level], format));
  locked->pBits = levels[level].bytes.data();
  return D3D_OK;
}

HRESULT FakeTexture::UnlockRect(UINT level) {
  if (level >= levels.size() || !levels[level].locked) return D3DERR_INVALIDCALL;
  levels[level].locked = false;
  // Counted here rather than in LockRect, so a lock left open does not register as a write.
  ++levels[level].writes;
  return D3D_OK;
}

// Joins the bytes lowest first: 0x34, 0x12 in memory read as 0x1234. Arguments are not
// range-checked, so callers must stay inside the level.
uint32_t FakeTexture::Pixel(UINT level, UINT x, UINT y) const {
  const Level& l = levels[level];
  const uint32_t bpp = FakeBytesPerPixel(format);
  const uint8_t* p = l.bytes.data() + y * Pitch(l, format) + x * bpp;
  uint32_t v = 0;
  for (uint32_t i = 0; i < bpp; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

HRESULT FakeD3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                   D3DRESOURCETYPE resourceType, D3DFORMAT format) {
  checks.push_back({adapter, type, adapterFormat, usage, resourceType, format});
  return textureFormats.count(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

FakeDevice::FakeDevice() {
  d3d.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4};
  caps.MaxTextureWidth = 4096;
  caps.MaxTextureHeight = 4096;
}

// Callers must have released their resources by now, because a last Release still writes to this
// device's live counter.
FakeDevice::~FakeDevice() {
  for (FakeVertexBuffer* buffer : vertexBuffers) buffer->Release();
  for (FakeIndexBuffer* buffer : indexBuffers) buffer->Release();
}

HRESULT FakeDevice::GetDirect3D(IDirect3D8** out) {
  // The object is a member, so its Release only counts down and deletes nothing; tests can compare
  // refs to find a leaked reference.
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

HRESULT FakeDevice::GetViewport(D3DVIEWPORT8* out) {
  *out = viewport;
  return D3D_OK;
}

HRESULT FakeDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* out) {
  // Any other state leaves the output untouched.
  if (state == D3DTS_VIEW) *out = view;
  else if (state == D3DTS_PROJECTION) *out = projection;
  else return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT FakeDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture8** texture) {
  creates.push_back({width, height, levels, usage, format, pool});
  if (FAILED(createResult)) return createResult;
  *texture = new FakeTexture(this, width, height, levels, usage, format, pool);
  return D3D_OK;
}

HRESULT FakeDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD, D3DPOOL pool, IDirect3DVertexBuffer8** out) {
  vertexBufferLengths.push_back(length);
  *out = nullptr;
  if (createFails || usage != 0 || pool != D3DPOOL_MANAGED) return D3DERR_OUTOFVIDEOMEMORY;
  auto* buffer = new FakeVertexBuffer(&live, length, &lockFails);
  // The second reference is the device's own, so tests can read the bytes after the caller has
  // released the buffer. It also means live keeps counting the buffer until the device is
  // destroyed.
  buffer->AddRef();
  vertexBuffers.push_back(buffer);
  *out = buffer;
  return D3D_OK;
}

HRESULT FakeDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** out) {
  indexBufferLengths.push_back(length);
  *out = nullptr;
  if (createFails || usage != 0 || format != D3DFMT_INDEX16 || pool != D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  auto* buffer = new FakeIndexBuffer(&live, length, &lockFails);
  buffer->AddRef();
  indexBuffers.push_back(buffer);
  *out = buffer;
  return D3D_OK;
}

HRESULT FakeDevice::CreateDepthStencilSurface(UINT width, UINT, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                              IDirect3DSurface8** out) {
  depthSurfaceSides.push_back(width);
  *out = nullptr;
  if (createFails || format != D3DFMT_D16 || multiSample != D3DMULTISAMPLE_NONE) return D3DERR_OUTOFVIDEOMEMORY;
  *out = new FakeSurface(&live);
  return D3D_OK;
}

HRESULT FakeDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  // The pointer is logged without a reference, so once the texture is released it is good only for
  // comparison.
  textureBindings.push_back({stage, texture});
  return D3D_OK;
}

HRESULT FakeDevice::SetVertexShader(DWORD handle) {
  vertexShaders.push_back(handle);
  return D3D_OK;
}

HRESULT FakeDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  streams.push_back({stream, buffer, stride});
  return D3D_OK;
}

HRESULT FakeDevice::SetIndices(IDirect3DIndexBuffer8* buffer, UINT) {
  indices.push_back(buffer);
  return D3D_OK;
}

}  // namespace fenmarrow_test
