// About 200,000 textured, lit triangles in 50 draw calls: small triangles in a grid over the
// view, a different patch per draw; optionally with texture-stage states (plain GL: the
// program) changing on every draw.
#include <cmath>
#include <cstring>

#include "BenchScene.h"

namespace bench {
namespace {

// 50 draws of 4,000 triangles give the 200,000 that Triangles() reports on both sides. The buffer
// arrays and draw loops take their sizes from these two constants, so both sides change together.
constexpr int kDraws = 50;
constexpr int kTrianglesPerDraw = 4000;

// Eight packed floats, 32 bytes, in the order kFvf implies. PlainGrid::Frame writes the offsets 12
// (normal) and 24 (u, v) by hand, so a moved or added field means changing kFvf and those offsets
// too.
struct Vertex {  // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1
  float x, y, z, nx, ny, nz, u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// The grid stays just inside the view: geometry on the exact edge would measure the driver's
// clipper, not the layer.
std::vector<Vertex> DrawVertices(int draw) {
  std::vector<Vertex> v;
  v.reserve(kTrianglesPerDraw * 3);
  const int columns = 80;
  for (int t = 0; t < kTrianglesPerDraw; ++t) {
    // There are 80 x 60 = 4,800 cells and a draw takes 4,000 consecutive ones, so no cell repeats
    // within a draw. Each draw starts 37 cells further on and wraps: draw 49 starts at 1,813, runs
    // to 4,799 and ends with 0 to 1,012.
    const int cell = (t + draw * 37) % (columns * 60);
    const float x = -0.98f + 1.96f * static_cast<float>(cell % columns) / columns;
    const float y = -0.98f + 1.96f * static_cast<float>(cell / columns) / 60.0f;
    // Both legs of a triangle are 0.0245 long, about 9.8 x 7.4 pixels. Depth climbs from 0.30 to
    // 0.49 and restarts every 20 draws, so where draw 20 covers draw 0 it has equal depth and
    // needs a test that lets equal values pass.
    const float s = 1.96f / columns, z = 0.3f + 0.01f * static_cast<float>(draw % 20);
    // The tilt is shared by a triangle's three corners, so its lighting is flat, but it differs
    // between neighbours: the light's cosine term moves between about 0.75 and 0.94.
    const float n = 0.3f * std::sin(static_cast<float>(t));
    v.push_back({x, y, z, n, 0, -1, 0, 0});
    v.push_back({x + s, y, z, n, 0, -1, 1, 0});
    v.push_back({x, y + s, z, n, 0, -1, 0, 1});
  }
  return v;
}

class LayerGrid final : public Scene {
 public:
  explicit LayerGrid(bool changeStages) : changeStages_(changeStages) {}
  ~LayerGrid() override {
    // A Direct3D 8 device holds references to what is bound, so the texture and the stream are
    // unbound before the buffers and textures are released. The device itself goes later, with d_,
    // after this body has run.
    if (d_.device) {
      d_.device->SetTexture(0, nullptr);
      d_.device->SetStreamSource(0, nullptr, 0);
    }
    for (auto* b : buffers_)
      if (b) b->Release();
    for (auto* t : textures_)
      if (t) t->Release();
  }

  bool Create() override {
    if (!d_.Create()) return false;
    IDirect3DDevice8* device = d_.device;
    for (int d = 0; d < kDraws; ++d) {
      const std::vector<Vertex> v = DrawVertices(d);
      buffers_[d] = LayerVertexBuffer(device, v.data(), static_cast<UINT>(v.size() * sizeof(Vertex)), kFvf);
    }
    for (int t = 0; t < 4; ++t) textures_[t] = LayerTexture(device, t, false);
    D3DMATERIAL8 material{};
    material.Diffuse = {0.9f, 0.9f, 0.9f, 1};
    material.Ambient = {0.5f, 0.5f, 0.5f, 1};
    device->SetMaterial(&material);
    SetSceneLight(device);
    // Direct3D's default filters are point sampling; linear matches the filters of the plain GL
    // textures.
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetVertexShader(kFvf);
    return true;
  }

  void Frame() override {
    IDirect3DDevice8* device = d_.device;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    for (int d = 0; d < kDraws; ++d) {
      // Even draws modulate and odd ones add. With 50 draws a frame ends on an odd one, so the
      // first draw of the next frame is a real change as well. Without changeStages_ the states
      // stay as Create left them.
      if (changeStages_) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, (d & 1) ? D3DTOP_ADD : D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, (d & 1) ? D3DTOP_SELECTARG2 : D3DTOP_SELECTARG1);
      }
      device->SetTexture(0, textures_[d & 3]);
      device->SetStreamSource(0, buffers_[d], sizeof(Vertex));
      // The count here is in triangles; glDrawArrays on the plain side takes vertices, three times
      // as many.
      device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, kTrianglesPerDraw);
    }
    device->EndScene();
    glFinish();  // the device's context is current
  }

  int Triangles() const override { return kDraws * kTrianglesPerDraw; }

 private:
  Device d_;
  bool changeStages_;
  IDirect3DVertexBuffer8* buffers_[kDraws] = {};
  IDirect3DTexture8* textures_[4] = {};
};

