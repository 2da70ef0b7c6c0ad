/*
 * Creates, fills, reads back and deletes the GL textures, buffers and renderbuffers behind
 * Direct3D resources, passing them around as plain GL names with 0 for none. Formats are turned
 * into storage, upload layout and swizzle by GlTextureFormatFromD3dFormat, and one without a GL
 * form ends the call before GL is touched. The calls change GL behind the state cache, so texture
 * and read-framebuffer bindings are put back and buffers are bound to a target the cache does not
 * track. Row lengths are context-wide state and go back to 0 after use.
 */
#include "GlResources.h"

#include "GlEnums.h"
#include "Formats.h"

namespace d3d8gl {
namespace {

// Binds a texture for setting it up and puts back what the active unit held: the back end's
// state cache knows the units' bindings and must not be fooled.
class ScopedTextureBinding {
 public:
  explicit ScopedTextureBinding(GLuint texture) {
    // Must be read before the bind below, or the destructor would restore the new texture. Both
    // act on whichever unit is active, so the active unit must stay the same while the object
    // lives.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  ~ScopedTextureBinding() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_)); }

 private:
  GLint previous_ = 0;
};

}  // namespace

uint32_t CreateTexture2D(D3DFORMAT format, UINT width, UINT height, UINT levels) {
  const GlTextureFormat f = GlTextureFormatFromD3dFormat(format);
  // Checked before a name is generated, so a refused format leaves nothing to free.
  if (f.internalFormat == 0) return 0;
  GLuint name = 0;
  glGenTextures(1, &name);
  ScopedTextureBinding binding(name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (UINT level = 0; level < levels; ++level) {
    // Each level halves the size, and a side that reaches 0 is held at 1. An 8 x 2 texture with
    // four levels gets 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
    const GLsizei w = static_cast<GLsizei>(width >> level) > 0 ? static_cast<GLsizei>(width >> level) : 1;
    const GLsizei h = static_cast<GLsizei>(height >> level) > 0 ? static_cast<GLsizei>(height >> level) : 1;
    // The null pointer allocates the level with undefined contents; UploadTextureLevel fills it
    // later.
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(f.internalFormat), w, h, 0,
                 f.format, f.type, nullptr);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
  return name;
}

void UploadTextureLevel(uint32_t texture, D3DFORMAT format, UINT level, UINT width, UINT height,
                        const void* bytes, UINT pitch) {
  const GlTextureFormat f = GlTextureFormatFromD3dFormat(format);
  if (texture == 0 || f.internalFormat == 0) return;
  const UINT bpp = pitch / (width > 0 ? width : 1);
  ScopedTextureBinding binding(texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, bpp > 0 ? static_cast<GLint>(pitch / bpp) : 0);
  glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(width),
                  static_cast<GLsizei>(height), f.format, f.type, bytes);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void DeleteTexture(uint32_t texture) {
  GLuint name = texture;
  if (name != 0) glDeleteTextures(1, &name);
}

uint32_t CreateBuffer(UINT size) {
  GLuint name = 0;
  glGenBuffers(1, &name);
  // The copy-write target is used by no draw, so the array and element bindings remembered by the
  // state cache stay true, and so does the vertex array's element buffer.
  glBindBuffer(GL_COPY_WRITE_BUFFER, name);
  glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  return name;
}

void UploadBuffer(uint32_t buffer, UINT offset, UINT size, const void* bytes) {
  if (buffer == 0 || size == 0) return;
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
  glBufferSubData(GL_COPY_WRITE_BUFFER, offset, size, bytes);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

void ReplaceBuffer(uint32_t buffer, UINT size, const void* bytes) {
  // A size of 0 keeps the old storage and contents; it does not empty the buffer.
  if (buffer == 0 || size == 0) return;
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
  // Orphan first: with the same size and data, some drivers write into the old storage in place.
  glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
  glBufferSubData(GL_COPY_WRITE_BUFFER, 0, size, bytes);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

void DeleteBuffer(uint32_t buffer) {
  GLuint name = buffer;
  if (name != 0) glDeleteBuffers(1, &name);
}

namespace {

GLuint CreateRenderbuffer(GLenum storage, UINT width, UINT height, UINT samples) {
  GLuint name = 0;
  glGenRenderbuffers(1, &name);
  glBindRenderbuffer(GL_RENDERBUFFER, name);
  // With 0 samples this call makes ordinary single-sampled storage, so one path serves both kinds.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), storage,
                                   static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  return name;
}

}  // namespace

uint32_t CreateDepthRenderbuffer(UINT width, UINT height, UINT samples) {
  return CreateRenderbuffer(GL_DEPTH24_STENCIL8, width, height, samples);
}

uint32_t CreateMultisampleColorRenderbuffer(D3DFORMAT format, UINT width, UINT height, UINT samples) {
  const GLenum storage = GlTextureFormatFromD3dFormat(format).internalFormat;
  return storage != 0 ? CreateRenderbuffer(storage, width, height, samples) : 0;
}

void DeleteRenderbuffer(uint32_t renderbuffer) {
  GLuint name = renderbuffer;
  if (name != 0) glDeleteRenderbuffers(1, &name);
}

void ReadTextureLevel(uint32_t texture, UINT level, D3DFORMAT format, UINT x, UINT y, UINT width, UINT height,
                      void* bytes, UINT pitch) {
  const GlTextureFormat f = GlTextureFormatFromD3dFormat(format);
  if (texture == 0 || f.internalFormat == 0) return;
  GLint previous = 0;
  // Only the read binding is saved and changed; the framebuffer being drawn to stays bound
  // throughout.
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  // glReadPixels reads from a framebuffer, so the level is attached to a temporary one, which also
  // allows reading just a rectangle.
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture,
                         static_cast<GLint>(level));
  const UINT bpp = d3d8impl::BytesPerPixelFromFormat(format);
  // With alignment 1 the stride is exactly row length times pixel size: a pitch of 8 at 2 bytes
  // per pixel gives a row length of 4, even when only 3 pixels are read.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / bpp));
  glReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width),
               static_cast<GLsizei>(height), f.format, f.type, bytes);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
  glDeleteFramebuffers(1, &fbo);
}

}  // namespace d3d8gl
