// Built only while the translator is not in the tree: every program is refused, so the
// device answers CreateVertexShader with D3DERR_INVALIDCALL.
#include "VertexShaderGlsl.h"

namespace d3d8gl {

bool TranslateVertexShader(const uint32_t*, size_t, VertexShaderGlsl*, std::string* error) {
  if (error != nullptr) *error = "vertex shader translation is not available";
  return false;
}

}  // namespace d3d8gl
