// Feeds one input to both forms of the sky-list reader, the binary one through Load as the
// scene hands it an extracted buffer, and checks what a list that was accepted holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SkyBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t length = static_cast<uint32_t>(size > 1u << 20 ? 1u << 20 : size);
  SkyBox sky;
  auto* buffer = static_cast<uint8_t*>(std::malloc(length == 0 ? 1 : length));
  if (buffer == nullptr) return 0;
  if (length != 0) std::memcpy(buffer, data, length);
  sky.Load("Data/SkyBox.esb", buffer, length);
  if (static_cast<size_t>(sky.skyCount) != sky.skies.size()) std::abort();
  for (const SkyFaceSet& set : sky.skies)
    for (int k = 0; k < kSkyFaceCount; ++k)
      if (std::memchr(set.Face(k).fileName, '\0', sizeof set.Face(k).fileName) == nullptr) std::abort();

  std::vector<SkyFaceSet> skies;
  SkyBox::ParseSkyListText(reinterpret_cast<const char*>(data), length, &skies);
  return 0;
}
