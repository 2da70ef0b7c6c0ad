// The built archive 453 for the landscape tests: read once, entries extracted the way the scene
// extracts them (any letter case, '\' or '/', the scene's password).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace landscape_test {

// The bytes of build/media/453.rar (empty when it is missing).
const std::vector<uint8_t>& Archive();
// An entry's bytes; *found tells whether the archive has it.
std::vector<uint8_t> Extract(const std::string& name, bool* found = nullptr);

}  // namespace landscape_test
