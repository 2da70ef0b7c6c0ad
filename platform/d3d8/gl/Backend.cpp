/*
 * Draws Direct3D 8 device state with OpenGL 3.3. Draw applies the state groups marked dirty, finds
 * or builds the GLSL program for that state, uploads the uniform groups whose serial numbers have
 * moved on, then binds the vertex inputs and issues the call. Much of the GL state goes through a
 * shared cache that skips repeated settings, so code that binds behind it must invalidate it or
 * put the binding back. Surfaces are stored top row first, and Present flips them into the window.
 * Init must succeed before anything else is used, with the GL context current.
 */
#include "Backend.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "Debug.h"
#include "Device.h"
#include "GlEnums.h"
#include "GlStateCache.h"
#include "MatrixMath.h"
#include "Resources.h"
#include "ShaderGen.h"

namespace d3d8gl {

using d3d8impl::DeviceState;

// The glGen calls write straight into uint32_t members through their addresses, which compiles and
// works only while both types are the same.
static_assert(std::is_same_v<GLuint, uint32_t>, "Backend.h holds GL names as uint32_t");

// One linked GL program with what is needed to feed it: its uniform locations and a record of the
// state it last received. Uniform values belong to a program, so this record is kept per program
// and not once for the device. There is no destructor that frees the GL object; Backend deletes
// it.
struct Program {
  GLuint program = 0;
  bool programmable = false;
  // For each uniform group, the state serial last uploaded to this program. 0 means not uploaded
  // yet.
  uint32_t seen[d3d8impl::kUniformGroupCount] = {};
  // Slots in the device's light table, in the order the shader's light arrays take them; the first
  // lightCount entries count. ProgramFor rewrites this for each draw.
  int lightOrder[d3d8impl::kMaxActiveLights] = {};
  int lightCount = 0;
  // The order the light uniforms were last uploaded in, compared with lightOrder to notice that
  // other lights now use the same program.
  int uploadedLightOrder[d3d8impl::kMaxActiveLights] = {};
  // Uniform locations from here on. -1 means the linked program has no such active uniform, and
  // the upload functions then skip it.
  GLint worldView = -1, projection = -1, worldViewProjection = -1, normalMatrix = -1, texMatrix = -1, viewportRhw = -1;
  GLint matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1, matPower = -1, globalAmbient = -1;
  GLint lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1, lightPosition = -1, lightDirection = -1;
  GLint lightAttenuation = -1, lightSpot = -1, fogParams = -1, pointSize = -1, positionFixup = -1, clipPlane = -1;
  GLint textureFactor = -1, bumpMat = -1, alphaRef = -1, fogColor = -1, constants = -1;
};

namespace {

// Returns 0 on failure, after logging the GLSL error together with the whole source; a log longer
// than the buffer is cut short. On success the caller owns the shader.
GLuint Compile(GLenum kind, const std::string& source) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    ERR("d3d8", "GLSL compile failed: %s\n%s", log, text);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Both shaders are compiled before either result is looked at, so one run logs the errors of both.
// Returns 0 on any failure with nothing left allocated.
GLuint Link(const std::string& vertexSource, const std::string& fragmentSource) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
  if (vs == 0 || fs == 0) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting a shader that is still attached only marks it; GL keeps it until the program goes, so
  // the program becomes the sole owner.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    ERR("d3d8", "GLSL link failed: %s", log);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// D3DCOLOR packs alpha in the top byte, then red, green and blue; the output is in GL's red,
// green, blue, alpha order. 0x80FF0000 becomes (1, 0, 0, 0.502).
void ColorToVec4(D3DCOLOR c, float out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

void Vec4(GLint location, const D3DCOLORVALUE& c) {
  if (location >= 0) glUniform4f(location, c.r, c.g, c.b, c.a);
}

// One triangle that covers the window, made from gl_VertexID without any vertex buffer: vertices
// 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3). The parts beyond 1 are clipped, and uv runs from
// 0 to 1 over what remains.
const char* kPresentVertex = R"(#version 330 core
out vec2 uv;
void main() {
  vec2 p = vec2((gl_VertexID & 1) * 4.0 - 1.0, (gl_VertexID & 2) * 2.0 - 1.0);
  uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The back buffer is stored top row first; the window's row 0 is its bottom.
const char* kPresentFragment = R"(#version 330 core
in vec2 uv;
uniform sampler2D frame;
uniform sampler2D gamma;
out vec4 color;
void main() {
  vec3 c = texture(frame, vec2(uv.x, 1.0 - uv.y)).rgb;
  vec3 i = floor(clamp(c, 0.0, 1.0) * 255.0 + 0.5);
  color = vec4(texelFetch(gamma, ivec2(int(i.r), 0), 0).r, texelFetch(gamma, ivec2(int(i.g), 0), 0).g,
               texelFetch(gamma, ivec2(int(i.b), 0), 0).b, 1.0);
}
)";

}  // namespace

Backend::Backend() : cache_(std::make_unique<GlStateCache>()) {}

// The GL context must still be current here. Programs are deleted by hand because dropping the map
// frees just the Program records, not the GL objects they name.
Backend::~Backend() {
  for (auto& entry : programs_) glDeleteProgram(entry.second->program);
  for (const FramebufferEntry& f : framebuffers_) glDeleteFramebuffers(1, &f.fbo);
  glDeleteSamplers(d3d8impl::kMaxStages, samplers_);
  if (streamBuffer_) glDeleteBuffers(1, &streamBuffer_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (presentProgram_) glDeleteProgram(presentProgram_);
  if (gammaTexture_) glDeleteTextures(1, &gammaTexture_);
  if (presentSampler_) glDeleteSamplers(1, &presentSampler_);
  if (nearestSampler_) glDeleteSamplers(1, &nearestSampler_);
}

// Creates the objects that live as long as the backend and sets the state that holds for all
// draws. Returns false when the present program does not build or GL reports an error.
bool Backend::Init() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &streamBuffer_);
  glGenSamplers(d3d8impl::kMaxStages, samplers_);
  glGenTextures(1, &gammaTexture_);
  glBindTexture(GL_TEXTURE_2D, gammaTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);  // one level: complete for texelFetch
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenSamplers(1, &presentSampler_);
  glSamplerParameteri(presentSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(presentSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(presentSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(presentSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenSamplers(1, &nearestSampler_);
  glSamplerParameteri(nearestSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(nearestSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  presentProgram_ = Link(kPresentVertex, kPresentFragment);
  if (presentProgram_ == 0) return false;
  // Sampler uniforms can be set only on the program in use. Unit 0 carries the frame and unit 1
  // the gamma table, the units DrawThroughRamp binds them to.
  glUseProgram(presentProgram_);
  glUniform1i(glGetUniformLocation(presentProgram_, "frame"), 0);
  glUniform1i(glGetUniformLocation(presentProgram_, "gamma"), 1);
  glUseProgram(0);
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex, as Direct3D
  // Core profile draws need a vertex array object. This single one serves all draws, and it also
  // holds the attribute enables that enabledAttributes_ mirrors.
  cache_->BindVertexArray(vao_);
  // Lets the vertex shader set the point size; without it GL would use the fixed glPointSize
  // value.
  cache_->Enable(GL_PROGRAM_POINT_SIZE, true);
  // glGetError also returns an error raised before Init and not yet fetched, so such a leftover
  // makes Init fail as well.
  return glGetError() == GL_NO_ERROR;
}

// ----------------------------------------------------------------------------------------------
// Targets and clears.

uint32_t Backend::FramebufferFor(const DrawTarget& t) {
  // The four attachment names are the whole key; the target's width and height play no part. A
  // linear search, so its cost grows with the number of distinct targets in use.
  for (const FramebufferEntry& f : framebuffers_)
    if (f.colorTexture == t.colorTexture && f.colorLevel == t.colorLevel && f.colorRenderbuffer == t.colorRenderbuffer &&
        f.depth == t.depthRenderbuffer)
      return f.fbo;
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  // A renderbuffer wins over a texture when a target names both. With neither, no colour is
  // attached.
  if (t.colorRenderbuffer)
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colorRenderbuffer);
  else if (t.colorTexture)
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colorTexture,
                           static_cast<GLint>(t.colorLevel));
  if (t.depthRenderbuffer)
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depthRenderbuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) ERR("d3d8", "incomplete framebuffer");
  // The new framebuffer was bound directly, so the cache's idea of the binding is stale. On this
  // path the new framebuffer stays bound, while a hit in the list binds nothing; callers bind what
  // they need afterwards.
  cache_->Invalidate();
  cache_->BindVertexArray(vao_);
  framebuffers_.push_back({t.colorTexture, t.colorLevel, t.colorRenderbuffer, t.depthRenderbuffer, fbo});
  return fbo;
}

// Viewport state and viewport uniforms are marked for renewal along with the target, so the next
// draw sets both again.
void Backend::SetTarget(const DrawTarget& target, DeviceState* state) {
  target_ = target;
  cache_->BindFramebuffer(FramebufferFor(target));
  state->dirty |= d3d8impl::kDirtyViewport;
  state->Touch(d3d8impl::kUniformViewport);
}

// Must run when a texture or renderbuffer is deleted: GL may hand the same name out again, and an
// old entry would then match a new object while its framebuffer still refers to the old one. A
// zero argument matches nothing, so the two public wrappers can each pass one name.
void Backend::ForgetFramebuffersNaming(uint32_t texture, uint32_t renderbuffer) {
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  for (size_t i = 0; i < framebuffers_.size();) {
    const FramebufferEntry& f = framebuffers_[i];
    if ((texture != 0 && f.colorTexture == texture) ||
        (renderbuffer != 0 && (f.depth == renderbuffer || f.colorRenderbuffer == renderbuffer))) {
      // Unbound first, so that the deleted name is not left as the current framebuffer.
      if (static_cast<GLuint>(bound) == framebuffers_[i].fbo) glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDeleteFramebuffers(1, &framebuffers_[i].fbo);
      framebuffers_.erase(framebuffers_.begin() + static_cast<long>(i));
    } else {
      // Advances only when nothing was erased; after an erase the next entry has already moved
      // into slot i.
      ++i;
    }
  }
  cache_->Invalidate();
  cache_->BindVertexArray(vao_);
}

void Backend::ForgetTexture(uint32_t texture) { ForgetFramebuffersNaming(texture, 0); }

void Backend::ForgetRenderbuffer(uint32_t renderbuffer) { ForgetFramebuffersNaming(0, renderbuffer); }

// Clears the viewport, or the parts of the rectangles inside it, using the scissor to limit
// glClear. It changes the write masks on the way, so the raster, depth and stencil state of s is
// applied again at the end.
void Backend::Clear(const DeviceState& s, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                    DWORD stencil) {
  ApplyViewport(s);
  // Clears ignore the write masks, and cover the viewport (or the rectangles inside it).
  cache_->ColorMask(true, true, true, true);
  // glClear obeys the write masks: with depth writes switched off by the game, a depth clear would
  // otherwise do nothing.
  cache_->DepthMask(true);
  cache_->StencilMask(0xFF);
  float c[4];
  ColorToVec4(color, c);
  glClearColor(c[0], c[1], c[2], c[3]);
  glClearDepth(z);
  glClearStencil(static_cast<GLint>(stencil & 0xFF));
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) mask |= GL_COLOR_BUFFER_BIT;
  // Depth and stencil bits are dropped when the target has no depth buffer, leaving just the
  // colour clear if one was asked for.
  if ((flags & D3DCLEAR_ZBUFFER) && target_.depthRenderbuffer) mask |= GL_DEPTH_BUFFER_BIT;
  if ((flags & D3DCLEAR_STENCIL) && target_.depthRenderbuffer) mask |= GL_STENCIL_BUFFER_BIT;
  cache_->Enable(GL_SCISSOR_TEST, true);
  const LONG vx1 = static_cast<LONG>(s.viewport.X), vy1 = static_cast<LONG>(s.viewport.Y);
  const LONG vx2 = vx1 + static_cast<LONG>(s.viewport.Width), vy2 = vy1 + static_cast<LONG>(s.viewport.Height);
  // No rectangles, or a count of zero, means one pass over the whole viewport.
  const DWORD n = (rects == nullptr || count == 0) ? 1 : count;
  for (DWORD i = 0; i < n; ++i) {
    LONG x1 = vx1, y1 = vy1, x2 = vx2, y2 = vy2;
    if (rects != nullptr && count != 0) {
      // Cuts the rectangle to the viewport. With a viewport of 640 by 480 at the origin, the
      // rectangle (600,400)-(700,500) becomes (600,400)-(640,480), a scissor box of 40 by 80.
      x1 = std::max(x1, rects[i].x1);
      y1 = std::max(y1, rects[i].y1);
      x2 = std::min(x2, rects[i].x2);
      y2 = std::min(y2, rects[i].y2);
    }
    // A rectangle outside the viewport ends up empty or inverted; glScissor rejects a negative
    // size, so it is skipped.
    if (x2 <= x1 || y2 <= y1) continue;
    // y needs no flip, since row 0 of a surface is its top row in GL as well.
    glScissor(x1, y1, x2 - x1, y2 - y1);
    if (mask) glClear(mask);
  }
  cache_->Enable(GL_SCISSOR_TEST, false);
  ApplyRaster(s);
  ApplyDepth(s);
  ApplyStencil(s);
}

// ----------------------------------------------------------------------------------------------
// The apply table: one small function per dirty group.

void Backend::ApplyBlend(const DeviceState& s) {
  const DWORD* rs = s.renderStates;
  cache_->Enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
  DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
  // The two BOTH modes set source and destination together, so whatever D3DRS_DESTBLEND holds is
  // ignored.
  if (src == D3DBLEND_BOTHSRCALPHA) {
    src = D3DBLEND_SRCALPHA;
    dst = D3DBLEND_INVSRCALPHA;
  } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
    src = D3DBLEND_INVSRCALPHA;
    dst = D3DBLEND_SRCALPHA;
  }
  cache_->BlendFunc(GlBlendFromD3dBlend(src), GlBlendFromD3dBlend(dst));
  cache_->BlendEquation(GlBlendEquationFromD3dBlendOp(rs[D3DRS_BLENDOP]));
}

void Backend::ApplyDepth(const DeviceState& s) {
  const DWORD* rs = s.renderStates;
  // Compared with D3DZB_FALSE and not tested for TRUE, so that D3DZB_USEW also turns the depth
  // test on.
  cache_->Enable(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
  cache_->DepthMask(rs[D3DRS_ZWRITEENABLE] != 0);
  cache_->DepthFunc(GlCompareFromD3dCmp(rs[D3DRS_ZFUNC]));
  // Bias runs from 0 to 15, and larger values must come out nearer. GL's offset is added to the
  // depth, hence the minus sign: a bias of 3 gives -3 units, with no slope factor.
  const float bias = static_cast<float>(rs[D3DRS_ZBIAS] & 0xF);
  cache_->Enable(GL_POLYGON_OFFSET_FILL, bias != 0.0f);
  if (bias != 0.0f) cache_->PolygonOffset(0.0f, -bias);
}

void Backend::ApplyStencil(const DeviceState& s) {
  const DWORD* rs = s.renderStates;
  cache_->Enable(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE] != 0);
  // The reference value is cut to the 8 bits of the stencil buffer, as it is in Clear.
  cache_->StencilFunc(GlCompareFromD3dCmp(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF),
                     rs[D3DRS_STENCILMASK]);
  cache_->StencilOp(GlStencilOpFromD3dStencilOp(rs[D3DRS_STENCILFAIL]),
                   GlStencilOpFromD3dStencilOp(rs[D3DRS_STENCILZFAIL]),
                   GlStencilOpFromD3dStencilOp(rs[D3DRS_STENCILPASS]));
  cache_->StencilMask(rs[D3DRS_STENCILWRITEMASK]);
}

void Backend::ApplyRaster(const DeviceState& s) {
  const DWORD* rs = s.renderStates;
  // Surfaces are drawn upside down, so Direct3D's clockwise is GL's counter-clockwise;
  // strips alternate their winding in both, so every triangle is judged as Direct3D does.
  const DWORD cull = rs[D3DRS_CULLMODE];
  cache_->Enable(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
  cache_->CullFace(GL_BACK);
  // With GL_BACK culled, the front face is the winding to keep. D3DCULL_CW drops Direct3D's
  // clockwise triangles, which are GL's counter-clockwise ones, so GL_CW is kept. With culling off
  // the choice has no effect on what is drawn.
  cache_->FrontFace(cull == D3DCULL_CW ? GL_CW : GL_CCW);
  cache_->PolygonMode(GlPolygonModeFromD3dFill(rs[D3DRS_FILLMODE]));
  cache_->Enable(GL_MULTISAMPLE, rs[D3DRS_MULTISAMPLEANTIALIAS] != FALSE);
  const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
  // Bits 0 to 3 stand for red, green, blue and alpha; a mask of 7 writes the colour and leaves the
  // target's alpha alone.
  cache_->ColorMask(mask & 1, mask & 2, mask & 4, mask & 8);
}

// X and Y pass through unflipped because targets hold their top row first, so Direct3D's y and
// GL's row number agree.
void Backend::ApplyViewport(const DeviceState& s) {
  const D3DVIEWPORT8& v = s.viewport;
  cache_->Viewport(static_cast<GLint>(v.X), static_cast<GLint>(v.Y), static_cast<GLsizei>(v.Width),
                  static_cast<GLsizei>(v.Height));
  cache_->DepthRange(v.MinZ, v.MaxZ);
}

void Backend::ApplyClipEnable(const DeviceState& s) {
  // With D3DRS_CLIPPING off, all planes count as disabled. UploadClipPlanes applies the same rule,
  // and the two must stay in step.
  const DWORD enabled = s.renderStates[D3DRS_CLIPPING] ? s.renderStates[D3DRS_CLIPPLANEENABLE] : 0;
  for (int i = 0; i < d3d8impl::kMaxClipPlanes; ++i) cache_->Enable(GL_CLIP_DISTANCE0 + i, (enabled >> i) & 1);
}

// Filtering and addressing go into one sampler object per stage and not into the textures, so one
// texture can be bound to two stages with different settings. All stages are rewritten whenever
// the group is dirty.
void Backend::ApplySamplers(const DeviceState& s) {
  for (int st = 0; st < d3d8impl::kMaxStages; ++st) {
    const DWORD* ts = s.stageStates[st];
    const GLuint sampler = samplers_[st];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(GlWrapFromD3dAddress(ts[D3DTSS_ADDRESSU])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(GlWrapFromD3dAddress(ts[D3DTSS_ADDRESSV])));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GlMagFilterFromD3dFilter(ts[D3DTSS_MAGFILTER])));
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        static_cast<GLint>(GlMinFilterFromD3dFilters(ts[D3DTSS_MINFILTER], ts[D3DTSS_MIPFILTER], true)));
    float border[4];
    ColorToVec4(ts[D3DTSS_BORDERCOLOR], border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    // The render state holds the bits of a float in a DWORD, so they are reinterpreted, not
    // converted as an integer.
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, d3d8impl::FloatFromDword(ts[D3DTSS_MIPMAPLODBIAS]));
    // D3DTSS_MAXMIPLEVEL names the most detailed level allowed, which is GL's minimum LOD: a value
    // of 2 keeps levels 0 and 1 from being sampled.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(ts[D3DTSS_MAXMIPLEVEL]));
    cache_->BindSampler(static_cast<GLuint>(st), sampler);
  }
}