// The material and the light come as uniforms, as the layer's do: with literal colours the
// compiler sees a grey colour, sends one varying instead of three and bins a fifth less per
// triangle, which would measure the constants, not the layer.
const char* kPlainVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 3) in vec3 normal;
layout(location = 7) in vec2 uv;
uniform mat4 worldViewProjection;
uniform mat3 normalMatrix;
uniform vec3 lightDirection;
uniform vec3 lightDiffuse;
uniform vec4 matDiffuse, matAmbient;
uniform vec3 globalAmbient;
out vec4 color;
out vec2 texCoord;
void main() {
  float nl = max(dot(normalMatrix * normal, -lightDirection), 0.0);
  color = clamp(vec4(matAmbient.rgb * globalAmbient + matDiffuse.rgb * lightDiffuse * nl, matDiffuse.a), 0.0, 1.0);
  texCoord = uv;
  gl_Position = worldViewProjection * vec4(position, 1.0);
}
)";

// Counterpart of the layer's even draws. The material's alpha is 1, so multiplying the alphas
// gives the texture's alpha, as SELECTARG1 does.
const char* kPlainFragmentModulate = R"(#version 330 core
in vec4 color; in vec2 texCoord; uniform sampler2D tex; out vec4 result;
void main() { result = texture(tex, texCoord) * color; }
)";

// Counterpart of the odd draws: the colour sum is clamped and alpha comes from the lit colour
// alone, as with SELECTARG2.
const char* kPlainFragmentAdd = R"(#version 330 core
in vec4 color; in vec2 texCoord; uniform sampler2D tex; out vec4 result;
void main() { vec4 t = texture(tex, texCoord); result = vec4(clamp(t.rgb + color.rgb, 0.0, 1.0), color.a); }
)";

// The same scene drawn straight into a framebuffer object of the same size.
class PlainGrid final : public Scene {
 public:
  explicit PlainGrid(bool changePrograms) : changePrograms_(changePrograms) {}
  ~PlainGrid() override {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(kDraws, vbos_);
    glDeleteTextures(4, textures_);
    for (GLuint p : programs_) glDeleteProgram(p);
  }

  bool Create() override {
    if (!context_.Create()) return false;  // a device only for its GL context
    target_.Create();
    glGenVertexArrays(1, &vao_);
    // One vertex array object serves all 50 buffers and stays bound from here on; Frame only
    // points its attributes at another buffer.
    glBindVertexArray(vao_);
    glGenBuffers(kDraws, vbos_);
    for (int d = 0; d < kDraws; ++d) {
      const std::vector<Vertex> v = DrawVertices(d);
      glBindBuffer(GL_ARRAY_BUFFER, vbos_[d]);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
    }
    for (int t = 0; t < 4; ++t) textures_[t] = PlainTexture(t, false);
    programs_[0] = PlainProgram(kPlainVertex, kPlainFragmentModulate);
    programs_[1] = PlainProgram(kPlainVertex, kPlainFragmentAdd);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float length = std::sqrt(0.3f * 0.3f + 0.4f * 0.4f + 0.8f * 0.8f);
    // Uniform values belong to a program and glUniform writes to the one in use, so each program
    // is made current and given the full set.
    for (GLuint p : programs_) {
      glUseProgram(p);
      glUniformMatrix4fv(glGetUniformLocation(p, "worldViewProjection"), 1, GL_FALSE, identity);
      glUniformMatrix3fv(glGetUniformLocation(p, "normalMatrix"), 1, GL_FALSE, identity3);
      glUniform3f(glGetUniformLocation(p, "lightDirection"), 0.3f / length, -0.4f / length, 0.8f / length);
      glUniform3f(glGetUniformLocation(p, "lightDiffuse"), 1, 1, 1);
      glUniform4f(glGetUniformLocation(p, "matDiffuse"), 0.9f, 0.9f, 0.9f, 1);
      glUniform4f(glGetUniformLocation(p, "matAmbient"), 0.5f, 0.5f, 0.5f, 1);
      // Stands for the layer's ambient 0x20, which is 32 / 255, about 0.1255.
      glUniform3f(glGetUniformLocation(p, "globalAmbient"), 0.125f, 0.125f, 0.125f);
    }
    glEnable(GL_DEPTH_TEST);
    // GL's default, GL_LESS, would reject draws at equal depth, such as draw 20 over draw 0;
    // LEQUAL is Direct3D's default comparison.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    return true;
  }

  void Frame() override {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Create leaves the adding program in use, and so does a frame that changes programs. Without
    // this line the plain grid would add instead of modulate.
    glUseProgram(programs_[0]);
    for (int d = 0; d < kDraws; ++d) {
      if (changePrograms_) glUseProgram(programs_[d & 1]);
      glBindTexture(GL_TEXTURE_2D, textures_[d & 3]);
      glBindBuffer(GL_ARRAY_BUFFER, vbos_[d]);
      // An attribute pointer remembers the buffer bound when it is set, so binding vbos_[d] alone
      // would go on drawing the previous patch. Locations 0, 3 and 7 are those of kPlainVertex.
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

  int Triangles() const override { return kDraws * kTrianglesPerDraw; }

 private:
  // Members are destroyed in reverse order, so target_ goes first, while the device and its GL
  // context still exist.
  Device context_;
  PlainTarget target_;
  bool changePrograms_;
  GLuint vao_ = 0;
  GLuint vbos_[kDraws] = {};
  GLuint textures_[4] = {};
  GLuint programs_[2] = {};
};

}  // namespace

std::unique_ptr<Scene> MakeLayerGrid(bool changeStages) { return std::make_unique<LayerGrid>(changeStages); }
std::unique_ptr<Scene> MakePlainGrid(bool changePrograms) { return std::make_unique<PlainGrid>(changePrograms); }

}  // namespace bench
