/*
 * Finds out which sample counts GL can really draw with and answers from the stored result. The
 * first query that needs the result runs Probe, which makes a small context of its own, tries each
 * count with real renderbuffers and framebuffers, and then makes the caller's context current
 * again. The outcome is one bit mask for depth and one per colour format, with bit N for type N.
 * Later queries only look up a mask and test a bit.
 */
#include "Multisample.h"

#include <SDL.h>

#include <mutex>

#include "Debug.h"
#include "Formats.h"
#include "GlContext.h"
#include "GlEnums.h"

namespace d3d8gl {
namespace {

constexpr int kMaxType = 16;
constexpr GLenum kDepthStorage = GL_DEPTH24_STENCIL8;
// Every render-target format; the probe runs once per distinct GL storage.
constexpr D3DFORMAT kColorFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                                       D3DFMT_A1R5G5B5};

struct Offers {
  // Bit 0 is set from the start, so NONE is offered even if no context can be made; Probe does the
  // same for the colours.
  uint32_t depth = 1;
  uint32_t color[sizeof kColorFormats / sizeof kColorFormats[0]] = {};
};

// A renderbuffer of exactly `samples` samples, or 0 (GL may round a count up; Direct3D's type
// names the count itself).
GLuint MakeRenderbuffer(GLenum storage, GLsizei samples) {
  // Drains errors left by earlier calls, so that the check below sees only those of this
  // allocation.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint rb = 0;
  glGenRenderbuffers(1, &rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, storage, 4, 4);
  GLint got = 0;
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &got);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (glGetError() != GL_NO_ERROR || got != samples) {
    glDeleteRenderbuffers(1, &rb);
    return 0;
  }
  return rb;
}

bool CompleteWith(GLuint color, GLuint depth) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Leaves framebuffer 0 bound, not the previous one; this suits the probe's own context, where
  // nothing else is drawn.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  return complete;
}

void ProbeCurrentContext(Offers* offers) {
  GLint maxSamples = 0, maxColorTextureSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &maxColorTextureSamples);
  TRACE("d3d8", "GL_MAX_SAMPLES %d, GL_MAX_COLOR_TEXTURE_SAMPLES %d", maxSamples, maxColorTextureSamples);
  // Types end at 16 whatever GL allows: a maximum of 32 gives 16, a maximum of 8 gives 8.
  const int top = maxSamples < kMaxType ? maxSamples : kMaxType;
  for (int n = 2; n <= top; ++n) {
    const GLuint depth = MakeRenderbuffer(kDepthStorage, n);
    // Without a depth buffer of this count, no colour format is offered it either. Counts need not
    // be contiguous, so the loop goes on to the next.
    if (depth == 0) continue;
    offers->depth |= 1u << n;
    for (size_t i = 0; i < sizeof kColorFormats / sizeof kColorFormats[0]; ++i) {
      const GLuint color = MakeRenderbuffer(GlTextureFormatFromD3dFormat(kColorFormats[i]).internalFormat, n);
      if (color != 0 && CompleteWith(color, depth)) offers->color[i] |= 1u << n;
      if (color != 0) glDeleteRenderbuffers(1, &color);
    }
    glDeleteRenderbuffers(1, &depth);
  }
}

Offers Probe() {
  Offers offers;
  for (uint32_t& c : offers.color) c = 1;
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  {
    // The inner scope destroys the probe's context before the caller's is made current again.
    GlContext probe;
    if (probe.Create(nullptr, 4, 4)) ProbeCurrentContext(&offers);
    else WARN("d3d8", "no GL context to probe multisampling; only NONE is offered");
  }
  if (previousContext != nullptr) SDL_GL_MakeCurrent(previousWindow, previousContext);
  return offers;
}

const Offers& ProbedOffers() {
  static std::once_flag once;
  static Offers offers;
  // Threads that arrive during the first probe wait for it, then all share one result.
  std::call_once(once, [] { offers = Probe(); });
  return offers;
}

}  // namespace

uint32_t OfferedMultisampleTypes(D3DFORMAT format) {
  if (d3d8impl::IsDepthFormat(format)) return ProbedOffers().depth;
  for (size_t i = 0; i < sizeof kColorFormats / sizeof kColorFormats[0]; ++i)
    if (kColorFormats[i] == format) return ProbedOffers().color[i];
  return 0;
}

bool MultisampleTypeOffered(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) {
  // NONE is refused only for a format that is neither a colour format of the table nor a depth
  // format, whose mask is 0.
  if (type == D3DMULTISAMPLE_NONE) return OfferedMultisampleTypes(format) != 0;
  if (type < 2 || type > kMaxType) return false;
  // With counts 2 and 4 offered the mask is binary 10101; shifting by 4 leaves 1, shifting by 3
  // leaves 2, whose low bit is 0.
  return (OfferedMultisampleTypes(format) >> type) & 1u;
}

}  // namespace d3d8gl
