// Parses arbitrary bytes as a registry file; what parses must write back to text that parses
// to the same keys and values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::registry::Store;
  std::string text(reinterpret_cast<const char*>(data), size);
  Store store;
  std::string error;
  if (!platform::registry::Parse(text, &store, &error)) return 0;
  std::string written = platform::registry::Serialise(store);
  Store again;
  if (!platform::registry::Parse(written, &again, &error)) std::abort();
  if (platform::registry::Serialise(again) != written) std::abort();
  return 0;
}
