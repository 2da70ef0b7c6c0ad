// A shadow of the GL state the back end sets, so that unchanged values are not sent again.
// FENMARROW_GL_NOCACHE=1 sends everything, to see whether the cache hides a fault.
#pragma once

#include <cstring>

#include "Gl.h"

namespace d3d8gl {

class GlStateCache {
 public:
  GlStateCache();
  bool Enabled() const { return enabled_; }
  // Forget everything (after code that sets GL state behind the cache's back).
  void Invalidate();

  void Enable(GLenum cap, bool on);
  void BlendFunc(GLenum src, GLenum dst);
  void BlendEquation(GLenum mode);
  void DepthFunc(GLenum func);
  void DepthMask(bool on);
  void CullFace(GLenum face);
  void FrontFace(GLenum mode);
  void PolygonMode(GLenum mode);
  void ColorMask(bool r, bool g, bool b, bool a);
  void StencilFunc(GLenum func, GLint ref, GLuint mask);
  void StencilOp(GLenum fail, GLenum zfail, GLenum zpass);
  void StencilMask(GLuint mask);
  void Viewport(GLint x, GLint y, GLsizei w, GLsizei h);
  void DepthRange(float nearZ, float farZ);
  void PolygonOffset(float factor, float units);
  void UseProgram(GLuint program);
  void BindTexture(GLuint unit, GLuint texture);
  void BindSampler(GLuint unit, GLuint sampler);
  void BindFramebuffer(GLuint framebuffer);
  void BindVertexArray(GLuint vao);
  void BindArrayBuffer(GLuint buffer);
  void BindElementBuffer(GLuint buffer);

 private:
  bool Differs(bool* known, void* slot, const void* value, size_t size);
  bool enabled_;
  struct Values {
    GLboolean caps[16];
    GLenum blend[3], depthFunc, cullFace, frontFace, polygonMode;
    GLboolean depthMask, colorMask[4];
    GLint stencilFunc[3];
    GLenum stencilOp[3];
    GLuint stencilMask;
    GLint viewport[4];
    float depthRange[2], polygonOffset[2];
    GLuint program, textures[8], samplers[8], framebuffer, vao, arrayBuffer, elementBuffer;
  } values_;
  struct Known {
    bool caps[16];
    bool blend, blendEq, depthFunc, cullFace, frontFace, polygonMode, depthMask, colorMask;
    bool stencilFunc, stencilOp, stencilMask, viewport, depthRange, polygonOffset;
    bool program, textures[8], samplers[8], framebuffer, vao, arrayBuffer, elementBuffer;
  } known_;
};

}  // namespace d3d8gl
