/*
 * Drives OpenGL without a window so that generated vertex shaders can be compiled, linked and run
 * for real. OpenGlTestContext has to succeed first and on the same thread, because the other two
 * functions work on whatever context is current. Its outcome is kept in globals, and the context
 * and its small framebuffer then stay in place. LinkWithFragmentShader only proves that the stages
 * fit together, while RunVertexShader draws points and reads the outputs back from a buffer. Both
 * delete the programs, shaders and buffers they make.
 */
#include "GlTestContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
// Has to come before glcorearb.h, which declares the GL functions themselves only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstring>

namespace shadertest {
namespace {

// Kept apart from g_open so that a failed attempt is remembered too and not repeated for each
// test; g_why keeps its reason for later callers.
bool g_tried = false;
bool g_open = false;
std::string g_why;

bool OpenOnce() {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // The comma stores the reason and then returns false; the failures below use the same form.
  if (!getPlatformDisplay) return g_why = "no eglGetPlatformDisplayEXT", false;
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    return g_why = "no surfaceless EGL display", false;
  // Must precede eglCreateContext, since EGL creates OpenGL ES contexts unless told otherwise.
  if (!eglBindAPI(EGL_OPENGL_API)) return g_why = "EGL offers no desktop OpenGL", false;
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) return g_why = "no OpenGL 3.3 core context", false;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) return g_why = "cannot make the context current", false;
  // A surfaceless context has no default framebuffer, and GL draws only into a complete one.
  GLuint framebuffer = 0, colour = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  // The contents are never read, so a few pixels are enough; the storage just needs a size above
  // zero for the framebuffer to be complete.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return g_why = "no complete framebuffer", false;
  return true;
}

// Returns a shader the caller must delete, or 0 with the compiler's messages in log. Nothing is
// left to delete after a failure.
GLuint Compile(GLenum kind, const std::string& source, std::string* log) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // The zeroed buffer and the size one short keep the text terminated; a longer log is cut off.
    char buffer[4096] = {};
    glGetShaderInfoLog(shader, sizeof buffer - 1, nullptr, buffer);
    *log = buffer;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Leaves the program alive even when linking fails, so the caller deletes it in both cases.
bool Link(GLuint program, std::string* log) {
  glLinkProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buffer[4096] = {};
    glGetProgramInfoLog(program, sizeof buffer - 1, nullptr, buffer);
    *log = buffer;
  }
  return ok != 0;
}

// Names and types must match the vertex shader's outputs, or linking fails. Adding each input to
// the colour keeps them in use, so an output the vertex shader lacks is noticed.
const char kFragmentShader[] =
    "#version 330 core\n"
    "in vec4 d3d_Diffuse;\n"
    "in vec4 d3d_Specular;\n"
    "in vec4 d3d_TexCoord[8];\n"
    "in float d3d_Fog;\n"
    "out vec4 colour;\n"
    "void main() {\n"
    "  vec4 sum = d3d_Diffuse + d3d_Specular + vec4(d3d_Fog);\n"
    "  for (int i = 0; i < 8; ++i) sum += d3d_TexCoord[i];\n"
    "  colour = sum;\n"
    "}\n";

// 4 + 4 + 4 + 8 * 4 + 1 = 45. Feedback writes the values without gaps, so padding in the struct
// would shift the fields.
static_assert(sizeof(CapturedVertex) == 45 * sizeof(float), "captured outputs are packed floats");

}  // namespace

bool OpenGlTestContext(std::string* why) {
  if (!g_tried) {
    g_tried = true;
    g_open = OpenOnce();
  }
  // why may be null, and it is left alone on success.
  if (!g_open && why) *why = g_why;
  return g_open;
}

bool LinkWithFragmentShader(const std::string& vertexSource, std::string* log) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, log);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, log);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  bool ok = Link(program, log);
  glDeleteProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  return ok;
}

bool RunVertexShader(const std::string& vertexSource, const std::vector<float>& inputs, const float* constants,
                     const float fixup[4], std::vector<CapturedVertex>* out, std::string* log) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, log);
  if (!vs) return false;
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  // The order is the field order of CapturedVertex, because the captured bytes are copied straight
  // into it.
  const char* varyings[] = {"gl_Position", "d3d_Diffuse", "d3d_Specular", "d3d_TexCoord[0]", "d3d_TexCoord[1]",
                            "d3d_TexCoord[2]", "d3d_TexCoord[3]", "d3d_TexCoord[4]", "d3d_TexCoord[5]",
                            "d3d_TexCoord[6]", "d3d_TexCoord[7]", "d3d_Fog"};
  // Takes effect at the next link, so it has to come before Link.
  glTransformFeedbackVaryings(program, 12, varyings, GL_INTERLEAVED_ATTRIBS);
  bool ok = Link(program, log);
  // The shader is still attached, so GL only marks it and frees it along with the program.
  glDeleteShader(vs);
  if (!ok) {
    glDeleteProgram(program);
    return false;
  }
  // One vertex is 16 registers of 4 floats; a remainder short of 64 floats is dropped.
  const GLsizei vertexCount = static_cast<GLsizei>(inputs.size() / 64);
  GLuint vao = 0, vbo = 0, feedback = 0;
  glGenVertexArrays(1, &vao);
  // A core profile has no default vertex array, so attributes need one bound.
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(inputs.size() * sizeof(float)), inputs.data(), GL_STATIC_DRAW);
  for (GLuint n = 0; n < 16; ++n) {
    glEnableVertexAttribArray(n);
    // Attribute n is register n. The stride is 256 bytes, and register 7, for example, starts at
    // byte 112.
    glVertexAttribPointer(n, 4, GL_FLOAT, GL_FALSE, 64 * sizeof(float),
                          reinterpret_cast<const void*>(uintptr_t(n * 4 * sizeof(float))));
  }
  glGenBuffers(1, &feedback);
  glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, feedback);
  glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, GLsizeiptr(vertexCount * sizeof(CapturedVertex)), nullptr, GL_STATIC_READ);
  glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, feedback);

  glUseProgram(program);
  GLint c = glGetUniformLocation(program, "c");
  // A uniform the shader does not use may be removed by the linker and then has location -1.
  if (c >= 0) glUniform4fv(c, 96, constants);
  GLint fix = glGetUniformLocation(program, "d3d_PositionFixup");
  if (fix >= 0) glUniform4fv(fix, 1, fixup);
  // The program has no fragment shader. Feedback is captured before rasterization, so discarding
  // loses nothing.
  glEnable(GL_RASTERIZER_DISCARD);
  glBeginTransformFeedback(GL_POINTS);
  glDrawArrays(GL_POINTS, 0, vertexCount);
  glEndTransformFeedback();
  glDisable(GL_RASTERIZER_DISCARD);
  out->assign(size_t(vertexCount), CapturedVertex{});
  glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, GLsizeiptr(vertexCount * sizeof(CapturedVertex)), out->data());
  // GL holds an error until it is read, so this one check covers the calls above. The objects are
  // deleted before the result is acted on, so both outcomes clean up.
  GLenum error = glGetError();

  glDeleteBuffers(1, &feedback);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  if (error != GL_NO_ERROR) {
    *log = "GL error " + std::to_string(error);
    return false;
  }
  return true;
}

}  // namespace shadertest