void Backend::ApplyTextures(const DeviceState& s) {
  for (int st = 0; st < d3d8impl::kMaxStages; ++st) {
    const d3d8impl::Texture* t = s.textures[st];
    cache_->BindTexture(static_cast<GLuint>(st), t != nullptr ? t->GlName() : 0);
  }
}

// Runs the apply function of each group whose bit is set, then clears the bits.
void Backend::ApplyDirtyGroups(DeviceState& s) {
  using ApplyFn = void (*)(Backend&, const DeviceState&);
  // The position in this table is the bit number in the dirty mask, so the order must match the
  // dirty flags. A mask of 0x12 has bits 1 and 4 set and runs depth and viewport.
  static const ApplyFn kApply[] = {
      [](Backend& b, const DeviceState& st) { b.ApplyBlend(st); },
      [](Backend& b, const DeviceState& st) { b.ApplyDepth(st); },
      [](Backend& b, const DeviceState& st) { b.ApplyStencil(st); },
      [](Backend& b, const DeviceState& st) { b.ApplyRaster(st); },
      [](Backend& b, const DeviceState& st) { b.ApplyViewport(st); },
      [](Backend& b, const DeviceState& st) { b.ApplyClipEnable(st); },
      [](Backend& b, const DeviceState& st) { b.ApplySamplers(st); },
      [](Backend& b, const DeviceState& st) { b.ApplyTextures(st); },
  };
  static_assert(sizeof kApply / sizeof kApply[0] == 8, "one apply function per dirty group");
  // With the cache switched off, all groups are applied on each draw, whatever the dirty bits say.
  const uint32_t dirty = cache_->Enabled() ? s.dirty : static_cast<uint32_t>(d3d8impl::kDirtyAll);
  for (unsigned g = 0; g < 8; ++g)
    if (dirty & (1u << g)) kApply[g](*this, s);
  s.dirty = 0;
}

