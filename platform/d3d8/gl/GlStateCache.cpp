/*
 * Keeps a copy of the GL state last sent and passes a setter's call on to GL only when the value
 * is new. Each setter packs its arguments into the form in which they are stored and asks Differs,
 * which compares, records and answers whether to send. A known flag beside each value marks
 * whether the copy can be relied on; Invalidate clears them all, so the next call of every setter
 * reaches GL. Code that changes this state directly must restore it or call Invalidate, or a
 * needed call is skipped.
 */
#include "GlStateCache.h"

#include <cstdlib>

namespace d3d8gl {
namespace {

// The capabilities the back end switches, each with a slot of the cache.
int CapSlot(GLenum cap) {
  // Slots 0 to 14 index the caps arrays. Slot 15 is shared by all other capabilities and so cannot
  // remember any one of them; Enable treats it as uncached.
  switch (cap) {
    case GL_BLEND: return 0;
    case GL_DEPTH_TEST: return 1;
    case GL_CULL_FACE: return 2;
    case GL_STENCIL_TEST: return 3;
    case GL_SCISSOR_TEST: return 4;
    case GL_POLYGON_OFFSET_FILL: return 5;
    case GL_PROGRAM_POINT_SIZE: return 6;
    case GL_CLIP_DISTANCE0: return 7;
    case GL_CLIP_DISTANCE1: return 8;
    case GL_CLIP_DISTANCE2: return 9;
    case GL_CLIP_DISTANCE3: return 10;
    case GL_CLIP_DISTANCE4: return 11;
    case GL_CLIP_DISTANCE5: return 12;
    case GL_FRAMEBUFFER_SRGB: return 13;
    case GL_MULTISAMPLE: return 14;
    default: return 15;
  }
}

}  // namespace

GlStateCache::GlStateCache() {
  const char* off = std::getenv("FENMARROW_GL_NOCACHE");
  // Unset, empty or starting with 0 leaves the cache on; a value such as 1 turns it off.
  enabled_ = !(off != nullptr && off[0] != '\0' && off[0] != '0');
  Invalidate();
}

void GlStateCache::Invalidate() {
  // The cleared flags are what force a resend. The zeroed values alone would not, as 0 is a real
  // value for many states, such as no texture bound.
  std::memset(&known_, 0, sizeof known_);
  std::memset(&values_, 0, sizeof values_);
}

bool GlStateCache::Differs(bool* known, void* slot, const void* value, size_t size) {
  // With the cache off this test never succeeds, so every call is sent, though the value is still
  // recorded. The comparison is bytewise: 0.0 and -0.0 count as different, which costs one extra
  // call at most.
  if (enabled_ && *known && std::memcmp(slot, value, size) == 0) return false;
  // Recorded before the caller sends it, so a caller that gets true must make the GL call.
  std::memcpy(slot, value, size);
  *known = true;
  return true;
}

void GlStateCache::Enable(GLenum cap, bool on) {
  const int slot = CapSlot(cap);
  const GLboolean v = on ? GL_TRUE : GL_FALSE;
  // Slot 15 is tested first, so Differs never records a value for it and the call always goes out.
  if (slot == 15 || Differs(&known_.caps[slot], &values_.caps[slot], &v, sizeof v)) {
    if (on) glEnable(cap); else glDisable(cap);
  }
}

void GlStateCache::BlendFunc(GLenum src, GLenum dst) {
  const GLenum v[2] = {src, dst};
  if (Differs(&known_.blend, values_.blend, v, sizeof v)) glBlendFunc(src, dst);
}

void GlStateCache::BlendEquation(GLenum mode) {
  // The equation lives in the third element of blend, behind the two factors, but has its own
  // flag, so changing one does not resend the other.
  if (Differs(&known_.blendEq, &values_.blend[2], &mode, sizeof mode)) glBlendEquation(mode);
}

void GlStateCache::DepthFunc(GLenum func) {
  if (Differs(&known_.depthFunc, &values_.depthFunc, &func, sizeof func)) glDepthFunc(func);
}

void GlStateCache::DepthMask(bool on) {
  const GLboolean v = on ? GL_TRUE : GL_FALSE;
  if (Differs(&known_.depthMask, &values_.depthMask, &v, sizeof v)) glDepthMask(v);
}

void GlStateCache::CullFace(GLenum face) {
  if (Differs(&known_.cullFace, &values_.cullFace, &face, sizeof face)) glCullFace(face);
}

void GlStateCache::FrontFace(GLenum mode) {
  if (Differs(&known_.frontFace, &values_.frontFace, &mode, sizeof mode)) glFrontFace(mode);
}

void GlStateCache::PolygonMode(GLenum mode) {
  // Core profiles accept only GL_FRONT_AND_BACK here, so one mode is stored for both faces.
  if (Differs(&known_.polygonMode, &values_.polygonMode, &mode, sizeof mode)) glPolygonMode(GL_FRONT_AND_BACK, mode);
}

void GlStateCache::ColorMask(bool r, bool g, bool b, bool a) {
  const GLboolean v[4] = {r, g, b, a};
  if (Differs(&known_.colorMask, values_.colorMask, v, sizeof v)) glColorMask(v[0], v[1], v[2], v[3]);
}

void GlStateCache::StencilFunc(GLenum func, GLint ref, GLuint mask) {
  // The function and mask are stored as GLint to make one comparable array; a mask of 0xFFFFFFFF
  // becomes -1 here, while GL still gets the original.
  const GLint v[3] = {static_cast<GLint>(func), ref, static_cast<GLint>(mask)};
  if (Differs(&known_.stencilFunc, values_.stencilFunc, v, sizeof v)) glStencilFunc(func, ref, mask);
}

void GlStateCache::StencilOp(GLenum fail, GLenum zfail, GLenum zpass) {
  const GLenum v[3] = {fail, zfail, zpass};
  if (Differs(&known_.stencilOp, values_.stencilOp, v, sizeof v)) glStencilOp(fail, zfail, zpass);
}

void GlStateCache::StencilMask(GLuint mask) {
  if (Differs(&known_.stencilMask, &values_.stencilMask, &mask, sizeof mask)) glStencilMask(mask);
}

void GlStateCache::Viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  const GLint v[4] = {x, y, w, h};
  if (Differs(&known_.viewport, values_.viewport, v, sizeof v)) glViewport(x, y, w, h);
}

