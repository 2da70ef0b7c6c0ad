// About 200,000 textured, lit triangles in 50 draw calls at 800 x 600: through the layer, and
// the same scene in plain OpenGL in the same process; once more with texture-stage states that
// change on every draw. Run headless (the offscreen driver, llvmpipe or a GPU).
#include <benchmark/benchmark.h>
#include <d3d8.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Gl.h"

namespace {

constexpr UINT kWidth = 800, kHeight = 600;
constexpr int kDraws = 50;
constexpr int kTrianglesPerDraw = 4000;

struct Vertex {  // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1
  float x, y, z, nx, ny, nz, u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Small triangles in a grid over the view, a different patch per draw. The grid stays just
// inside the view: geometry on the exact edge would measure the driver's clipper, not the layer.
std::vector<Vertex> DrawVertices(int draw) {
  std::vector<Vertex> v;
  v.reserve(kTrianglesPerDraw * 3);
  const int columns = 80;
  for (int t = 0; t < kTrianglesPerDraw; ++t) {
    const int cell = (t + draw * 37) % (columns * 60);
    const float x = -0.98f + 1.96f * static_cast<float>(cell % columns) / columns;
    const float y = -0.98f + 1.96f * static_cast<float>(cell / columns) / 60.0f;
    const float s = 1.96f / columns, z = 0.3f + 0.01f * static_cast<float>(draw % 20);
    const float n = 0.3f * std::sin(static_cast<float>(t));
    v.push_back({x, y, z, n, 0, -1, 0, 0});
    v.push_back({x + s, y, z, n, 0, -1, 1, 0});
    v.push_back({x, y + s, z, n, 0, -1, 0, 1});
  }
  return v;
}

std::vector<uint32_t> TexturePixels(int seed) {
  std::vector<uint32_t> p(64 * 64);
  for (int i = 0; i < 64 * 64; ++i) p[i] = 0xFF000000u | static_cast<uint32_t>((i * 2654435761u + seed * 977u) & 0xFFFFFF);
  return p;
}

struct LayerScene {
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  IDirect3DVertexBuffer8* buffers[kDraws] = {};
  IDirect3DTexture8* textures[4] = {};

  bool Create() {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (d3d == nullptr) return false;
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24X8;
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
    if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device) != D3D_OK)
      return false;
    for (int d = 0; d < kDraws; ++d) {
      const std::vector<Vertex> v = DrawVertices(d);
      const UINT bytes = static_cast<UINT>(v.size() * sizeof(Vertex));
      device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, &buffers[d]);
      BYTE* data = nullptr;
      buffers[d]->Lock(0, 0, &data, 0);
      std::memcpy(data, v.data(), bytes);
      buffers[d]->Unlock();
    }
    for (int t = 0; t < 4; ++t) {
      device->CreateTexture(64, 64, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &textures[t]);
      D3DLOCKED_RECT locked{};
      textures[t]->LockRect(0, &locked, nullptr, 0);
      const std::vector<uint32_t> pixels = TexturePixels(t);
      for (int y = 0; y < 64; ++y) std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &pixels[y * 64], 256);
      textures[t]->UnlockRect(0);
    }
    D3DMATERIAL8 material{};
    material.Diffuse = {0.9f, 0.9f, 0.9f, 1};
    material.Ambient = {0.5f, 0.5f, 0.5f, 1};
    device->SetMaterial(&material);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0.3f, -0.4f, 0.8f};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetVertexShader(kFvf);
    return true;
  }

  void Frame(bool changeStages) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    for (int d = 0; d < kDraws; ++d) {
      if (changeStages) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, (d & 1) ? D3DTOP_ADD : D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, (d & 1) ? D3DTOP_SELECTARG2 : D3DTOP_SELECTARG1);
      }
      device->SetTexture(0, textures[d & 3]);
      device->SetStreamSource(0, buffers[d], sizeof(Vertex));
      device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, kTrianglesPerDraw);
    }
    device->EndScene();
    glFinish();  // the device's context is current
  }

  ~LayerScene() {
    if (device) {
      device->SetTexture(0, nullptr);
      device->SetStreamSource(0, nullptr, 0);
    }
    for (auto* b : buffers)
      if (b) b->Release();
    for (auto* t : textures)
      if (t) t->Release();
    if (device) device->Release();
    if (d3d) d3d->Release();
  }
};

