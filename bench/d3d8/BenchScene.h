// What the device benchmark's scenes share: a scene drawn once through the layer and once in
// plain OpenGL, each frame ending in glFinish so that the driver's work is inside the time.
#pragma once

#include <d3d8.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Gl.h"

namespace bench {

constexpr UINT kWidth = 800, kHeight = 600;

// One way of drawing one scene. Create builds everything outside the timed loop; Frame draws
// one frame and waits for the driver to finish it.
class Scene {
 public:
  virtual ~Scene() = default;
  virtual bool Create() = 0;
  virtual void Frame() = 0;
  virtual int Triangles() const = 0;
};

// A headless 800 x 600 device with a D24X8 depth buffer; its GL context stays current.
struct Device {
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  bool Create();
  ~Device();
};

// The scenes' one light: white, directional along (0.3, -0.4, 0.8), with ambient 0x202020 and
// no culling (the plain GL side has the same numbers in its uniforms).
void SetSceneLight(IDirect3DDevice8* device);

// 64 x 64 opaque noise, different per seed, as BGRA words.
std::vector<uint32_t> TexturePixels(int seed);
// A managed 64 x 64 X8R8G8B8 texture (or A8R8G8B8 with an alpha pattern) of TexturePixels(seed).
IDirect3DTexture8* LayerTexture(IDirect3DDevice8* device, int seed, bool alpha);
// A vertex buffer or index buffer holding `bytes`.
IDirect3DVertexBuffer8* LayerVertexBuffer(IDirect3DDevice8* device, const void* bytes, UINT size, DWORD fvf);
IDirect3DIndexBuffer8* LayerIndexBuffer(IDirect3DDevice8* device, const uint16_t* indices, UINT count);

// Plain GL: a linked program, a texture of TexturePixels(seed) with linear filters, and a
// framebuffer object of the device's size with colour and depth.
GLuint PlainProgram(const char* vertexSource, const char* fragmentSource);
GLuint PlainTexture(int seed, bool alpha);
struct PlainTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  void Create();
  ~PlainTarget();
};

// The benchmark's scenes, each drawn both ways.
std::unique_ptr<Scene> MakeLayerGrid(bool changeStages);
std::unique_ptr<Scene> MakePlainGrid(bool changePrograms);
std::unique_ptr<Scene> MakeLayerMixed();
std::unique_ptr<Scene> MakePlainMixed();

}  // namespace bench