// ----------------------------------------------------------------------------------------------
// Programs.

Program* Backend::BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, bool programmable) {
  const GLuint name = Link(vertexSource, fragmentSource);
  if (name == 0) return nullptr;
  auto p = std::make_unique<Program>();
  p->program = name;
  p->programmable = programmable;
  auto at = [name](const char* uniform) { return glGetUniformLocation(name, uniform); };
  p->worldView = at("d3d_WorldView");
  p->projection = at("d3d_Projection");
  p->worldViewProjection = at("d3d_WorldViewProjection");
  p->normalMatrix = at("d3d_NormalMatrix");
  p->texMatrix = at("d3d_TexMatrix");
  p->viewportRhw = at("d3d_ViewportRhw");
  p->matDiffuse = at("d3d_MatDiffuse");
  p->matAmbient = at("d3d_MatAmbient");
  p->matSpecular = at("d3d_MatSpecular");
  p->matEmissive = at("d3d_MatEmissive");
  p->matPower = at("d3d_MatPower");
  p->globalAmbient = at("d3d_GlobalAmbient");
  p->lightDiffuse = at("d3d_LightDiffuse");
  p->lightSpecular = at("d3d_LightSpecular");
  p->lightAmbient = at("d3d_LightAmbient");
  p->lightPosition = at("d3d_LightPosition");
  p->lightDirection = at("d3d_LightDirection");
  p->lightAttenuation = at("d3d_LightAttenuation");
  p->lightSpot = at("d3d_LightSpot");
  p->fogParams = at("d3d_FogParams");
  p->pointSize = at("d3d_PointSize");
  p->positionFixup = at("d3d_PositionFixup");
  p->clipPlane = at("d3d_ClipPlane");
  p->textureFactor = at("d3d_TextureFactor");
  p->bumpMat = at("d3d_BumpMat");
  p->alphaRef = at("d3d_AlphaRef");
  p->fogColor = at("d3d_FogColor");
  p->constants = at("c");
  // glUniform calls act on the program in use. It is selected through the cache, so that the cache
  // knows about the change.
  cache_->UseProgram(name);
  const GLint samplers = at("d3d_Sampler");
  if (samplers >= 0) {
    // Element n of the sampler array reads texture unit n, the unit ApplyTextures and
    // ApplySamplers bind stage n to. This never changes, so it is set once here.
    const GLint units[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    glUniform1iv(samplers, 8, units);
  }
  return p.release();
}

// Finds the program for the current state by a byte key, building it on first use. The map owns
// the result and the pointer stays valid while the backend lives. Null means the build failed;
// nothing is stored then, so a later draw with the same key builds again.
Program* Backend::ProgramFor(const DeviceState& s, const DrawCall& call) {
  const bool programmable = call.shader != nullptr && !call.shader->function.empty();
  const StageKey stageKey = StageKeyFromState(s, programmable);
  int lightOrder[d3d8impl::kMaxActiveLights] = {};
  FixedVertexKey vertexKey;
  keyScratch_.clear();
  if (programmable) {
    // The leading letter keeps the two kinds of key apart, so shader id bytes cannot be mistaken
    // for the bytes of a fixed-function key.
    keyScratch_ += 'V';
    keyScratch_.append(reinterpret_cast<const char*>(&call.shader->id), sizeof call.shader->id);
  } else {
    vertexKey = FixedVertexKeyFromState(s, *call.layout, call.type == D3DPT_POINTLIST, lightOrder);
    // The vertex outputs follow what the fragment side reads, so the two shaders fit together.
    // These fields must be filled in before KeyBytes turns the key into bytes.
    vertexKey.specularOut = stageKey.readsSpecular;
    vertexKey.fogOut = stageKey.fog;
    vertexKey.texCoordVec2 = stageKey.texCoordVec2;
    NoteViewPosition(&vertexKey);
    keyScratch_ += 'F';
    keyScratch_ += KeyBytes(vertexKey);
  }
  keyScratch_ += KeyBytes(stageKey);
  auto found = programs_.find(keyScratch_);
  Program* p = nullptr;
  if (found != programs_.end()) {
    p = found->second.get();
  } else {
    const std::string vs = programmable ? call.shader->glsl : FixedFunctionVertexGlsl(vertexKey);
    p = BuildProgram(vs, StageFragmentGlsl(stageKey), programmable);
    if (p == nullptr) return nullptr;
    programs_.emplace(keyScratch_, std::unique_ptr<Program>(p));
  }
  // Which light slots are in use is not part of the key, so it is noted afresh for each draw, on a
  // hit as well. UploadUniforms reads it next.
  p->lightCount = vertexKey.lightCount;
  std::memcpy(p->lightOrder, lightOrder, sizeof lightOrder);
  return p;
}

namespace {

// A programmable shader gets its matrices through its constants, so there is nothing to send.
// Direct3D stores matrices by rows for row vectors and GL reads by columns for column vectors; the
// two differences cancel, so the matrices go without a transpose.
void UploadTransforms(const DeviceState& s, const Program* p) {
  if (p->programmable) return;
  const D3DMATRIX worldView = d3d8impl::Multiply(s.world, s.view);
  if (p->worldView >= 0) glUniformMatrix4fv(p->worldView, 1, GL_FALSE, &worldView.m[0][0]);
  if (p->projection >= 0) glUniformMatrix4fv(p->projection, 1, GL_FALSE, &s.projection.m[0][0]);
  if (p->worldViewProjection >= 0) {
    const D3DMATRIX wvp = d3d8impl::Multiply(worldView, s.projection);
    glUniformMatrix4fv(p->worldViewProjection, 1, GL_FALSE, &wvp.m[0][0]);
  }
  // Normals need the inverse transpose of the world-view matrix to stay perpendicular under uneven
  // scaling: where x is scaled by 2, the normal's x is scaled by 0.5.
  if (p->normalMatrix >= 0) {
    float inverse[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    d3d8impl::Invert3x3(worldView, inverse);
    glUniformMatrix3fv(p->normalMatrix, 1, GL_TRUE, inverse);
  }
  // Sends all eight texture matrices in one call, which relies on textureTransforms being a
  // contiguous array.
  if (p->texMatrix >= 0) glUniformMatrix4fv(p->texMatrix, 8, GL_FALSE, &s.textureTransforms[0].m[0][0]);
}

// Sends the material and the active lights, with the lights carried into view space. The result
// depends on s.view, so a change of view has to renew this group's serial too.
void UploadLighting(const DeviceState& s, const Program* p) {
  if (p->programmable) return;
  Vec4(p->matDiffuse, s.material.Diffuse);
  Vec4(p->matAmbient, s.material.Ambient);
  Vec4(p->matSpecular, s.material.Specular);
  Vec4(p->matEmissive, s.material.Emissive);
  if (p->matPower >= 0) glUniform1f(p->matPower, s.material.Power);
  float ambient[4];
  ColorToVec4(s.renderStates[D3DRS_AMBIENT], ambient);
  if (p->globalAmbient >= 0) glUniform4fv(p->globalAmbient, 1, ambient);
  // Zeroed because all eight slots are uploaded: those past lightCount then hold black lights and
  // not stack contents.
  float diffuse[8][4] = {}, specular[8][4] = {}, amb[8][4] = {}, position[8][4] = {}, direction[8][4] = {};
  float attenuation[8][4] = {}, spot[8][4] = {};
  const D3DMATRIX& v = s.view;
  for (int i = 0; i < p->lightCount; ++i) {
    const D3DLIGHT8& l = s.lights[p->lightOrder[i]].light;
    const D3DCOLORVALUE* colors[3] = {&l.Diffuse, &l.Specular, &l.Ambient};
    float(*targets[3])[4] = {diffuse, specular, amb};
    for (int c = 0; c < 3; ++c) {
      targets[c][i][0] = colors[c]->r;
      targets[c][i][1] = colors[c]->g;
      targets[c][i][2] = colors[c]->b;
      targets[c][i][3] = colors[c]->a;
    }
    const D3DVECTOR& P = l.Position;
    const D3DVECTOR& D = l.Direction;
    for (int j = 0; j < 3; ++j) {
      // A position takes the view's translation row, a direction does not. If the view only shifts
      // z by 5, the position (1,2,3) becomes (1,2,8) and the direction stays as it was.
      position[i][j] = P.x * v.m[0][j] + P.y * v.m[1][j] + P.z * v.m[2][j] + v.m[3][j];
      direction[i][j] = D.x * v.m[0][j] + D.y * v.m[1][j] + D.z * v.m[2][j];
    }
    const float len = std::sqrt(direction[i][0] * direction[i][0] + direction[i][1] * direction[i][1] +
                                direction[i][2] * direction[i][2]);
    // A direction of zero length stays zero, where dividing would give NaN.
    if (len > 0)
      for (int j = 0; j < 3; ++j) direction[i][j] /= len;
    attenuation[i][0] = l.Attenuation0;
    attenuation[i][1] = l.Attenuation1;
    attenuation[i][2] = l.Attenuation2;
    // The range travels in the fourth component of the attenuation vector.
    attenuation[i][3] = l.Range;
    // Theta and Phi are full cone angles, so they are halved and sent as cosines, ready to compare
    // with a dot product. A Phi of 120 degrees gives cos 60 = 0.5.
    spot[i][0] = std::cos(l.Theta * 0.5f);
    spot[i][1] = std::cos(l.Phi * 0.5f);
    spot[i][2] = l.Falloff;
  }
  if (p->lightDiffuse >= 0) glUniform4fv(p->lightDiffuse, 8, &diffuse[0][0]);
  if (p->lightSpecular >= 0) glUniform4fv(p->lightSpecular, 8, &specular[0][0]);
  if (p->lightAmbient >= 0) glUniform4fv(p->lightAmbient, 8, &amb[0][0]);
  if (p->lightPosition >= 0) glUniform4fv(p->lightPosition, 8, &position[0][0]);
  if (p->lightDirection >= 0) glUniform4fv(p->lightDirection, 8, &direction[0][0]);
  if (p->lightAttenuation >= 0) glUniform4fv(p->lightAttenuation, 8, &attenuation[0][0]);
  if (p->lightSpot >= 0) glUniform4fv(p->lightSpot, 8, &spot[0][0]);
}

void UploadFog(const DeviceState& s, const Program* p) {
  const DWORD* rs = s.renderStates;
  // Start, end and density are floats kept as bits in DWORD states, while the fog colour below is
  // a packed D3DCOLOR.
  if (p->fogParams >= 0)
    glUniform4f(p->fogParams, d3d8impl::FloatFromDword(rs[D3DRS_FOGSTART]), d3d8impl::FloatFromDword(rs[D3DRS_FOGEND]),
                d3d8impl::FloatFromDword(rs[D3DRS_FOGDENSITY]), 0.0f);
  float color[4];
  ColorToVec4(rs[D3DRS_FOGCOLOR], color);
  if (p->fogColor >= 0) glUniform4fv(p->fogColor, 1, color);
}

void UploadStage(const DeviceState& s, const Program* p) {
  float factor[4];
  ColorToVec4(s.renderStates[D3DRS_TEXTUREFACTOR], factor);
  if (p->textureFactor >= 0) glUniform4fv(p->textureFactor, 1, factor);
  float bump[8][4];
  // Relies on the four bump matrix states having consecutive numbers, starting at
  // D3DTSS_BUMPENVMAT00.
  for (int st = 0; st < 8; ++st)
    for (int j = 0; j < 4; ++j) bump[st][j] = d3d8impl::FloatFromDword(s.stageStates[st][D3DTSS_BUMPENVMAT00 + j]);
  if (p->bumpMat >= 0) glUniform4fv(p->bumpMat, 8, &bump[0][0]);
  // Sent on the 0 to 255 scale, not divided down to 0 to 1: a reference of 128 arrives as 128.0.
  if (p->alphaRef >= 0) glUniform1f(p->alphaRef, static_cast<float>(s.renderStates[D3DRS_ALPHAREF] & 0xFF));
}

// Sends the six user clip planes. For a programmable shader they go through the identity, so they
// are used as given; for fixed function they depend on view and projection, and a product that
// cannot be inverted also falls back to the identity.
void UploadClipPlanes(const DeviceState& s, const Program* p) {
  if (p->clipPlane < 0) return;
  float planes[6][4];
  D3DMATRIX inverse = d3d8impl::IdentityMatrix();
  // Fixed-function planes are in world space; carry them into clip space like the vertices.
  if (!p->programmable && !d3d8impl::Invert(d3d8impl::Multiply(s.view, s.projection), &inverse))
    inverse = d3d8impl::IdentityMatrix();
  // Disabled planes go as zero too: some drivers clip by a written distance whatever the enables say.
  const DWORD enabled = s.renderStates[D3DRS_CLIPPING] ? s.renderStates[D3DRS_CLIPPLANEENABLE] : 0;
  for (int i = 0; i < 6; ++i) {
    if ((enabled >> i) & 1) d3d8impl::TransformPlane(s.clipPlanes[i], inverse, planes[i]);
    else planes[i][0] = planes[i][1] = planes[i][2] = planes[i][3] = 0.0f;
  }
  glUniform4fv(p->clipPlane, 6, &planes[0][0]);
}

void UploadConstants(const DeviceState& s, const Program* p) {
  if (p->constants >= 0) glUniform4fv(p->constants, d3d8impl::kVsConstants, &s.vsConstants[0][0]);
}

// Clip space is 2 wide, so 1/w is half a pixel. At a width of 640 that is 0.0015625, and the fixup
// moves by 63/64 of it, about 0.001538.
void UploadViewport(const DeviceState& s, const Program* p) {
  const D3DVIEWPORT8& v = s.viewport;
  // An empty viewport counts as one pixel, because the fixup below divides by the size.
  const float w = v.Width > 0 ? static_cast<float>(v.Width) : 1.0f;
  const float h = v.Height > 0 ? static_cast<float>(v.Height) : 1.0f;
  if (p->viewportRhw >= 0) glUniform4f(p->viewportRhw, static_cast<float>(v.X), static_cast<float>(v.Y), w, h);
  // Direct3D samples pixels at their integer corners, GL at their centres: move by just under
  // half a pixel right and down, then flip y for the top-row-first storage.
  if (p->positionFixup >= 0) glUniform4f(p->positionFixup, (63.0f / 64.0f) / w, -(63.0f / 64.0f) / h, -1.0f, 0.0f);
}

void UploadPointSize(const DeviceState& s, const Program* p) {
  if (p->pointSize >= 0) glUniform1f(p->pointSize, d3d8impl::FloatFromDword(s.renderStates[D3DRS_POINTSIZE]));
}

}  // namespace

// Sends the groups whose serial differs from the one this program last saw. Programs lag behind
// independently: one left unused for many draws catches up on its next use. The program must
// already be in use.
void Backend::UploadUniforms(const DeviceState& s, Program* p) {
  using Upload = void (*)(const DeviceState&, const Program*);
  // Indexed by uniform group number, so the order here must match the group constants that index
  // serials and seen.
  static const Upload kUpload[d3d8impl::kUniformGroupCount] = {UploadTransforms, UploadLighting,   UploadFog,
                                                               UploadStage,      UploadClipPlanes, UploadConstants,
                                                               UploadViewport,   UploadPointSize};
  // One program can serve lights 0 and 2 and later 0 and 3 without any change to the lighting
  // state. Setting seen to 0 forces the upload, which relies on 0 never being a current serial.
  if (std::memcmp(p->uploadedLightOrder, p->lightOrder, sizeof p->lightOrder) != 0) {
    p->seen[d3d8impl::kUniformLighting] = 0;
    std::memcpy(p->uploadedLightOrder, p->lightOrder, sizeof p->lightOrder);
  }
  for (int g = 0; g < d3d8impl::kUniformGroupCount; ++g) {
    if (cache_->Enabled() && p->seen[g] == s.serials[g]) continue;
    kUpload[g](s, p);
    p->seen[g] = s.serials[g];
  }
}

// ----------------------------------------------------------------------------------------------
// Vertex inputs and drawing.

void Backend::BindVertexInputs(const DrawCall& call) {
  uint32_t enabled = 0;
  const d3d8impl::VertexLayout& layout = *call.layout;
  for (int i = 0; i < layout.count; ++i) {
    const d3d8impl::VertexElement& e = layout.elements[i];
    const GLuint buffer = call.streamBuffers[e.stream];
    // An element without a buffer, or with a register past the 16 tracked here, is left out. Its
    // attribute ends up disabled, and the shader then reads GL's constant attribute value.
    if (buffer == 0 || e.reg >= 16) continue;
    const GlVertexType t = GlVertexTypeFromD3dDeclType(e.type);
    // glVertexAttribPointer records the array buffer bound at that moment, so the bind has to come
    // first.
    cache_->BindArrayBuffer(buffer);
    const uintptr_t offset = static_cast<uintptr_t>(call.streamOffsets[e.stream]) + e.offset;
    glVertexAttribPointer(e.reg, t.size, t.type, t.normalized, static_cast<GLsizei>(call.streamStrides[e.stream]),
                          reinterpret_cast<const void*>(offset));
    enabled |= 1u << e.reg;
  }
  // Only attributes that differ from the last draw are switched: going from 0011 to 0110 gives
  // 0101, so attribute 2 is enabled and attribute 0 disabled.
  const uint32_t changed = enabled ^ enabledAttributes_;
  for (GLuint loc = 0; loc < 16; ++loc) {
    if (!(changed & (1u << loc))) continue;
    if (enabled & (1u << loc)) glEnableVertexAttribArray(loc); else glDisableVertexAttribArray(loc);
  }
  enabledAttributes_ = enabled;
}

// Returns false, with nothing drawn, when no program could be built; the dirty state has been
// applied by then. The vertex array goes first because the element buffer and attributes bind into
// it, and the program is selected before its uniforms are set.
bool Backend::Draw(DeviceState& s, const DrawCall& call) {
  cache_->BindVertexArray(vao_);
  ApplyDirtyGroups(s);
  Program* p = ProgramFor(s, call);
  if (p == nullptr) return false;
  cache_->UseProgram(p->program);
  UploadUniforms(s, p);
  BindVertexInputs(call);
  const GLenum mode = GlPrimitiveFromD3dPrimitive(call.type);
  if (call.indexed) {
    cache_->BindElementBuffer(call.indexBuffer);
    const UINT indexSize = call.index32 ? 4 : 2;
    // vertexCount is the number of indices here. GL wants the start as a byte offset, so index 6
    // of a 16-bit buffer is byte 12, and it adds baseVertex to each index it reads.
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(call.vertexCount),
                             call.index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(call.startIndex) * indexSize),
                             call.baseVertex);
  } else {
    glDrawArrays(mode, static_cast<GLint>(call.startVertex), static_cast<GLsizei>(call.vertexCount));
  }
  return true;
}