void GlStateCache::DepthRange(float nearZ, float farZ) {
  const float v[2] = {nearZ, farZ};
  if (Differs(&known_.depthRange, values_.depthRange, v, sizeof v)) glDepthRange(nearZ, farZ);
}

void GlStateCache::PolygonOffset(float factor, float units) {
  const float v[2] = {factor, units};
  if (Differs(&known_.polygonOffset, values_.polygonOffset, v, sizeof v)) glPolygonOffset(factor, units);
}

void GlStateCache::UseProgram(GLuint program) {
  if (Differs(&known_.program, &values_.program, &program, sizeof program)) glUseProgram(program);
}

void GlStateCache::BindTexture(GLuint unit, GLuint texture) {
  // The arrays hold units 0 to 7; a higher unit is ignored without reaching GL.
  if (unit >= 8) return;
  if (Differs(&known_.textures[unit], &values_.textures[unit], &texture, sizeof texture)) {
    // The active unit changes only when a bind is needed and is not put back, so code that binds
    // textures directly cannot assume which unit is active.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
  }
}

void GlStateCache::BindSampler(GLuint unit, GLuint sampler) {
  if (unit >= 8) return;
  if (Differs(&known_.samplers[unit], &values_.samplers[unit], &sampler, sizeof sampler)) glBindSampler(unit, sampler);
}

void GlStateCache::BindFramebuffer(GLuint framebuffer) {
  // GL_FRAMEBUFFER sets the draw and read bindings together, so the one stored name stands for
  // both.
  if (Differs(&known_.framebuffer, &values_.framebuffer, &framebuffer, sizeof framebuffer))
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void GlStateCache::BindVertexArray(GLuint vao) {
  if (Differs(&known_.vao, &values_.vao, &vao, sizeof vao)) glBindVertexArray(vao);
}

void GlStateCache::BindArrayBuffer(GLuint buffer) {
  if (Differs(&known_.arrayBuffer, &values_.arrayBuffer, &buffer, sizeof buffer)) glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

void GlStateCache::BindElementBuffer(GLuint buffer) {
  // The element binding belongs to the vertex array, which is the back end's one VAO.
  if (Differs(&known_.elementBuffer, &values_.elementBuffer, &buffer, sizeof buffer))
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

}  // namespace d3d8gl
