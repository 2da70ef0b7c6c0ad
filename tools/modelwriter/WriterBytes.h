// Appending the model files' little-endian fields to a byte vector.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "LittleEndian.h"
#include "ModelMath.h"

namespace modelwriter {

inline void PutFloat(std::vector<uint8_t>& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  tools::Put32(out, bits);
}

// An int32 field (also counts, which the files keep as 32-bit signed).
inline void PutInt(std::vector<uint8_t>& out, int64_t v) { tools::Put32(out, static_cast<uint32_t>(v)); }

inline void PutVec3(std::vector<uint8_t>& out, Vec3 v) {
  PutFloat(out, v.x);
  PutFloat(out, v.y);
  PutFloat(out, v.z);
}

}  // namespace modelwriter