// Copies the bytes to offset 0 of the shared stream buffer and returns its name. The same buffer
// is used each time, so the data must be drawn before the next Stream call replaces it.
uint32_t Backend::Stream(const void* bytes, UINT size) {
  cache_->BindArrayBuffer(streamBuffer_);
  // A fresh store each time: the previous draw may still read the old one.
  if (size > streamCapacity_) streamCapacity_ = size;
  // Allocating without data gives the buffer new storage while GL keeps the old one for draws
  // still pending, so the copy need not wait. The capacity only grows, which keeps the size steady
  // from call to call.
  glBufferData(GL_ARRAY_BUFFER, streamCapacity_, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, size, bytes);
  return streamBuffer_;
}

// The window has 8 bits a channel, so it shows each entry's high byte, as a display's 8-bit
// lookup does (and as the capture writes it): i * 256 and i * 257 are both the linear ramp.
void Backend::UploadGammaRamp(const D3DGAMMARAMP& ramp) {
  uint8_t texels[256 * 3];
  for (int i = 0; i < 256; ++i) {
    texels[i * 3 + 0] = static_cast<uint8_t>(ramp.red[i] >> 8);
    texels[i * 3 + 1] = static_cast<uint8_t>(ramp.green[i] >> 8);
    texels[i * 3 + 2] = static_cast<uint8_t>(ramp.blue[i] >> 8);
  }
  cache_->BindTexture(1, gammaTexture_);
  glActiveTexture(GL_TEXTURE1);  // the cache may have skipped it
  // The rows are packed without padding. The setting is global and stays at 1 after this call.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 256, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
}