const char* kPlainVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 3) in vec3 normal;
layout(location = 7) in vec2 uv;
uniform mat4 worldViewProjection;
uniform vec3 lightDirection;
out vec4 color;
out vec2 texCoord;
void main() {
  float nl = max(dot(normalize(normal), -lightDirection), 0.0);
  color = vec4(clamp(vec3(0.9) * nl + vec3(0.5) * vec3(0.125), 0.0, 1.0), 1.0);
  texCoord = uv;
  gl_Position = worldViewProjection * vec4(position, 1.0);
}
)";

const char* kPlainFragmentModulate = R"(#version 330 core
in vec4 color; in vec2 texCoord; uniform sampler2D tex; out vec4 result;
void main() { result = texture(tex, texCoord) * color; }
)";

const char* kPlainFragmentAdd = R"(#version 330 core
in vec4 color; in vec2 texCoord; uniform sampler2D tex; out vec4 result;
void main() { vec4 t = texture(tex, texCoord); result = vec4(clamp(t.rgb + color.rgb, 0.0, 1.0), color.a); }
)";

GLuint Program(const char* vs, const char* fs) {
  GLuint program = glCreateProgram();
  for (auto [kind, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  return program;
}

// The same scene drawn straight into a framebuffer object of the same size.
struct PlainScene {
  LayerScene context;  // a device only for its GL context
  GLuint fbo = 0, color = 0, depth = 0, vao = 0;
  GLuint vbos[kDraws] = {};
  GLuint textures[4] = {};
  GLuint programs[2] = {};

  bool Create() {
    if (!context.Create()) return false;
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
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(kDraws, vbos);
    for (int d = 0; d < kDraws; ++d) {
      const std::vector<Vertex> v = DrawVertices(d);
      glBindBuffer(GL_ARRAY_BUFFER, vbos[d]);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
    }
    glGenTextures(4, textures);
    for (int t = 0; t < 4; ++t) {
      glBindTexture(GL_TEXTURE_2D, textures[t]);
      const std::vector<uint32_t> pixels = TexturePixels(t);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    programs[0] = Program(kPlainVertex, kPlainFragmentModulate);
    programs[1] = Program(kPlainVertex, kPlainFragmentAdd);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (GLuint p : programs) {
      glUseProgram(p);
      glUniformMatrix4fv(glGetUniformLocation(p, "worldViewProjection"), 1, GL_FALSE, identity);
      glUniform3f(glGetUniformLocation(p, "lightDirection"), 0.3f, -0.4f, 0.8f);
    }
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    return true;
  }

  void Frame(bool changePrograms) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(programs[0]);
    for (int d = 0; d < kDraws; ++d) {
      if (changePrograms) glUseProgram(programs[d & 1]);
      glBindTexture(GL_TEXTURE_2D, textures[d & 3]);
      glBindBuffer(GL_ARRAY_BUFFER, vbos[d]);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
      glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
      glVertexAttribPointer(7, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
      glEnableVertexAttribArray(0);
      glEnableVertexAttribArray(3);
      glEnableVertexAttribArray(7);
      glDrawArrays(GL_TRIANGLES, 0, kTrianglesPerDraw * 3);
    }
    glFinish();
  }

  ~PlainScene() {
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &color);
    glDeleteRenderbuffers(1, &depth);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(kDraws, vbos);
    glDeleteTextures(4, textures);
    for (GLuint p : programs) glDeleteProgram(p);
  }
};

void BM_Layer(benchmark::State& state) {
  LayerScene scene;
  if (!scene.Create()) {
    state.SkipWithError("no device");
    return;
  }
  const bool change = state.range(0) != 0;
  scene.Frame(change);  // builds the programs
  for (auto _ : state) scene.Frame(change);
  state.counters["triangles"] = kDraws * kTrianglesPerDraw;
}

void BM_PlainGl(benchmark::State& state) {
  PlainScene scene;
  if (!scene.Create()) {
    state.SkipWithError("no device");
    return;
  }
  const bool change = state.range(0) != 0;
  scene.Frame(change);
  for (auto _ : state) scene.Frame(change);
  state.counters["triangles"] = kDraws * kTrianglesPerDraw;
}

// Argument 1: every draw changes its texture-stage states (plain GL: its program).
BENCHMARK(BM_Layer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainGl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
