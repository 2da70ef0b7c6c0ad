/*
 * Builds the pieces of a benchmark scene in two ways: through Direct3D 8 (device, light, textures,
 * vertex and index buffers) and directly in OpenGL (program, textures, an off-screen target). Both
 * texture functions take their texels from Pixels, so equal seeds give equal images on either
 * side, and the back buffer and the off-screen target have the same size. The GL functions need a
 * current context and leave what they made bound or in use. The textures and buffers returned by
 * the Direct3D functions are the caller's to release.
 */
#include "BenchScene.h"

#include <cstring>
#include <utility>

namespace bench {

bool Device::Create() {
  d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (d3d == nullptr) return false;
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = kWidth;
  p.BackBufferHeight = kHeight;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D24X8;
  // No window is created here: the handle is a fixed made-up number, so the Direct3D behind it
  // must not depend on a real window.
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
  return d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device) == D3D_OK;
}

void SetSceneLight(IDirect3DDevice8* device) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0.3f, -0.4f, 0.8f};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

Device::~Device() {
  if (device) device->Release();
  if (d3d) d3d->Release();
}

std::vector<uint32_t> TexturePixels(int seed) {
  std::vector<uint32_t> p(64 * 64);
  // The product wraps at 32 bits, and the low 24 bits of the sum become the colour under full
  // alpha: seed 1 at i = 0 gives 977, so 0xFF0003D1.
  for (int i = 0; i < 64 * 64; ++i) p[i] = 0xFF000000u | static_cast<uint32_t>((i * 2654435761u + seed * 977u) & 0xFFFFFF);
  return p;
}

namespace {

// Alpha textures are opaque in a checker of 8 x 8 cells and a quarter opaque elsewhere, so
// the alpha test throws away half the pixels.
std::vector<uint32_t> Pixels(int seed, bool alpha) {
  std::vector<uint32_t> p = TexturePixels(seed);
  if (alpha)
    for (int i = 0; i < 64 * 64; ++i)
      if ((((i % 64) / 8) + ((i / 64) / 8)) & 1) p[i] = (p[i] & 0xFFFFFF) | 0x40000000u;
  return p;
}

}  // namespace

IDirect3DTexture8* LayerTexture(IDirect3DDevice8* device, int seed, bool alpha) {
  IDirect3DTexture8* texture = nullptr;
  if (device->CreateTexture(64, 64, 1, 0, alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture) !=
      D3D_OK)
    return nullptr;
  D3DLOCKED_RECT locked{};
  texture->LockRect(0, &locked, nullptr, 0);
  const std::vector<uint32_t> pixels = Pixels(seed, alpha);
  // Pitch may be wider than the 256 bytes of 64 four-byte texels, so rows are copied one at a
  // time.
  for (int y = 0; y < 64; ++y) std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &pixels[y * 64], 256);
  texture->UnlockRect(0);
  return texture;
}

IDirect3DVertexBuffer8* LayerVertexBuffer(IDirect3DDevice8* device, const void* bytes, UINT size, DWORD fvf) {
  IDirect3DVertexBuffer8* buffer = nullptr;
  if (device->CreateVertexBuffer(size, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &buffer) != D3D_OK) return nullptr;
  BYTE* data = nullptr;
  // Offset and size of 0 lock the whole buffer. The bytes are copied, so the caller's array may go
  // afterwards.
  buffer->Lock(0, 0, &data, 0);
  std::memcpy(data, bytes, size);
  buffer->Unlock();
  return buffer;
}

IDirect3DIndexBuffer8* LayerIndexBuffer(IDirect3DDevice8* device, const uint16_t* indices, UINT count) {
  IDirect3DIndexBuffer8* buffer = nullptr;
  // `count` is in indices, the buffer in bytes: 36 indices need 72.
  const UINT size = count * 2;
  if (device->CreateIndexBuffer(size, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer) != D3D_OK)
    return nullptr;
  BYTE* data = nullptr;
  buffer->Lock(0, 0, &data, 0);
  std::memcpy(data, indices, size);
  buffer->Unlock();
  return buffer;
}

GLuint PlainProgram(const char* vs, const char* fs) {
  GLuint program = glCreateProgram();
  for (auto [kind, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  // glUniform1i writes to the program in use, so this must come before the sampler loop. There
  // "tex" gets unit 0 and "detail" unit 1; a name the linked program does not have gives -1 and is
  // skipped.
  glUseProgram(program);
  const GLint samplers[2] = {glGetUniformLocation(program, "tex"), glGetUniformLocation(program, "detail")};
  for (GLint unit = 0; unit < 2; ++unit)
    if (samplers[unit] >= 0) glUniform1i(samplers[unit], unit);
  return program;
}

GLuint PlainTexture(int seed, bool alpha) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const std::vector<uint32_t> pixels = Pixels(seed, alpha);
  // In little-endian memory 0xAARRGGBB lies as B, G, R, A, hence GL_BGRA.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  return texture;
}

void PlainTarget::Create() {
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  glViewport(0, 0, kWidth, kHeight);
}

PlainTarget::~PlainTarget() {
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &color);
  glDeleteRenderbuffers(1, &depth);
}

}  // namespace bench