// Averages the samples of a multisampled surface into a plain texture of the same size.
// Framebuffer 0 is bound at the end, so a target must be set again before more drawing.
void Backend::Resolve(uint32_t multisampleColor, uint32_t colorTexture, UINT width, UINT height) {
  DrawTarget from;
  from.colorRenderbuffer = multisampleColor;
  DrawTarget to;
  to.colorTexture = colorTexture;
  // Both framebuffers are obtained before either is bound, because creating one changes the read
  // and the draw binding.
  const GLuint readFbo = FramebufferFor(from);
  const GLuint drawFbo = FramebufferFor(to);
  cache_->Enable(GL_SCISSOR_TEST, false);  // the blit is scissored too
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
  const GLint w = static_cast<GLint>(width), h = static_cast<GLint>(height);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Both bindings changed behind the cache's back.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  cache_->Invalidate();
  cache_->BindVertexArray(vao_);
}

namespace {

// Whether a ramp gives every 8-bit value back unchanged in the window's 8 bits, as the linear
// ramp does: such a frame needs no lookup.
bool IsNeutral(const D3DGAMMARAMP& ramp) {
  // Only the high byte counts, so entry 128 passes with anything from 32768 to 33023.
  for (const WORD* channel : {ramp.red, ramp.green, ramp.blue})
    for (unsigned i = 0; i < 256; ++i)
      if ((channel[i] >> 8) != i) return false;
  return true;
}

}  // namespace

