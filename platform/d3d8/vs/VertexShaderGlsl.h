// What the device expects of the vs.1.0 / vs.1.1 translator (declared here until the
// translator's own header is in the tree).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace d3d8gl {

struct VertexShaderGlsl {
  std::string source;       // a complete "#version 330 core" vertex shader
  uint32_t inputsRead = 0;  // bit n: input register vn is read
};

// tokens: from the version token to the end token (0x0000FFFF), at most maxTokens of them.
// False, with a one-line reason, on a malformed program or one outside vs.1.0/vs.1.1.
bool TranslateVertexShader(const uint32_t* tokens, size_t maxTokens, VertexShaderGlsl* out, std::string* error);

}  // namespace d3d8gl
