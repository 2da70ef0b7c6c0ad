/*
 * Plays a Direct3D device in memory for the tests. Calls are logged in vectors that a test reads
 * back, and createFails makes the creation methods here refuse. Each buffer gets the addresses of
 * live and lockFails, so a flag set after creation still reaches it. A created buffer carries one
 * reference for the caller and one for the device, which the destructor drops, so its bytes stay
 * readable after the caller has released it.
 */
#include "FakeDevice.h"

#include <gtest/gtest.h>

namespace managers_test {

HRESULT FakeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  // Level 0 is the one level offered; for another, desc stays unwritten.
  if (level != 0) return D3DERR_INVALIDCALL;
  *desc = D3DSURFACE_DESC{};
  desc->Width = width;
  desc->Height = height;
  return D3D_OK;
}

FakeDevice::~FakeDevice() {
  // Drops the reference taken at creation; the caller's own must be released separately.
  for (FakeVertexBuffer* buffer : vertexBuffers) buffer->Release();
  for (FakeIndexBuffer* buffer : indexBuffers) buffer->Release();
}

HRESULT FakeDevice::GetDeviceCaps(D3DCAPS8* out) {
  *out = caps;
  return D3D_OK;
}

HRESULT FakeDevice::GetViewport(D3DVIEWPORT8* out) {
  *out = viewport;
  return D3D_OK;
}

HRESULT FakeDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD, D3DPOOL pool, IDirect3DVertexBuffer8** out) {
  // Logged before the checks, so refused attempts show up too.
  vertexBufferLengths.push_back(length);
  *out = nullptr;
  // Usage other than 0 or a pool other than managed is refused, which makes a wrong request fail
  // the test.
  if (createFails || usage != 0 || pool != D3DPOOL_MANAGED) return D3DERR_OUTOFVIDEOMEMORY;
  auto* buffer = new FakeVertexBuffer(&live, length, &lockFails);
  // The device's own reference, on top of the one handed out.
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
  // Just the width is kept, and the height is ignored. The surface made below gets no device
  // reference, so the caller alone owns it.
  depthSurfaceSides.push_back(width);
  *out = nullptr;
  if (createFails || format != D3DFMT_D16 || multiSample != D3DMULTISAMPLE_NONE) return D3DERR_OUTOFVIDEOMEMORY;
  *out = new FakeSurface(&live);
  return D3D_OK;
}

HRESULT FakeDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* out) {
  // For other states out is left as it was.
  if (state == D3DTS_VIEW) *out = view;
  else if (state == D3DTS_PROJECTION) *out = projection;
  else return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT FakeDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  // Logs the bare pointer without taking a reference.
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

void ExpectQuad(const BYTE* bytes, const QuadCorner (&corners)[4], DWORD colour) {
  const auto* v = reinterpret_cast<const ScreenVertex*>(bytes);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(::testing::Message() << "vertex " << i);
    // Positions come out of arithmetic and get rounding tolerance; the texture point is compared
    // exactly.
    EXPECT_FLOAT_EQ(v[i].x, corners[i].x);
    EXPECT_FLOAT_EQ(v[i].y, corners[i].y);
    EXPECT_EQ(v[i].u, corners[i].u);
    EXPECT_EQ(v[i].v, corners[i].v);
    EXPECT_EQ(v[i].colour, colour);
    EXPECT_EQ(v[i].z, 0.99f) << "z is the creator's";
    EXPECT_EQ(v[i].rhw, 1.0f) << "rhw is the creator's";
  }
}

}  // namespace managers_test