// Keeps a copy of the ramp so that Present can tell when it changes. A neutral ramp is not
// uploaded, so the texture may hold an older one, but then the blit path is taken and the texture
// is not read.
void Backend::NoteGammaRamp(const D3DGAMMARAMP& ramp) {
  noted_ = ramp;
  rampNoted_ = true;
  rampNeutral_ = IsNeutral(ramp);
  if (!rampNeutral_) UploadGammaRamp(ramp);
}

void Backend::Present(uint32_t colorTexture, UINT width, UINT height, const D3DGAMMARAMP& ramp, int drawableWidth,
                      int drawableHeight) {
  // The first frame has nothing to compare with. After that the ramp is examined and uploaded only
  // when its bytes differ.
  if (!rampNoted_ || std::memcmp(&ramp, &noted_, sizeof ramp) != 0) NoteGammaRamp(ramp);
  // The copy into the window is the one full-screen pass of a frame that Direct3D does not
  // have; with a neutral ramp it is a plain blit, which the driver does at copy speed.
  const GLuint source = rampNeutral_ ? FramebufferFor(DrawTarget{colorTexture, 0, 0, 0, width, height}) : 0;
  // Comes after FramebufferFor, which may leave a newly made framebuffer bound. From here on,
  // drawing goes to the window.
  cache_->BindFramebuffer(0);
  // A scissor box would cut the blit as well as the draw.
  cache_->Enable(GL_SCISSOR_TEST, false);
  cache_->ColorMask(true, true, true, true);
  const bool sameSize = static_cast<int>(width) == drawableWidth && static_cast<int>(height) == drawableHeight;
  if (rampNeutral_) BlitToWindow(source, width, height, drawableWidth, drawableHeight);
  else DrawThroughRamp(colorTexture, sameSize, drawableWidth, drawableHeight);
}

// Rows flip on the way: the back buffer is stored top row first, the window's row 0 is its bottom.
void Backend::BlitToWindow(uint32_t source, UINT width, UINT height, int drawableWidth, int drawableHeight) {
  const GLint w = static_cast<GLint>(width), h = static_cast<GLint>(height);
  const bool sameSize = w == drawableWidth && h == drawableHeight;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  // Swapping the two destination rows does the flip: source row 0 lands at drawableHeight, the top
  // of the window. Filtering is used only when the sizes differ.
  glBlitFramebuffer(0, 0, w, h, 0, drawableHeight, drawableWidth, 0, GL_COLOR_BUFFER_BIT,
                    sameSize ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);  // as the cache knows it
}

// Draws the frame with each channel looked up in the gamma texture, so NoteGammaRamp must have
// uploaded the ramp first. The window must be the bound framebuffer.
void Backend::DrawThroughRamp(uint32_t colorTexture, bool sameSize, int drawableWidth, int drawableHeight) {
  cache_->Viewport(0, 0, drawableWidth, drawableHeight);
  // The game's last state is still set and would affect this pass, so blending, tests and culling
  // go off. Wireframe mode would draw just the triangle's edges.
  cache_->Enable(GL_BLEND, false);
  cache_->Enable(GL_DEPTH_TEST, false);
  cache_->Enable(GL_CULL_FACE, false);
  cache_->Enable(GL_STENCIL_TEST, false);
  cache_->PolygonMode(GL_FILL);
  // The present shader writes no clip distances, and GL leaves the result undefined when a plane
  // is enabled without one.
  for (int i = 0; i < 6; ++i) cache_->Enable(GL_CLIP_DISTANCE0 + i, false);
  cache_->UseProgram(presentProgram_);
  cache_->BindTexture(0, colorTexture);
  // Scaled to the window's size; texel for pixel at the same size, where filtering would only cost.
  cache_->BindSampler(0, sameSize ? nearestSampler_ : presentSampler_);
  cache_->BindTexture(1, gammaTexture_);
  cache_->BindSampler(1, 0);                // read with texelFetch
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void Backend::Flush() { glFlush(); }

}  // namespace d3d8gl
